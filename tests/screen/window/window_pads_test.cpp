// What the window makes of gamepad events: the pad buttons, the stick's
// thresholds, and the repeat of a held turn, with the time handed in.

#include "platform/screen/window/window_pads.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace std::chrono_literals;
using Clock = PadTurns::Clock;

const Clock::time_point kStart = Clock::time_point() + 1000s;
const Clock::time_point kLater = kStart + 10ms;

TEST(WindowPads, EachButtonPressesItsPadButtonOrNothing) {
  struct ButtonCase {
    int button;
    std::optional<PadButton> pressed;
  };
  const std::vector<ButtonCase> cases = {
      {SDL_CONTROLLER_BUTTON_A, kPadSouth},
      {SDL_CONTROLLER_BUTTON_B, kPadEast},
      {SDL_CONTROLLER_BUTTON_X, kPadWest},
      {SDL_CONTROLLER_BUTTON_Y, kPadNorth},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
      {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
      {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, std::nullopt},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, std::nullopt},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, std::nullopt},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, std::nullopt},
      {SDL_CONTROLLER_BUTTON_MISC1, std::nullopt},
      {SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt},
      {SDL_CONTROLLER_BUTTON_TOUCHPAD, std::nullopt},
      {SDL_CONTROLLER_BUTTON_INVALID, std::nullopt},
      {SDL_CONTROLLER_BUTTON_MAX, std::nullopt},
      {200, std::nullopt},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_EQ(PadButtonOf(c.button), c.pressed);
    PadTurns turns;
    EXPECT_EQ(turns.Button(1, c.button, true, kStart), c.pressed);
    // A release presses nothing.
    EXPECT_EQ(turns.Button(1, c.button, false, kStart), std::nullopt);
  }
}

// The left stick's x axis as it moves, each value after the one before: a
// turn at half its travel, let go within three eighths of it.
TEST(WindowPads, TheLeftStickTurnsPastHalfItsTravelAndLetsGoWithinThreeEighths) {
  struct Move {
    int axis;
    int value;
    std::optional<PadButton> pressed;
    bool repeats;  // a turn is held afterwards
  };
  const std::vector<Move> moves = {
      {SDL_CONTROLLER_AXIS_LEFTX, 8000, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_LEFTX, 16383, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, kPadRight, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, std::nullopt, true},
      // Back a little: still held, not pressed again.
      {SDL_CONTROLLER_AXIS_LEFTX, 14000, std::nullopt, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, std::nullopt, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 12288, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_LEFTX, 14000, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_LEFTX, -16384, kPadLeft, true},
      // Straight across: the other side at once.
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, kPadRight, true},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, kPadLeft, true},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, std::nullopt, false},
      // The other axes turn nothing.
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, std::nullopt, false},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, std::nullopt, false},
  };
  PadTurns turns;
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& move = moves[i];
    SCOPED_TRACE("move " + std::to_string(i) + " to " + std::to_string(move.value));
    EXPECT_EQ(turns.Axis(1, move.axis, move.value, kStart), move.pressed);
    EXPECT_EQ(turns.NextRepeat() != Clock::time_point::max(), move.repeats);
  }
}

TEST(WindowPads, AHeldTurnRepeatsAfterAFirstDelayAtASteadyRate) {
  PadTurns turns;
  ASSERT_EQ(turns.Button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, kStart), kPadRight);
  EXPECT_EQ(turns.NextRepeat(), kStart + PadTurns::kRepeatDelay);
  EXPECT_EQ(turns.Repeat(kStart + PadTurns::kRepeatDelay - 1ms), std::nullopt);
  Clock::time_point due = kStart + PadTurns::kRepeatDelay;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(turns.Repeat(due), kPadRight);
    // Once a period.
    EXPECT_EQ(turns.Repeat(due), std::nullopt);
    due += PadTurns::kRepeatInterval;
    EXPECT_EQ(turns.NextRepeat(), due);
  }
  // Asked for long after: one repeat, not the ones missed.
  const Clock::time_point late = due + 10 * PadTurns::kRepeatInterval;
  EXPECT_EQ(turns.Repeat(late), kPadRight);
  EXPECT_EQ(turns.Repeat(late), std::nullopt);
  EXPECT_GE(turns.NextRepeat(), late + PadTurns::kRepeatInterval / 2);
  // Let go: no more.
  EXPECT_EQ(turns.Button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, late), std::nullopt);
  EXPECT_EQ(turns.NextRepeat(), Clock::time_point::max());
  EXPECT_EQ(turns.Repeat(late + 1s), std::nullopt);
}

TEST(WindowPads, OnlyTheTurnsRepeat) {
  for (const int button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}) {
    SCOPED_TRACE(button);
    PadTurns turns;
    EXPECT_TRUE(turns.Button(1, button, true, kStart).has_value());
    EXPECT_EQ(turns.NextRepeat(), Clock::time_point::max());
    EXPECT_EQ(turns.Repeat(kStart + 1s), std::nullopt);
  }
}

// How a repeat ends, or goes on, as the pads' other buttons, the other pads
// and the window do what they do while a turn is held.
TEST(WindowPads, ARepeatEndsWithWhatLetsItsTurnGoAndNothingElse) {
  struct Then {
    const char* name;
    void (*action)(PadTurns&);
    bool repeats;
  };
  const std::vector<Then> cases = {
      {"the D-pad let go", [](PadTurns& p) { p.Button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, kLater); }, false},
      {"the focus lost", [](PadTurns& p) { p.LetGo(); }, false},
      {"the pad unplugged", [](PadTurns& p) { p.Forget(1); }, false},
      {"another pad unplugged", [](PadTurns& p) { p.Forget(2); }, true},
      {"the stick pushed and back on the same side",
       [](PadTurns& p) {
         p.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 30000, kLater);
         p.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 0, kLater);
       },
       true},
      {"another pad's right pressed and let go",
       [](PadTurns& p) {
         p.Button(2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, kLater);
         p.Button(2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, kLater);
       },
       false},
      {"the same pad's left pressed", [](PadTurns& p) { p.Button(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, kLater); },
       true},
      {"A pressed and let go",
       [](PadTurns& p) {
         p.Button(1, SDL_CONTROLLER_BUTTON_A, true, kLater);
         p.Button(1, SDL_CONTROLLER_BUTTON_A, false, kLater);
       },
       true},
  };
  for (const Then& c : cases) {
    SCOPED_TRACE(c.name);
    PadTurns turns;
    ASSERT_EQ(turns.Button(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, kStart), kPadRight);
    c.action(turns);
    EXPECT_EQ(turns.Repeat(kStart + 2s).has_value(), c.repeats);
  }
}

// The D-pad and the stick hold the same turn: it goes once, and repeats
// until both let it go.
TEST(WindowPads, TheDPadAndTheStickHoldOneTurnTogether) {
  PadTurns turns;
  EXPECT_EQ(turns.Button(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, kStart), kPadLeft);
  EXPECT_EQ(turns.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, -30000, kStart), std::nullopt);
  EXPECT_EQ(turns.Button(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, kStart), std::nullopt);
  EXPECT_EQ(turns.Repeat(kStart + 1s), kPadLeft);
  EXPECT_EQ(turns.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 0, kStart + 1s), std::nullopt);
  EXPECT_EQ(turns.Repeat(kStart + 2s), std::nullopt);
  // Two pads each their own: the second's stick presses anew.
  EXPECT_EQ(turns.Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 30000, kStart), kPadRight);
  EXPECT_EQ(turns.Axis(2, SDL_CONTROLLER_AXIS_LEFTX, 30000, kStart), kPadRight);
}

}  // namespace
