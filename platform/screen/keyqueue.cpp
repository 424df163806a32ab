#include "platform/screen/keyqueue.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/screen/key_codes.h"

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

// The session's clock.
bool clockStarted = false;
KeyClock::time_point epoch;
int64_t offsetMs = 0;  // added to the wall clock's time, after a played session
int64_t lastMs = 0;    // the latest time handed out: the clock never runs back

Screen* source = nullptr;
PadMap padMap = nullptr;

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
  clockStarted = false;
  offsetMs = 0;
  lastMs = 0;
}

void PushKey(uint8_t code) {
  if (!muted || code == kKeyEscape) Push(code, KeyClockNow());
}

void PushPlayedKey(uint8_t code, int64_t ms) { Push(code, ms); }

void EndKeys() { ended = true; }

void MuteTyping(bool mute) { muted = mute; }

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

void StartKeyClock(KeyClock::time_point at) {
  clockStarted = true;
  epoch = at;
}

void ContinueKeyClock(int64_t ms) {
  if (!clockStarted) return;
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(KeyClock::now() - epoch).count();
  offsetMs = ms - wall;
  lastMs = std::max(lastMs, ms);
}

int64_t KeyClockNow() {
  if (!clockStarted) return 0;
  const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(KeyClock::now() - epoch).count();
  lastMs = std::max(lastMs, wall + offsetMs);
  return lastMs;
}

KeyClock::time_point KeyClockTime(int64_t ms) { return epoch + std::chrono::milliseconds(ms); }

void SetKeySource(Screen* screen) { source = screen; }

Screen* KeySource() { return source; }

void SetPadMap(PadMap map) { padMap = map; }

void PushPad(PadButton button) {
  if (muted || padMap == nullptr || button >= kPadButtonCount) return;
  uint8_t codes[2] = {};
  const int typed = padMap(button, codes);
  for (int i = 0; i < typed && i < 2; ++i) Push(codes[i], KeyClockNow());
}

}  // namespace platform
