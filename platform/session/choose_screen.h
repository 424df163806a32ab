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

// Whether the screen that the settings name can have its keys where armsim
// runs, found before the session begins: the headless screen reads them
// from standard input, which a terminal cannot give (its keys are escape
// sequences, no key codes), unless a session file plays to its end or the
// keys come from the queue alone. False, with a one-line reason in `error`,
// where it cannot: armsim cannot run so.
bool KeysCanBeHad(const Settings& settings, std::string& error);

}  // namespace platform
