// Which screen shows the pages in the browser build: the canvas, whatever
// ARMSIM_VIDEO says. The page sets none; the frame benchmark's start-up asks
// for headless and gets the canvas too, on which it shows nothing. Neither a
// window, a terminal nor a standard input to read keys from is to be had.

#include "platform/session/choose_screen.h"
#include "platform/screen/canvas/canvas.h"

namespace platform {

std::unique_ptr<Screen> OpenScreen(const Settings&, std::string&) { return OpenCanvas(); }

// The canvas has the page's keys.
bool KeysCanBeHad(const Settings&, std::string&) { return true; }

}  // namespace platform
