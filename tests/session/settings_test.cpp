// The ARMSIM_* settings: what is accepted, and the message for what is not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/session/settings.h"

namespace {

using platform::ParseSettings;
using platform::Settings;
using platform::SettingValues;
using platform::TerminalMode;
using platform::Video;

// Parses a value set in which no variable is set, so what is checked here is what Settings holds
// when nobody chose anything.
TEST(Settings, DefaultsToAChosenScreenWithNothingRecorded) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings({}, settings, error));
  EXPECT_EQ(settings.video, Video::kAutomatic);
  EXPECT_TRUE(settings.recordDir.empty());
  EXPECT_TRUE(settings.screenshotFile.empty());
  EXPECT_TRUE(settings.recordKeysFile.empty());
  EXPECT_TRUE(settings.playFile.empty());
  // The optional stays empty instead of holding a number, because PlaySpeed picks the pace from
  // the screen when no speed was given.
  EXPECT_FALSE(settings.playSpeed.has_value());
  EXPECT_FALSE(settings.playThenKeyboard);
  // ARMSIM_SCALE itself can't give 0, as "0" is refused further down, so 0 can stand for a scale
  // nobody chose.
  EXPECT_EQ(settings.scale, 0);
  EXPECT_EQ(settings.terminal, TerminalMode::kAuto);
}

TEST(Settings, AcceptsEveryValidValue) {
  Settings settings;
  std::string error;
  // The speed and what comes after are accepted here because a file to play is set with them;
  // without .play they are a clash.
  ASSERT_TRUE(ParseSettings({.video = "headless",
                             .record = "out/rec",
                             .screenshot = "shot.png",
                             .scale = "3",
                             .recordKeys = "out/session.keys",
                             .play = "earlier.keys",
                             .playSpeed = "2.5",
                             .playThen = "keyboard"},
                            settings, error))
      << error;
  EXPECT_EQ(settings.video, Video::kHeadless);
  EXPECT_EQ(settings.recordDir, "out/rec");
  EXPECT_EQ(settings.screenshotFile, "shot.png");
  EXPECT_EQ(settings.scale, 3);
  EXPECT_EQ(settings.recordKeysFile, "out/session.keys");
  EXPECT_EQ(settings.playFile, "earlier.keys");
  EXPECT_EQ(settings.playSpeed, 2.5);
  EXPECT_TRUE(settings.playThenKeyboard);
  // The same Settings object is parsed into again, so kWindow also shows that a later parse
  // replaces the screen of an earlier one. A scale of 1 is the smallest accepted, since "0" is
  // refused.
  ASSERT_TRUE(ParseSettings({.video = "window", .scale = "1"}, settings, error)) << error;
  EXPECT_EQ(settings.video, Video::kWindow);

  const std::pair<const char*, TerminalMode> modes[] = {{"auto", TerminalMode::kAuto},
                                                        {"kitty", TerminalMode::kKitty},
                                                        {"sixel", TerminalMode::kSixel},
                                                        {"iterm", TerminalMode::kIterm},
                                                        {"symbols", TerminalMode::kSymbols}};
  for (const auto& [name, mode] : modes) {
    // The ASSERT ends the test at the first name refused, so the checks after it don't look at
    // settings from a failed parse.
    ASSERT_TRUE(ParseSettings({.video = "terminal", .terminal = name}, settings, error)) << error;
    EXPECT_EQ(settings.video, Video::kTerminal);
    EXPECT_EQ(settings.terminal, mode) << name;
  }
}

// A speed that was given wins on any screen; only without one does the screen decide, 0 for
// headless and 1 otherwise. So headless with "1" plays at 1.0, and a window with "0" plays at 0.0.
TEST(Settings, PlaysAsFastAsPossibleHeadlessAndAtTheRecordedPaceElsewhere) {
  struct Case {
    SettingValues values;
    double speed;
  };
  // The speeds can be compared exactly because a double holds each of them without rounding, such
  // as 10.125, which is 10 + 1/8. "007" must give 7, so leading zeros are allowed.
  const Case cases[] = {
      {{.video = "headless"}, 0.0},
      {{.video = "window"}, 1.0},
      {{.video = "terminal"}, 1.0},
      {{}, 1.0},
      {{.video = "headless", .play = "s.keys", .playSpeed = "1"}, 1.0},
      {{.video = "window", .play = "s.keys", .playSpeed = "0"}, 0.0},
      {{.play = "s.keys", .playSpeed = "0.25"}, 0.25},
      {{.play = "s.keys", .playSpeed = "007"}, 7.0},
      {{.play = "s.keys", .playSpeed = "10.125"}, 10.125},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so that no speed is left over from the row before.
    Settings settings;
    std::string error;
    ASSERT_TRUE(ParseSettings(c.values, settings, error)) << error;
    // A null playSpeed means the variable is not set, and the failure message then says so.
    EXPECT_EQ(platform::PlaySpeed(settings), c.speed) << (c.values.playSpeed ? c.values.playSpeed : "unset");
  }
}

