// Whether the headless screen can have its keys: the rule is the same
// whichever screens the build can choose from (choose_screen.cpp,
// choose_screen_headless.cpp), so it is written once, here.

#include <unistd.h>

#include "platform/session/choose_screen.h"

namespace platform {

bool KeysCanBeHad(const Settings& settings, std::string& error) {
  const bool readsStandardInput = settings.video == Video::kHeadless && !settings.keysFromQueueOnly &&
                                  (settings.playFile.empty() || settings.playThenKeyboard);
  if (!readsStandardInput || isatty(STDIN_FILENO) == 0) return true;
  error = "headless mode reads key codes from a pipe or a file, and standard input is a terminal: give it the "
          "codes (printf '\\x00\\x4d\\x1b' | armsim, or < /dev/null for none), or play in the terminal with "
          "ARMSIM_VIDEO=terminal";
  return false;
}

}  // namespace platform
