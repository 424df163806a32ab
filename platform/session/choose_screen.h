#pragma once
// The choice of the screen that the settings ask for, in one place.

#include <memory>
#include <string>

#include "platform/screen/screen.h"
#include "platform/session/settings.h"

namespace platform {

// The screen to show the pages on; nullptr, with a one-line reason in
// `error`, where it cannot be opened.
std::unique_ptr<Screen> OpenScreen(const Settings& settings, std::string& error);

}  // namespace platform
