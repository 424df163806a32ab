#include "platform/keyboard.h"

#include <array>
#include <cstddef>

#include "platform/keyqueue.h"
#include "platform/screen.h"

namespace platform {

namespace {

constexpr int kEscape = 27;

// A ring of codes; when it is full the newest codes are dropped, as a full
// keyboard buffer did.
constexpr size_t kQueueSize = 1024;
std::array<uint8_t, kQueueSize> queue;
size_t head = 0;   // next code to read
size_t count = 0;  // codes waiting
bool ended = false;  // the input has ended: Escape behind the last code

Screen* source = nullptr;

}  // namespace

void ClearKeys() {
  head = 0;
  count = 0;
  ended = false;
}

void PushKey(uint8_t code) {
  if (count == kQueueSize) return;
  queue[(head + count) % kQueueSize] = code;
  ++count;
}

void EndKeys() { ended = true; }

void SetKeySource(Screen* screen) { source = screen; }

}  // namespace platform

int kbhit() {
  using namespace platform;
  if (count == 0 && !ended && source != nullptr) source->Pump(false);
  return count != 0 || ended;
}

int getch() {
  using namespace platform;
  while (count == 0) {
    if (ended || source == nullptr) return kEscape;
    source->Pump(true);
  }
  const uint8_t code = queue[head];
  head = (head + 1) % kQueueSize;
  --count;
  return code;
}
