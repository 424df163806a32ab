// The choice of screen in a build with the headless screen alone (the
// Python module's): the headless screen where the settings name it, and a
// reason, never another screen, where they name one it has not or leave
// the choice open. This test is linked as the module is
// (ARMSIM_HEADLESS_ONLY), with no window and no terminal.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/session/choose_screen.h"

namespace {

using platform::Video;

struct Case {
  const char* name;
  Video video;
  bool opens;
};

class ChooseHeadless : public testing::TestWithParam<Case> {};

TEST_P(ChooseHeadless, OpensTheHeadlessScreenOnlyWhereItIsNamed) {
  platform::Settings settings;
  settings.video = GetParam().video;
  std::string error;
  const std::unique_ptr<platform::Screen> screen = platform::OpenScreen(settings, error);
  if (GetParam().opens) {
    ASSERT_NE(screen, nullptr) << error;
    // The headless screen is the one that shows no pages.
    EXPECT_FALSE(screen->ShowsPages());
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(screen, nullptr);
    EXPECT_EQ(error, "this build of armsim shows no window and no terminal, only the headless screen: run it with "
                     "ARMSIM_VIDEO=headless");
  }
}

INSTANTIATE_TEST_SUITE_P(Videos, ChooseHeadless,
                         testing::Values(Case{"headless", Video::kHeadless, true},
                                         Case{"automatic", Video::kAutomatic, false},
                                         Case{"window", Video::kWindow, false},
                                         Case{"terminal", Video::kTerminal, false}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
