#pragma once
// The time left to a deadline, in the whole milliseconds that poll, SDL and
// the browser's waits take.

#include <chrono>

namespace platform {

// The milliseconds from now until `until`, rounded up, so that a wait of
// that long never wakes before it (rounded down, a wait would wake up to a
// millisecond early and spin through waits of 0 until the deadline): 0 where
// it has passed, -1 (for ever) for time_point::max(), at most INT_MAX.
int MillisecondsUntil(std::chrono::steady_clock::time_point until);

}  // namespace platform
