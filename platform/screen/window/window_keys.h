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

#include "platform/keys/key_codes.h"

namespace platform {

// The keys that give an extended key, by SDL's scan code.
struct WindowExtendedKey {
  SDL_Scancode key;
  ScanCode scan;
};
constexpr WindowExtendedKey kWindowExtendedKeys[] = {
    {SDL_SCANCODE_F1, kScanF1},
    {SDL_SCANCODE_F2, ScanCode{kScanF1 + 1}},
    {SDL_SCANCODE_F3, ScanCode{kScanF1 + 2}},
    {SDL_SCANCODE_F4, ScanCode{kScanF1 + 3}},
    {SDL_SCANCODE_F5, ScanCode{kScanF1 + 4}},
    {SDL_SCANCODE_F6, ScanCode{kScanF1 + 5}},
    {SDL_SCANCODE_F7, ScanCode{kScanF1 + 6}},
    {SDL_SCANCODE_F8, ScanCode{kScanF1 + 7}},
    {SDL_SCANCODE_F9, ScanCode{kScanF1 + 8}},
    {SDL_SCANCODE_F10, kScanF10},
    {SDL_SCANCODE_F11, kScanF11},
    {SDL_SCANCODE_F12, kScanF12},
    {SDL_SCANCODE_HOME, kScanHome},
    {SDL_SCANCODE_UP, kScanUp},
    {SDL_SCANCODE_PAGEUP, kScanPageUp},
    {SDL_SCANCODE_LEFT, kScanLeft},
    {SDL_SCANCODE_RIGHT, kScanRight},
    {SDL_SCANCODE_END, kScanEnd},
    {SDL_SCANCODE_DOWN, kScanDown},
    {SDL_SCANCODE_PAGEDOWN, kScanPageDown},
    {SDL_SCANCODE_INSERT, kScanInsert},
    {SDL_SCANCODE_DELETE, kScanDelete},
};
// The keypad's keys with Num Lock off; with it on they type digits, which
// come as text.
constexpr WindowExtendedKey kWindowKeypadKeys[] = {
    {SDL_SCANCODE_KP_7, kScanHome}, {SDL_SCANCODE_KP_8, kScanUp},       {SDL_SCANCODE_KP_9, kScanPageUp},
    {SDL_SCANCODE_KP_4, kScanLeft}, {SDL_SCANCODE_KP_6, kScanRight},    {SDL_SCANCODE_KP_1, kScanEnd},
    {SDL_SCANCODE_KP_2, kScanDown}, {SDL_SCANCODE_KP_3, kScanPageDown}, {SDL_SCANCODE_KP_0, kScanInsert},
    {SDL_SCANCODE_KP_PERIOD, kScanDelete},
};

enum class WindowCommand { kNone, kToggleFullScreen, kSaveScreenshot };

struct KeyPress {
  WindowCommand command = WindowCommand::kNone;
  std::array<uint8_t, 2> codes = {};  // an extended key is 0, scan code
  int count = 0;                      // codes used
};

// The codes or the command of a key event; `repeat` for a key held down.
// Commands do not repeat. Alt+Enter toggles full screen; PrintScreen and
// Ctrl+F5 (for desktops that take PrintScreen for themselves) save a
// screenshot.
KeyPress TranslateKeyDown(const SDL_Keysym& key, bool repeat);

// The codes of a text event (UTF-8): its printable ASCII characters, each as
// itself. Other characters have no code.
std::string TranslateText(const char* text);

}  // namespace platform
