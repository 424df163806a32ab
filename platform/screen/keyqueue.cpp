#include "platform/screen/keyqueue.h"

#include <array>
#include <cstddef>

#include "platform/screen/key_codes.h"

namespace platform {

namespace {

// A ring of codes; when it is full the newest codes are dropped, as a full
// keyboard buffer did.
constexpr size_t kQueueSize = 1024;
std::array<uint8_t, kQueueSize> queue;
size_t head = 0;   // next code to read
size_t count = 0;  // codes waiting
bool ended = false;  // the input has ended: Escape behind the last code

Screen* source = nullptr;
PadMap padMap = nullptr;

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

bool KeyWaiting() { return count != 0 || ended; }

uint8_t TakeKey() {
  if (count == 0) return kKeyEscape;
  const uint8_t code = queue[head];
  head = (head + 1) % kQueueSize;
  --count;
  return code;
}

void SetKeySource(Screen* screen) { source = screen; }

Screen* KeySource() { return source; }

void SetPadMap(PadMap map) { padMap = map; }

void PushPad(PadButton button) {
  if (padMap == nullptr || button >= kPadButtonCount) return;
  uint8_t codes[2] = {};
  const int typed = padMap(button, codes);
  for (int i = 0; i < typed && i < 2; ++i) PushKey(codes[i]);
}

}  // namespace platform
