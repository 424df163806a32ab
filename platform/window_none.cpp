// Stands in for the window screen until the window is built.

#include "platform/screen.h"

namespace platform {

std::unique_ptr<Screen> OpenWindow(int, std::string& error) {
  error = "this build has no window yet; run it with ARMSIM_VIDEO=headless";
  return nullptr;
}

}  // namespace platform
