#pragma once
// A fixture that enters the graphics mode on the headless screen, with no
// recording or screenshot, and leaves it after the test.

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/session/settings.h"

// Enters the graphics mode on the headless screen, the fonts looked for
// first in `fontFolder`.
inline void EnterHeadless(const char* fontFolder = "") {
  platform::Settings settings;
  settings.video = platform::Video::kHeadless;
  // The keys are the test's, pushed into the queue; never the test run's
  // standard input, which may be a terminal.
  settings.keysFromQueueOnly = true;
  platform::UseSettings(settings);
  int16_t driver = 9;
  int16_t mode = 1;
  initgraph(&driver, &mode, fontFolder);
}

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override { EnterHeadless(); }
  void TearDown() override { closegraph(); }
};
