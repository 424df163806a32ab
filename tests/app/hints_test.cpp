// The words beside the screen and the gamepad's keys: they follow the codes
// as the event loop reads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/hints.h"
#include "arm/state.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/keyboard.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"

namespace {

using platform::PadButton;

class Hints : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetKeySource(nullptr);
    platform::ClearKeys();
    platform::SetDescription("");
    SetStartValues();
    StartHints(3);
  }
  void TearDown() override {
    platform::SetKeyObserver(nullptr);
    platform::SetPadMap(nullptr);
    platform::SetShowObserver(nullptr);
    platform::SetPlayObserver(nullptr);
  }
  // Types the codes and reads them all back, as the loop would.
  static void Deliver(const std::vector<int>& codes) {
    for (const int code : codes) platform::PushKey(static_cast<uint8_t>(code));
    for (size_t i = 0; i < codes.size(); ++i) getch();
  }
  static std::string Joint() { return platform::Caption().substr(0, 7); }
  // The codes that a press of the button types.
  static std::vector<int> Press(PadButton button) {
    platform::ClearKeys();
    platform::PushPad(button);
    std::vector<int> codes;
    while (platform::KeyWaiting()) codes.push_back(getch());
    return codes;
  }
};

TEST_F(Hints, TheCaptionNamesTheKeysAndTheJointSelected) {
  EXPECT_EQ(platform::Caption(), "joint 3 · 1 2 3 select · ← → turn · Space clamp · Esc quit");
  struct Case {
    std::vector<int> codes;
    std::string joint;
  };
  const Case cases[] = {
      {{'1'}, "joint 1"},
      {{'2', ' ', 0, 77}, "joint 2"},
      // The scan code after a 0 is Modify's, never a digit for the loop.
      {{0, '3'}, "joint 2"},
      {{0, 0, '1'}, "joint 1"},
      {{'3', 0, 75, '2'}, "joint 2"},
      {{'4', 177, 'K'}, "joint 2"},
  };
  for (const Case& c : cases) {
    Deliver(c.codes);
    EXPECT_EQ(Joint(), c.joint);
    // The key chosen, which the page's controls mark, is the joint's digit.
    EXPECT_EQ(platform::ChosenKey(), c.joint.back());
  }
}

