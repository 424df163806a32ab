#pragma once
// The headless screen: shows nothing and takes its keys from standard input,
// one byte a code.

#include <memory>

#include "platform/screen/screen.h"

namespace platform {

std::unique_ptr<Screen> OpenHeadless();

}  // namespace platform
