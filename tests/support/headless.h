#pragma once
// A fixture that enters the graphics mode on the headless screen, with no
// recording or screenshot, and leaves it after the test.

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/gfx.h"

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("ARMSIM_VIDEO", "headless", 1);
    unsetenv("ARMSIM_RECORD");
    unsetenv("ARMSIM_SCREENSHOT");
    unsetenv("ARMSIM_SCALE");
    int16_t driver = 9;
    int16_t mode = 1;
    initgraph(&driver, &mode, "");
  }
  void TearDown() override { closegraph(); }
};