// While a session file plays, the words say so, and until when no key is
// taken; once it is over and the keyboard takes over, the keys again.
TEST_F(Hints, WhileASessionPlaysTheCaptionSaysUntilWhenNoKeyIsTaken) {
  const char* zone = std::getenv("TZ");
  const std::string before = zone != nullptr ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  // 2027-01-02 10:42:31 UTC.
  constexpr std::time_t kUntil = 1798886551;
  struct Case {
    const char* name;
    platform::Playing playing;
    std::string caption;
  };
  const Case cases[] = {
      {"then the keyboard", {true, true, kUntil}, "joint 3 · playing a session · keys taken from 10:42:31 · Esc quit"},
      {"then the end", {true, false, kUntil}, "joint 3 · playing a session until 10:42:31 · no keys taken · Esc quit"},
      // 2027-01-02 01:02:03 UTC: each part in two digits.
      {"then the end, early in the day", {true, false, 1798851723},
       "joint 3 · playing a session until 01:02:03 · no keys taken · Esc quit"},
      {"as fast as it goes, then the keyboard", {true, true, 0},
       "joint 3 · playing a session · keys taken at its end · Esc quit"},
      {"as fast as it goes, then the end", {true, false, 0}, "joint 3 · playing a session · no keys taken · Esc quit"},
      {"over: the keys", {false, true, 0}, "joint 3 · 1 2 3 select · ← → turn · Space clamp · Esc quit"},
  };
  for (const Case& c : cases) {
    platform::TellPlaying(c.playing);
    EXPECT_EQ(platform::Caption(), c.caption) << c.name;
  }
  // The joint that the played keys select is named as ever.
  platform::TellPlaying({true, false, kUntil});
  Deliver({'1'});
  EXPECT_EQ(platform::Caption(), "joint 1 · playing a session until 10:42:31 · no keys taken · Esc quit");
  // A new start begins with the keys.
  StartHints(2);
  EXPECT_EQ(platform::Caption(), "joint 2 · 1 2 3 select · ← → turn · Space clamp · Esc quit");
  if (zone != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(Hints, APadTypesTheProgramsKeys) {
  EXPECT_EQ(Press(platform::kPadLeft), (std::vector<int>{0, 75}));
  EXPECT_EQ(Press(platform::kPadRight), (std::vector<int>{0, 77}));
  EXPECT_EQ(Press(platform::kPadSouth), (std::vector<int>{' '}));
  EXPECT_EQ(Press(platform::kPadStart), (std::vector<int>{27}));
  EXPECT_EQ(Press(platform::kPadBack), (std::vector<int>{27}));
  EXPECT_EQ(Press(platform::kPadWest), (std::vector<int>{'1'}));
  EXPECT_EQ(Press(platform::kPadNorth), (std::vector<int>{'2'}));
  EXPECT_EQ(Press(platform::kPadEast), (std::vector<int>{'3'}));
  EXPECT_TRUE(Press(platform::kPadButtonCount).empty());
}

// The shoulders step from the joint selected, also from one that a key or
// another button selected, and from one the loop has not read yet.
TEST_F(Hints, TheShouldersSelectTheJointBeforeAndAfterInTurn) {
  EXPECT_EQ(Press(platform::kPadRightShoulder), (std::vector<int>{'1'}));
  EXPECT_EQ(Press(platform::kPadRightShoulder), (std::vector<int>{'2'}));
  EXPECT_EQ(Press(platform::kPadLeftShoulder), (std::vector<int>{'1'}));
  EXPECT_EQ(Press(platform::kPadLeftShoulder), (std::vector<int>{'3'}));
  Deliver({'2'});
  EXPECT_EQ(Press(platform::kPadRightShoulder), (std::vector<int>{'3'}));
  platform::ClearKeys();
  platform::PushPad(platform::kPadRightShoulder);
  platform::PushPad(platform::kPadRightShoulder);
  EXPECT_EQ(getch(), '1');
  EXPECT_EQ(getch(), '2');
  EXPECT_EQ(Joint(), "joint 2");
}

// The pose in words, from the first page shown on: the values the program
// holds, a fact a line in the same order every time.
TEST_F(Hints, TheDescriptionSaysThePoseAsTheProgramHoldsIt) {
  Deliver({'2'});
  EXPECT_EQ(platform::Description(), "") << "nothing is said before a page is shown";
  struct Case {
    const char* what;
    void (*change)();
    const char* words;
  };
  const Case cases[] = {
      {"at the start", [] {},
       "joint 2 selected\njoint 1 at -90 degrees\njoint 2 at 90 degrees\njoint 3 at -90 degrees\nclamp closed"},
      {"turned and opened", [] { a2phi = 88; cstat = 0; },
       "joint 2 selected\njoint 1 at -90 degrees\njoint 2 at 88 degrees\njoint 3 at -90 degrees\nclamp open"},
      {"at the limits", [] { a1theta = a1thetamin; a2phi = a2phimax; a3phi = a3phimin; cstat = 1; },
       "joint 2 selected\njoint 1 at -190 degrees, its lower limit\njoint 2 at 160 degrees, its upper limit\n"
       "joint 3 at -160 degrees, its lower limit\nclamp closed"},
  };
  for (const Case& c : cases) {
    c.change();
    DescribePose();
    EXPECT_EQ(platform::Description(), c.words) << c.what;
  }
  // A selection draws no page: the words follow it at once.
  Deliver({'1'});
  EXPECT_EQ(platform::Description().substr(0, platform::Description().find('\n')), "joint 1 selected");
  Deliver({0, '3'});
  EXPECT_EQ(platform::Description().substr(0, platform::Description().find('\n')), "joint 1 selected")
      << "a scan code is no selection";
}

}  // namespace
