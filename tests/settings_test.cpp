// The ARMSIM_* settings: what is accepted, and the message for what is not.

#include <gtest/gtest.h>

#include "platform/settings.h"

namespace {

using platform::ParseSettings;
using platform::Settings;
using platform::Video;

// A null argument stands for a variable that is not set, and four nulls must still succeed. Scale
// 0 can only mean "not given" here, because the text "0" is refused below.
TEST(Settings, DefaultsToTheWindowWithNothingRecorded) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings(nullptr, nullptr, nullptr, nullptr, settings, error));
  EXPECT_EQ(settings.video, Video::kWindow);
  EXPECT_TRUE(settings.recordDir.empty());
  EXPECT_TRUE(settings.screenshotFile.empty());
  EXPECT_EQ(settings.scale, 0);
}

TEST(Settings, AcceptsEveryValidValue) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings("headless", "out/rec", "shot.png", "3", settings, error)) << error;
  EXPECT_EQ(settings.video, Video::kHeadless);
  EXPECT_EQ(settings.recordDir, "out/rec");
  EXPECT_EQ(settings.screenshotFile, "shot.png");
  EXPECT_EQ(settings.scale, 3);
  // The same object is parsed into again, so video has to go from kHeadless back to kWindow; a
  // value left from the first call would fail the check.
  ASSERT_TRUE(ParseSettings("window", nullptr, nullptr, "1", settings, error)) << error;
  EXPECT_EQ(settings.video, Video::kWindow);
}

struct BadCase {
  const char* video;
  const char* record;
  const char* screenshot;
  const char* scale;
  const char* named;  // the variable the message must name
};

TEST(Settings, RefusesBadValuesNamingTheVariable) {
  // Each row has one bad value and nulls elsewhere, so only that variable can cause the refusal.
  // An empty string is refused although null is accepted, and the last scale, 10^20 - 1, does not
  // fit in 64 bits.
  const BadCase cases[] = {
      {"Headless", nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {"", nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {"window ", nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {nullptr, "", nullptr, nullptr, "ARMSIM_RECORD"},
      {nullptr, nullptr, "", nullptr, "ARMSIM_SCREENSHOT"},
      {nullptr, nullptr, nullptr, "0", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "-1", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "2x", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, " 2", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "17", "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "99999999999999999999", "ARMSIM_SCALE"},
  };
  for (const BadCase& c : cases) {
    // Fresh for each row, so a message from an earlier row cannot satisfy the search. The EXPECT
    // checks let the remaining rows run after a failure.
    Settings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.video, c.record, c.screenshot, c.scale, settings, error)) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

}  // namespace
