// The window's key translation over key and text events built from any
// bytes. Its promises, from the keyboard codes the program is given:
// - a key event gives nothing, a single code or 0 with a scan code of the
//   extended keys' table; never 0 alone, and never a printable character,
//   which comes through the text event (else it would be delivered twice);
// - the keys of the table give their own scan code whatever the modifiers,
//   but for Ctrl+F5, a window command;
// - a window command (Alt+Enter, PrintScreen, Ctrl+F5) gives no code, and a
//   held key gives no command, but a held key repeats its codes;
// - text gives printable ASCII only, and printable ASCII as itself.
//
// The input is a run of events. A key event is 6 bytes: an even first byte
// (bit 1: held), the scan code (2 bytes), the key code (1 byte: below 128 the
// character, else the scan code's own), the modifiers (2 bytes). A text event
// is an odd first byte, a length byte (0 to 31, as SDL's text events hold),
// then the text; a 0 byte in it ends the text early, as in a C string.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "fuzz_targets.h"
#include "platform/screen/window/window_keys.h"

namespace {

using platform::KeyPress;
using platform::WindowCommand;

// The scan code of each key in the table, by its SDL scan code; 0 for the
// keys that are not in it.
const std::array<uint8_t, SDL_NUM_SCANCODES>& ScanCodes() {
  static const std::array<uint8_t, SDL_NUM_SCANCODES> scans = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> table = {};
    for (const platform::WindowExtendedKey& extended : platform::kWindowExtendedKeys) table[extended.key] = extended.scan;
    return table;
  }();
  return scans;
}

bool IsScanCode(uint8_t scan) {
  static const std::array<bool, 256> known = [] {
    std::array<bool, 256> table = {};
    for (const platform::WindowExtendedKey& extended : platform::kWindowExtendedKeys) table[extended.scan] = true;
    return table;
  }();
  return known[scan];
}

// Ctrl+A to Ctrl+Z, Backspace, Tab, Enter, Escape: 1 to 27.
bool IsControlCode(uint8_t code) { return code >= platform::kKeyCtrlA && code <= platform::kKeyEscape; }

bool IsPrintable(char c) { return c >= 32 && c < 127; }

bool SameCodes(const KeyPress& a, const KeyPress& b) {
  return a.count == b.count && std::equal(a.codes.begin(), a.codes.begin() + a.count, b.codes.begin());
}

bool KeyPressHolds(const SDL_Keysym& key, bool held) {
  const KeyPress press = platform::TranslateKeyDown(key, held);
  switch (press.count) {
    case 0: break;
    case 1:
      if (!IsControlCode(press.codes[0])) return false;
      break;
    case 2:
      if (press.codes[0] != 0 || !IsScanCode(press.codes[1])) return false;
      break;
    default: return false;
  }
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  const bool ctrlF5 = (key.mod & KMOD_CTRL) != 0 && key.scancode == SDL_SCANCODE_F5;
  const bool windowsOwn = (alt && enter) || key.scancode == SDL_SCANCODE_PRINTSCREEN || ctrlF5;
  if (windowsOwn && press.count != 0) return false;
  if (press.command != WindowCommand::kNone && (held || !windowsOwn)) return false;
  if (const uint8_t scan = ScanCodes()[key.scancode];
      scan != 0 && !windowsOwn && (press.count != 2 || press.codes[1] != scan)) {
    return false;
  }
  // Held or not, a key gives the same codes.
  return SameCodes(press, platform::TranslateKeyDown(key, !held));
}

bool TextHolds(const char* text) {
  const std::string codes = platform::TranslateText(text);
  const size_t length = std::strlen(text);
  if (codes.size() > length || !std::all_of(codes.begin(), codes.end(), IsPrintable)) return false;
  if (std::all_of(text, text + length, IsPrintable) && codes != text) return false;
  return true;
}

}  // namespace

bool WindowKeysHold(const uint8_t* data, size_t size) {
  size_t at = 0;
  // The next byte; 0 once the input is used up.
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  auto next16 = [&]() -> int {
    const int low = next();
    return low | next() << 8;
  };
  while (at < size) {
    const uint8_t kind = next();
    if (kind % 2 == 0) {
      SDL_Keysym key = {};
      key.scancode = static_cast<SDL_Scancode>(next16() % SDL_NUM_SCANCODES);
      const uint8_t sym = next();
      key.sym = sym < 128 ? sym : SDL_SCANCODE_TO_KEYCODE(key.scancode);
      key.mod = static_cast<Uint16>(next16());
      if (!KeyPressHolds(key, (kind & 2) != 0)) return false;
    } else {
      std::array<char, 32> text = {};
      const size_t length = next() % text.size();
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(next());
      if (!TextHolds(text.data())) return false;
    }
  }
  return true;
}
