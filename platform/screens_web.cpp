// Which screen shows the pages in the browser build: the canvas, always. The
// page sets no ARMSIM_VIDEO, and neither a window, a terminal nor standard
// input is there to be had.

#include "platform/screens.h"

namespace platform {

std::unique_ptr<Screen> OpenScreen(const Settings&, std::string&) { return OpenCanvas(); }

}  // namespace platform
