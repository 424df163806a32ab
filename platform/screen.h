#pragma once
// A screen shows the page on view and hands over the keys typed at it.
// There are three: the window (window.cpp), the terminal (terminal.cpp) and
// headless (headless.cpp); screens.cpp chooses among them.
// The browser build has one, the canvas (canvas.cpp), and screens_web.cpp.

#include <memory>
#include <string>

#include "platform/page.h"
#include "platform/settings.h"

namespace platform {

class Screen {
 public:
  virtual ~Screen() = default;
  // Shows the page whole, in the palette as displayed.
  virtual void Show(const Page& page, const Palette& palette) = 0;
  // Moves the keys that have come into the key queue. With `wait`, returns
  // only once at least one key has come; without, it may still wait briefly.
  virtual void Pump(bool wait) = 0;
};

std::unique_ptr<Screen> OpenHeadless();
// nullptr, with a one-line reason in `error`, where no window can be opened.
// `scale` is the window's size as a multiple of 640 x 480, 0 to pick one.
std::unique_ptr<Screen> OpenWindow(int scale, std::string& error);
// nullptr, with a one-line reason in `error`, where standard input and
// output are not both terminals or the terminal cannot be set up.
std::unique_ptr<Screen> OpenTerminal(TerminalMode mode, std::string& error);

// The canvas of the page around the browser build (web/).
std::unique_ptr<Screen> OpenCanvas();

// Ends the process at once, for a screen whose display has gone away and
// that can neither show a page nor deliver keys: one line on standard error
// naming `reason`, exit status 1. Nothing is closed on the way out, since
// closing a screen talks to the display that is gone.
[[noreturn]] void LoseDisplay(const std::string& reason);

}  // namespace platform
