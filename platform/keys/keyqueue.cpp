#include "platform/keys/keyqueue.h"

#include <array>
#include <cstddef>

#include "platform/keys/key_clock.h"
#include "platform/keys/key_codes.h"

namespace platform {

namespace {

struct QueuedKey {
  uint8_t code;
  int64_t ms;  // on the session's clock
};

// A ring of codes; when it is full the newest codes are dropped, as a full
// keyboard buffer did.
constexpr size_t kQueueSize = 1024;
std::array<QueuedKey, kQueueSize> queue;
size_t head = 0;   // next code to read
size_t count = 0;  // codes waiting
bool ended = false;  // the input has ended: Escape behind the last code
bool muted = false;

void Push(uint8_t code, int64_t ms) {
  if (count == kQueueSize) return;
  queue[(head + count) % kQueueSize] = {code, ms};
  ++count;
}

}  // namespace

void ClearKeys() {
  head = 0;
  count = 0;
  ended = false;
  muted = false;
  StopKeyClock();
}

void PushKey(uint8_t code) {
  if (!muted || code == kKeyEscape) Push(code, KeyClockNow());
}

void PushPlayedKey(uint8_t code, int64_t ms) { Push(code, ms); }

void PushTypedKey(uint8_t code) { Push(code, KeyClockNow()); }

void EndKeys() { ended = true; }

void MuteTyping(bool mute) { muted = mute; }

bool TypingMuted() { return muted; }

bool KeyWaiting() { return count != 0 || ended; }

uint8_t TakeKey(int64_t& ms) {
  if (count == 0) {
    ms = KeyClockNow();
    return kKeyEscape;
  }
  const QueuedKey key = queue[head];
  head = (head + 1) % kQueueSize;
  --count;
  ms = key.ms;
  return key.code;
}

}  // namespace platform
