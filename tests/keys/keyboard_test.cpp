// The key queue behind kbhit and getch, the mute, the pads' pushes and the
// session's clock.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/keys/key_clock.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyboard.h"
#include "platform/keys/keyqueue.h"

namespace {

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetKeySource(nullptr);
    platform::ClearKeys();
  }
};

TEST_F(Keyboard, DeliversCodesInOrderWithoutConsumingOnKbhit) {
  EXPECT_EQ(kbhit(), 0);
  for (int code : {0, 77, 255, 32}) platform::PushKey(static_cast<uint8_t>(code));
  EXPECT_NE(kbhit(), 0);
  EXPECT_NE(kbhit(), 0);
  for (int code : {0, 77, 255, 32}) EXPECT_EQ(getch(), code);
  EXPECT_EQ(kbhit(), 0);
}

TEST_F(Keyboard, AnEmptyQueueWithNoSourceEndsLikeTheEndOfInput) { EXPECT_EQ(getch(), 27); }

TEST_F(Keyboard, AfterTheEndOfInputTheWaitingCodesThenEscapeForEver) {
  for (int code : {0, 75, 49}) platform::PushKey(static_cast<uint8_t>(code));
  platform::EndKeys();
  for (int code : {0, 75, 49}) {
    ASSERT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), code);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 27);
  }
  // A new session's keys start without the end.
  platform::ClearKeys();
  EXPECT_EQ(kbhit(), 0);
}

TEST_F(Keyboard, AFullQueueDropsTheNewestCodes) {
  for (int i = 0; i < 5000; ++i) platform::PushKey(static_cast<uint8_t>(i % 200 + 1));
  int delivered = 0;
  while (kbhit()) {
    EXPECT_EQ(getch(), delivered % 200 + 1);
    ++delivered;
  }
  EXPECT_GT(delivered, 0);
  EXPECT_LT(delivered, 5000);
}

}  // namespace

// While typing is muted (a session file playing), what is typed is dropped
// but Escape, which still ends the session; a pad's buttons, Escape among
// them, are dropped whole, as the pad map gives them no way out either.
TEST_F(Keyboard, MutedTypingDropsAllButATypedEscape) {
  platform::SetPadMap([](platform::PadButton button, uint8_t codes[2]) {
    codes[0] = button == platform::kPadStart ? platform::kKeyEscape : static_cast<uint8_t>('1');
    return 1;
  });
  platform::MuteTyping(true);
  for (int code : {int{'1'}, 0, 77, 27, int{' '}}) platform::PushKey(static_cast<uint8_t>(code));
  platform::PushPad(platform::kPadStart);
  platform::PushPad(platform::kPadSouth);
  // Played keys come whatever the mute.
  platform::PushPlayedKey('2', 0);
  std::vector<int> delivered;
  while (kbhit()) delivered.push_back(getch());
  EXPECT_EQ(delivered, (std::vector<int>{27, '2'}));

  platform::MuteTyping(false);
  platform::PushPad(platform::kPadStart);
  platform::PushPad(platform::kPadSouth);
  platform::PushPad(platform::kPadButtonCount);
  delivered.clear();
  while (kbhit()) delivered.push_back(getch());
  EXPECT_EQ(delivered, (std::vector<int>{27, '1'}));
  platform::SetPadMap(nullptr);
}

// The session's clock: 0 until the first frame, then the time since it;
// where a played session left it, on from there; never backwards.
TEST_F(Keyboard, TheSessionsClockStartsAtTheFirstFrameAndNeverRunsBack) {
  using std::chrono::milliseconds;
  EXPECT_EQ(platform::KeyClockNow(), 0);
  platform::ContinueKeyClock(5000);
  EXPECT_EQ(platform::KeyClockNow(), 0) << "a clock not started is not moved on";

  const platform::KeyClock::time_point epoch = platform::KeyClock::now() - milliseconds(1000);
  platform::StartKeyClock(epoch);
  EXPECT_GE(platform::KeyClockNow(), 1000);
  EXPECT_EQ(platform::KeyClockTime(250), epoch + milliseconds(250));
  // A key typed now carries the time now.
  platform::PushKey('1');
  int64_t ms = 0;
  platform::TakeKey(ms);
  EXPECT_GE(ms, 1000);

  // Played keys left the clock far ahead: keys typed go on from there, and a
  // later jump back does not take it back.
  platform::ContinueKeyClock(1'000'000);
  EXPECT_GE(platform::KeyClockNow(), 1'000'000);
  platform::ContinueKeyClock(10);
  EXPECT_GE(platform::KeyClockNow(), 1'000'000);

  // A new session's clock is stopped until its first frame.
  platform::ClearKeys();
  EXPECT_EQ(platform::KeyClockNow(), 0);
}
