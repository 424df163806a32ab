// Which screen shows the pages: the one that ARMSIM_VIDEO names, or with it
// unset the first in this order that can be had:
//
//   1. the window, where a display is named (DISPLAY, WAYLAND_DISPLAY) and
//      the window opens on it;
//   2. the terminal, where standard input and output are both terminals.
//
// A screen named explicitly never falls back to another.

#include "platform/session/choose_screen.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/screen/headless.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/window/window.h"

namespace platform {

namespace {

constexpr const char* kHint =
    ": run on a terminal with ARMSIM_VIDEO=terminal, or with ARMSIM_VIDEO=headless to go without a display";
// Where the terminal was asked for and cannot be had.
constexpr const char* kTerminalHint = ": run armsim on a terminal, or with ARMSIM_VIDEO=headless to go without one";

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Whether the window has a display to try: without one named, SDL would try
// the console's graphics (KMS), which over SSH shows the picture on a
// monitor far away, if anywhere.
bool DisplayNamed() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY") || Named("WAYLAND_SOCKET"); }

bool OnTerminals() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

std::unique_ptr<Screen> Window(const Settings& settings, std::string& error) {
  return OpenWindow(settings.scale, error);
}

std::unique_ptr<Screen> Terminal(const Settings& settings, std::string& error) {
  return OpenTerminal(settings.terminal, error);
}

struct Choice {
  bool (*possible)();
  const char* impossible;  // why it is not tried, where it is not
  std::unique_ptr<Screen> (*open)(const Settings&, std::string&);
};

constexpr Choice kChoices[] = {
    {DisplayNamed, "no display is named in DISPLAY or WAYLAND_DISPLAY", Window},
    {OnTerminals, "standard input and output are not both terminals", Terminal},
};

std::unique_ptr<Screen> Choose(const Settings& settings, std::string& error) {
  std::string reasons;
  for (const Choice& choice : kChoices) {
    std::string reason = choice.impossible;
    if (choice.possible()) {
      std::unique_ptr<Screen> screen = choice.open(settings, reason);
      if (screen != nullptr) return screen;
    }
    reasons += (reasons.empty() ? "" : ", and ") + reason;
  }
  error = reasons + kHint;
  return nullptr;
}

}  // namespace

std::unique_ptr<Screen> OpenScreen(const Settings& settings, std::string& error) {
  std::unique_ptr<Screen> screen;
  switch (settings.video) {
    case Video::kAutomatic:
      return Choose(settings, error);
    case Video::kHeadless:
      return OpenHeadless();
    case Video::kWindow:
      screen = Window(settings, error);
      break;
    case Video::kTerminal:
      screen = Terminal(settings, error);
      if (screen == nullptr) error += kTerminalHint;
      return screen;
  }
  if (screen == nullptr) error += kHint;
  return screen;
}

}  // namespace platform
