#include "platform/screen/window/window_keys.h"

namespace platform {

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEscape = 27;

// The scan code that follows the 0 of an extended key; 0 for a key that has
// none.
uint8_t ScanCode(SDL_Scancode key, bool numLock) {
  if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return static_cast<uint8_t>(59 + (key - SDL_SCANCODE_F1));
  switch (key) {
    case SDL_SCANCODE_F11: return 133;
    case SDL_SCANCODE_F12: return 134;
    case SDL_SCANCODE_HOME: return 71;
    case SDL_SCANCODE_UP: return 72;
    case SDL_SCANCODE_PAGEUP: return 73;
    case SDL_SCANCODE_LEFT: return 75;
    case SDL_SCANCODE_RIGHT: return 77;
    case SDL_SCANCODE_END: return 79;
    case SDL_SCANCODE_DOWN: return 80;
    case SDL_SCANCODE_PAGEDOWN: return 81;
    case SDL_SCANCODE_INSERT: return 82;
    case SDL_SCANCODE_DELETE: return 83;
    default: break;
  }
  // With Num Lock on the keypad types digits, which come as text.
  if (numLock) return 0;
  switch (key) {
    case SDL_SCANCODE_KP_7: return 71;
    case SDL_SCANCODE_KP_8: return 72;
    case SDL_SCANCODE_KP_9: return 73;
    case SDL_SCANCODE_KP_4: return 75;
    case SDL_SCANCODE_KP_6: return 77;
    case SDL_SCANCODE_KP_1: return 79;
    case SDL_SCANCODE_KP_2: return 80;
    case SDL_SCANCODE_KP_3: return 81;
    case SDL_SCANCODE_KP_0: return 82;
    case SDL_SCANCODE_KP_PERIOD: return 83;
    default: return 0;
  }
}

// The code of a key that yields no text: Enter, Backspace, Tab, Escape and
// Ctrl with a letter; 0 for none.
uint8_t ControlCode(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kEnter;
    case SDL_SCANCODE_BACKSPACE: return kBackspace;
    case SDL_SCANCODE_TAB: return kTab;
    case SDL_SCANCODE_ESCAPE: return kEscape;
    default: break;
  }
  // The letter as the keyboard layout has it. Ctrl with Alt is left alone:
  // on many layouts that is AltGr, which types text.
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<uint8_t>(key.sym - SDLK_a + 1);
  return 0;
}

bool IsEnter(SDL_Scancode key) { return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER; }

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& key, bool repeat) {
  KeyPress press;
  if (IsEnter(key.scancode) && (key.mod & KMOD_ALT) != 0) {
    if (!repeat) press.command = WindowCommand::kToggleFullScreen;
    return press;
  }
  if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {
    if (!repeat) press.command = WindowCommand::kSaveScreenshot;
    return press;
  }
  if (const uint8_t scan = ScanCode(key.scancode, (key.mod & KMOD_NUM) != 0); scan != 0) {
    press.codes = {0, scan};
    press.count = 2;
  } else if (const uint8_t code = ControlCode(key); code != 0) {
    press.codes = {code, 0};
    press.count = 1;
  }
  return press;
}

std::string TranslateText(const char* text) {
  std::string codes;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // Bytes of characters beyond ASCII are 128 and above: dropped with them.
    if (byte >= 32 && byte < 127) codes += *c;
  }
  return codes;
}

}  // namespace platform
