#pragma once
// What the window makes of the keys typed at it: key codes for the program,
// a command for the window itself, or nothing.
//
// A key that yields text gives its code through the text event alone, every
// other key through its key event alone, so that no key is delivered twice.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

namespace platform {

enum class WindowCommand { kNone, kToggleFullScreen, kSaveScreenshot };

struct KeyPress {
  WindowCommand command = WindowCommand::kNone;
  std::array<uint8_t, 2> codes = {};  // an extended key is 0, scan code
  int count = 0;                      // codes used
};

// The codes or the command of a key event; `repeat` for a key held down.
// Commands do not repeat.
KeyPress TranslateKeyDown(const SDL_Keysym& key, bool repeat);

// The codes of a text event (UTF-8): its printable ASCII characters, each as
// itself. Other characters have no code.
std::string TranslateText(const char* text);

}  // namespace platform
