#pragma once
// The window screen: an SDL2 window showing the 4:3 picture of the page.

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace platform {

// nullptr, with a one-line reason in `error`, where no window can be opened.
// `scale` is the window's size as a multiple of 640 x 480, 0 to pick one.
std::unique_ptr<Screen> OpenWindow(int scale, std::string& error);

}  // namespace platform
