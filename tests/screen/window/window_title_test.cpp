// The window's title: the program's words, or for a few seconds the
// window's own notice in their place.

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/window/window_title.h"

namespace {

using platform::WindowTitle;
using Clock = WindowTitle::Clock;
using std::chrono::milliseconds;

TEST(WindowTitle, ANoticeStandsInForTheCaptionForAFewSecondsThenTheCaptionIsBack) {
  const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
  WindowTitle title;
  EXPECT_EQ(title.Text(start), "armsim");
  EXPECT_EQ(title.NextChange(), Clock::time_point::max());
  title.SetCaption("joint 3 · Esc quit");
  title.Notice("saved armsim-20270102-080730.png in ~", start);
  // The caption changes meanwhile (a joint selected): it shows once the
  // notice is over.
  title.SetCaption("joint 1 · Esc quit");
  struct Case {
    Clock::duration after;
    const char* text;
  };
  const Case cases[] = {
      {Clock::duration::zero(), "armsim: saved armsim-20270102-080730.png in ~"},
      {WindowTitle::kNoticeTime - milliseconds(1), "armsim: saved armsim-20270102-080730.png in ~"},
      {WindowTitle::kNoticeTime, "armsim: joint 1 · Esc quit"},
      {WindowTitle::kNoticeTime + std::chrono::hours(1), "armsim: joint 1 · Esc quit"},
  };
  for (const Case& c : cases) EXPECT_EQ(title.Text(start + c.after), c.text) << c.after.count();
  EXPECT_EQ(title.NextChange(), start + WindowTitle::kNoticeTime);
  // Not yet over: kept.
  title.Expire(start + WindowTitle::kNoticeTime - milliseconds(1));
  EXPECT_EQ(title.NextChange(), start + WindowTitle::kNoticeTime);
  title.Expire(start + WindowTitle::kNoticeTime);
  EXPECT_EQ(title.NextChange(), Clock::time_point::max());

  // A second notice takes the place of the first, for its own few seconds.
  title.Notice("first", start);
  title.Notice("second", start + milliseconds(4000));
  EXPECT_EQ(title.Text(start + milliseconds(4000)), "armsim: second");
  EXPECT_EQ(title.Text(start + WindowTitle::kNoticeTime + milliseconds(100)), "armsim: second");
  EXPECT_EQ(title.NextChange(), start + milliseconds(4000) + WindowTitle::kNoticeTime);
}

}  // namespace