struct BadCase {
  SettingValues values;
  const char* named;  // the variable the message must name
};

// A null field is a variable not set and is fine; an empty string is one set to nothing and is
// refused for every variable here.
TEST(Settings, RefusesBadValuesNamingTheVariable) {
  // A speed too large for a double.
  const std::string huge(400, '9');
  // Many rows are near misses: wrong case, a stray space, a sign, a missing digit beside the
  // point. "1e3", "inf", "nan" and " 1" are forms that strtod would take, so a parser resting on
  // it alone would let them through. The pointer from huge.c_str() holds as long as huge is
  // neither changed nor destroyed before the loop ends.
  const BadCase cases[] = {
      {{.video = "Headless"}, "ARMSIM_VIDEO"},
      {{.video = ""}, "ARMSIM_VIDEO"},
      {{.video = "window "}, "ARMSIM_VIDEO"},
      {{.record = ""}, "ARMSIM_RECORD"},
      {{.screenshot = ""}, "ARMSIM_SCREENSHOT"},
      {{.scale = "0"}, "ARMSIM_SCALE"},
      {{.scale = "-1"}, "ARMSIM_SCALE"},
      {{.scale = "2x"}, "ARMSIM_SCALE"},
      {{.scale = " 2"}, "ARMSIM_SCALE"},
      {{.scale = ""}, "ARMSIM_SCALE"},
      {{.scale = "17"}, "ARMSIM_SCALE"},
      {{.scale = "99999999999999999999"}, "ARMSIM_SCALE"},
      {{.video = "terminal", .terminal = "Sixel"}, "ARMSIM_TERMINAL"},
      {{.video = "terminal", .terminal = ""}, "ARMSIM_TERMINAL"},
      {{.video = "terminal", .terminal = "ascii"}, "ARMSIM_TERMINAL"},
      {{.video = "Terminal"}, "ARMSIM_VIDEO"},
      {{.recordKeys = ""}, "ARMSIM_RECORD_KEYS"},
      {{.play = ""}, "ARMSIM_PLAY"},
      {{.playSpeed = ""}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "-1"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "-0"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "+2"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "fast"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "1e3"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "inf"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "nan"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "0,5"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = ".5"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = "2."}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = " 1"}, "ARMSIM_PLAY_SPEED"},
      {{.playSpeed = huge.c_str()}, "ARMSIM_PLAY_SPEED"},
      {{.playThen = "Keyboard"}, "ARMSIM_PLAY_THEN"},
      {{.playThen = ""}, "ARMSIM_PLAY_THEN"},
      {{.playThen = "escape"}, "ARMSIM_PLAY_THEN"},
  };
  for (const BadCase& c : cases) {
    Settings settings;
    std::string error;
    // Shows the variable instead of the error, which has nothing to tell if the parse wrongly
    // succeeds.
    EXPECT_FALSE(ParseSettings(c.values, settings, error)) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

// How to play a session file, set without one to play: a clash, named.
TEST(Settings, RefusesAPaceOrWhatComesAfterWithNoFileToPlay) {
  // All the words in `named` must appear in the one message.
  struct ClashCase {
    SettingValues values;
    std::vector<const char*> named;
  };
  // Each value is valid by itself, so the refusal comes from the missing file alone. With both
  // variables set, one message must cover both and say to unset both.
  const ClashCase cases[] = {
      {{.playSpeed = "2"}, {"ARMSIM_PLAY_SPEED is set", "ARMSIM_PLAY names no session file"}},
      {{.video = "headless", .playThen = "keyboard"}, {"ARMSIM_PLAY_THEN is set", "ARMSIM_PLAY names no session file"}},
      {{.playSpeed = "0", .playThen = "keyboard"},
       {"ARMSIM_PLAY_SPEED and ARMSIM_PLAY_THEN are set", "unset both"}},
  };
  for (const ClashCase& c : cases) {
    Settings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(c.values, settings, error)) << c.named[0];
    for (const char* words : c.named) EXPECT_NE(error.find(words), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

}  // namespace
