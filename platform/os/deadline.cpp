#include "platform/os/deadline.h"

#include <algorithm>
#include <climits>

namespace platform {

int MillisecondsUntil(std::chrono::steady_clock::time_point until) {
  using Clock = std::chrono::steady_clock;
  if (until == Clock::time_point::max()) return -1;
  // Compared first: the difference from a time far in the past (min(), as a
  // pace of "at once" gives) would overflow.
  const Clock::time_point now = Clock::now();
  if (until <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

}  // namespace platform
