// The words beside a screen's picture: the program's, or for a few seconds
// the screen's own notice in their place.

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/caption.h"

namespace {

using platform::Caption;
using Clock = Caption::Clock;
using std::chrono::milliseconds;

TEST(Caption, ANoticeStandsInForTheProgramsWordsForAFewSecondsThenTheyAreBack) {
  const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
  Caption caption;
  EXPECT_EQ(caption.Text(start), "");
  EXPECT_EQ(caption.NextChange(), Clock::time_point::max());
  caption.Set("joint 3 · Esc quit");
  caption.Notice("saved armsim-20270102-080730.png in ~", start);
  // The program's words change meanwhile (a joint selected): they show
  // once the notice is over.
  caption.Set("joint 1 · Esc quit");
  struct Case {
    Clock::duration after;
    const char* text;
  };
  const Case cases[] = {
      {Clock::duration::zero(), "saved armsim-20270102-080730.png in ~"},
      {Caption::kNoticeTime - milliseconds(1), "saved armsim-20270102-080730.png in ~"},
      {Caption::kNoticeTime, "joint 1 · Esc quit"},
      {Caption::kNoticeTime + std::chrono::hours(1), "joint 1 · Esc quit"},
  };
  for (const Case& c : cases) EXPECT_EQ(caption.Text(start + c.after), c.text) << c.after.count();
  EXPECT_EQ(caption.NextChange(), start + Caption::kNoticeTime);
  // Not yet over: kept.
  caption.Expire(start + Caption::kNoticeTime - milliseconds(1));
  EXPECT_EQ(caption.NextChange(), start + Caption::kNoticeTime);
  caption.Expire(start + Caption::kNoticeTime);
  EXPECT_EQ(caption.NextChange(), Clock::time_point::max());

  // A second notice takes the place of the first, for its own few seconds.
  caption.Notice("first", start);
  caption.Notice("second", start + milliseconds(4000));
  EXPECT_EQ(caption.Text(start + milliseconds(4000)), "second");
  EXPECT_EQ(caption.Text(start + Caption::kNoticeTime + milliseconds(100)), "second");
  EXPECT_EQ(caption.NextChange(), start + milliseconds(4000) + Caption::kNoticeTime);
}

}  // namespace
