// The key queue behind kbhit and getch.

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"
#include "platform/keys/key_source.h"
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
