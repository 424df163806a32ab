#pragma once
// The session's clock: milliseconds from the first frame shown
// (StartKeyClock). Every key code carries its time on it; the recordings
// write those times, and a played session brings its own. The clock never
// runs backwards: a key that came before the first frame has time 0.

#include <chrono>
#include <cstdint>

namespace platform {

using KeyClock = std::chrono::steady_clock;

// Time 0 at `epoch`, when the first frame was shown.
void StartKeyClock(KeyClock::time_point epoch);
// Back to before the first frame: the clock reads 0 until it starts again.
void StopKeyClock();
// Keys typed from now on are timed from `ms`, where a played session left the
// clock, rather than from the wall clock.
void ContinueKeyClock(int64_t ms);
// Now on the session's clock; 0 before it starts.
int64_t KeyClockNow();
// When the clock's time `ms` was, on the wall clock (played keys: as it
// would have been at their recorded pace).
KeyClock::time_point KeyClockTime(int64_t ms);

}  // namespace platform
