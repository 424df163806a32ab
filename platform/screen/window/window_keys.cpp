#include "platform/screen/window/window_keys.h"

namespace platform {

namespace {

// The scan code that follows the 0 of an extended key; 0 for a key that has
// none.
uint8_t ScanCodeOf(SDL_Scancode key, bool numLock) {
  for (const WindowExtendedKey& extended : kWindowExtendedKeys) {
    if (extended.key == key) return extended.scan;
  }
  if (numLock) return 0;
  for (const WindowExtendedKey& extended : kWindowKeypadKeys) {
    if (extended.key == key) return extended.scan;
  }
  return 0;
}

// The code of a key that yields no text: Enter, Backspace, Tab, Escape and
// Ctrl with a letter; 0 for none.
uint8_t ControlCode(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return kKeyEnter;
    case SDL_SCANCODE_BACKSPACE: return kKeyBackspace;
    case SDL_SCANCODE_TAB: return kKeyTab;
    case SDL_SCANCODE_ESCAPE: return kKeyEscape;
    default: break;
  }
  // The letter as the keyboard layout has it. Ctrl with Alt is left alone:
  // on many layouts that is AltGr, which types text.
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<uint8_t>(key.sym - SDLK_a + kKeyCtrlA);
  return 0;
}

bool IsEnter(SDL_Scancode key) { return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER; }

bool IsScreenshotKey(const SDL_Keysym& key) {
  return key.scancode == SDL_SCANCODE_PRINTSCREEN || (key.scancode == SDL_SCANCODE_F5 && (key.mod & KMOD_CTRL) != 0);
}

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& key, bool repeat) {
  KeyPress press;
  if (IsEnter(key.scancode) && (key.mod & KMOD_ALT) != 0) {
    if (!repeat) press.command = WindowCommand::kToggleFullScreen;
    return press;
  }
  if (IsScreenshotKey(key)) {
    if (!repeat) press.command = WindowCommand::kSaveScreenshot;
    return press;
  }
  if (const uint8_t scan = ScanCodeOf(key.scancode, (key.mod & KMOD_NUM) != 0); scan != 0) {
    press.codes = {kKeyExtended, scan};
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
