#include "platform/keys/key_clock.h"

#include <algorithm>

namespace platform {

namespace {

bool started = false;
KeyClock::time_point epoch;
int64_t offsetMs = 0;  // added to the wall clock's time, after a played session
int64_t lastMs = 0;    // the latest time handed out: the clock never runs back

int64_t WallMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(KeyClock::now() - epoch).count(); }

}  // namespace

void StartKeyClock(KeyClock::time_point at) {
  started = true;
  epoch = at;
}

void StopKeyClock() {
  started = false;
  offsetMs = 0;
  lastMs = 0;
}

void ContinueKeyClock(int64_t ms) {
  if (!started) return;
  offsetMs = ms - WallMs();
  lastMs = std::max(lastMs, ms);
}

int64_t KeyClockNow() {
  if (!started) return 0;
  lastMs = std::max(lastMs, WallMs() + offsetMs);
  return lastMs;
}

KeyClock::time_point KeyClockTime(int64_t ms) { return epoch + std::chrono::milliseconds(ms); }

}  // namespace platform
