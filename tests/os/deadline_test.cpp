// The milliseconds to a deadline: rounded up, so that a wait of that long
// never wakes before the deadline.

#include "platform/os/deadline.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(MillisecondsUntil, NoneForeverAndPastDeadlines) {
  EXPECT_EQ(platform::MillisecondsUntil(Clock::time_point::max()), -1);
  EXPECT_EQ(platform::MillisecondsUntil(Clock::now()), 0);
  EXPECT_EQ(platform::MillisecondsUntil(Clock::now() - milliseconds(5)), 0);
  EXPECT_EQ(platform::MillisecondsUntil(Clock::time_point::min()), 0);
  EXPECT_EQ(platform::MillisecondsUntil(Clock::now() + std::chrono::hours(24 * 365)), INT_MAX);
}

// Whatever the time between the call and the check, a wait of the answer
// from the moment of the check reaches the deadline, and the answer is no
// more than the whole milliseconds up to it, rounded up, from before the
// call.
TEST(MillisecondsUntil, AWaitOfTheAnswerNeverEndsBeforeTheDeadline) {
  for (const microseconds ahead : {microseconds(1), microseconds(500), microseconds(10'300), microseconds(999'999)}) {
    SCOPED_TRACE(ahead.count());
    const Clock::time_point before = Clock::now();
    const Clock::time_point until = before + ahead;
    const int ms = platform::MillisecondsUntil(until);
    EXPECT_GE(Clock::now() + milliseconds(ms), until);
    EXPECT_LE(ms, std::chrono::ceil<milliseconds>(ahead).count());
  }
}

}  // namespace
