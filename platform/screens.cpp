// Which screen shows the pages: the one that ARMSIM_VIDEO names.

#include "platform/screens.h"

namespace platform {

std::unique_ptr<Screen> OpenScreen(const Settings& settings, std::string& error) {
  switch (settings.video) {
    case Video::kHeadless:
      return OpenHeadless();
    case Video::kWindow:
      return OpenWindow(settings.scale, error);
  }
  error = "no such screen";
  return nullptr;
}

}  // namespace platform
