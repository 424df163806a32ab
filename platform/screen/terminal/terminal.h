#pragma once
// The terminal screen: the picture drawn on the terminal of standard output,
// keys from the terminal of standard input in raw mode.

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace platform {

// How the terminal screen draws: kAuto asks the terminal's description.
enum class TerminalMode { kAuto, kKitty, kSixel, kIterm, kSymbols };

// A terminal's size, as TIOCGWINSZ has it; pixels 0 where not reported.
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int widthPixels = 0;
  int heightPixels = 0;
};

// nullptr, with a one-line reason in `error`, where standard input and
// output are not both terminals or the terminal cannot be set up.
std::unique_ptr<Screen> OpenTerminal(TerminalMode mode, std::string& error);

}  // namespace platform
