// The ARMSIM_* settings: what is accepted, and the message for what is not.

#include <gtest/gtest.h>

#include "platform/gfx/settings.h"

namespace {

using platform::ParseSettings;
using platform::Settings;
using platform::TerminalMode;
using platform::Video;

// The five pointers are the video, record, screenshot, scale and terminal values, in that order. A
// null is accepted for each and stands for a variable that is not set.
TEST(Settings, DefaultsToAChosenScreenWithNothingRecorded) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings(nullptr, nullptr, nullptr, nullptr, nullptr, settings, error));
  EXPECT_EQ(settings.video, Video::kAutomatic);
  EXPECT_TRUE(settings.recordDir.empty());
  EXPECT_TRUE(settings.screenshotFile.empty());
  // "0" is refused as a given scale, so a 0 here can only mean that none was chosen.
  EXPECT_EQ(settings.scale, 0);
  EXPECT_EQ(settings.terminal, TerminalMode::kAuto);
}

TEST(Settings, AcceptsEveryValidValue) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings("headless", "out/rec", "shot.png", "3", nullptr, settings, error)) << error;
  EXPECT_EQ(settings.video, Video::kHeadless);
  EXPECT_EQ(settings.recordDir, "out/rec");
  EXPECT_EQ(settings.screenshotFile, "shot.png");
  EXPECT_EQ(settings.scale, 3);
  // The same settings object goes through every call of this test, so this one must replace the
  // kHeadless left by the call before.
  ASSERT_TRUE(ParseSettings("window", nullptr, nullptr, "1", nullptr, settings, error)) << error;
  EXPECT_EQ(settings.video, Video::kWindow);

  const std::pair<const char*, TerminalMode> modes[] = {{"auto", TerminalMode::kAuto},
                                                        {"kitty", TerminalMode::kKitty},
                                                        {"sixel", TerminalMode::kSixel},
                                                        {"iterm", TerminalMode::kIterm},
                                                        {"symbols", TerminalMode::kSymbols}};
  // Each mode differs from the one before it, so a parse that left the field alone would fail at
  // "kitty", the second pass.
  for (const auto& [name, mode] : modes) {
    ASSERT_TRUE(ParseSettings("terminal", nullptr, nullptr, nullptr, name, settings, error)) << error;
    EXPECT_EQ(settings.video, Video::kTerminal);
    EXPECT_EQ(settings.terminal, mode) << name;
  }
}

// The first five fields follow the order of ParseSettings's arguments. The rows fill them by
// position and all are const char*, so a swap would compile and test the wrong variable.
struct BadCase {
  const char* video;
  const char* record;
  const char* screenshot;
  const char* scale;
  const char* terminal;
  const char* named;  // the variable the message must name
};

TEST(Settings, RefusesBadValuesNamingTheVariable) {
  // Each row has a single bad value, the rest being null or valid, so only one variable can be at
  // fault. Names must match exactly, in case and spaces, and an empty string is refused where a
  // null is not. The twenty-digit scale exceeds 64 bits: it must be refused, not wrapped into
  // range.
  const BadCase cases[] = {
      {"Headless", nullptr, nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {"", nullptr, nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {"window ", nullptr, nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
      {nullptr, "", nullptr, nullptr, nullptr, "ARMSIM_RECORD"},
      {nullptr, nullptr, "", nullptr, nullptr, "ARMSIM_SCREENSHOT"},
      {nullptr, nullptr, nullptr, "0", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "-1", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "2x", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, " 2", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "17", nullptr, "ARMSIM_SCALE"},
      {nullptr, nullptr, nullptr, "99999999999999999999", nullptr, "ARMSIM_SCALE"},
      {"terminal", nullptr, nullptr, nullptr, "Sixel", "ARMSIM_TERMINAL"},
      {"terminal", nullptr, nullptr, nullptr, "", "ARMSIM_TERMINAL"},
      {"terminal", nullptr, nullptr, nullptr, "ascii", "ARMSIM_TERMINAL"},
      {"Terminal", nullptr, nullptr, nullptr, nullptr, "ARMSIM_VIDEO"},
  };
  for (const BadCase& c : cases) {
    // Both are made anew for each row, so a message left by an earlier row cannot satisfy the
    // search below.
    Settings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.video, c.record, c.screenshot, c.scale, c.terminal, settings, error)) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

}  // namespace
