// Which screen shows the pages in a build with the headless screen alone
// (the Python module's, which links no window and no terminal): the
// headless screen, where the settings name it. Any other, and the choice
// that ARMSIM_VIDEO unset leaves to the program, cannot be had here: the
// program's own choice never falls back from a screen named, and a choice
// left open would be the window or the terminal.

#include "platform/session/choose_screen.h"

#include "platform/screen/headless.h"

namespace platform {

std::unique_ptr<Screen> OpenScreen(const Settings& settings, std::string& error) {
  if (settings.video == Video::kHeadless) return OpenHeadless();
  error = "this build of armsim shows no window and no terminal, only the headless screen: run it with "
          "ARMSIM_VIDEO=headless";
  return nullptr;
}

}  // namespace platform
