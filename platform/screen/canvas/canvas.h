#pragma once
// The canvas screen: the one screen of the browser build, on the page around
// it (web/).

#include <memory>

#include "platform/screen/screen.h"

namespace platform {

std::unique_ptr<Screen> OpenCanvas();

}  // namespace platform
