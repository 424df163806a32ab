/*
 * Finds the name of a key code, and lists all named keys by asking KeyName about each byte twice,
 * as a plain code and as a scan code. The list therefore always agrees with the lookup. Names live
 * in constant tables, so callers may keep the pointers.
 */
#include "platform/keys/key_names.h"

#include <array>
#include <cstddef>

#include "platform/keys/key_codes.h"

namespace platform {

namespace {

constexpr uint8_t kLastPrintable = '~';
constexpr uint8_t kCtrlZ = 26;

// Each printable character as a string of its own, and Ctrl+A to Ctrl+Z.
struct Names {
  // Indexed by the code itself; entries up to the space stay empty strings, which KeyName never
  // returns.
  std::array<std::array<char, 2>, kLastPrintable + 1> printable{};
  std::array<std::array<char, 7>, kCtrlZ + 1> control{};
};

constexpr Names kNames = [] {
  Names names;
  for (int c = kKeySpace + 1; c <= kLastPrintable; ++c) names.printable[static_cast<size_t>(c)] = {static_cast<char>(c), '\0'};
  for (int c = kKeyCtrlA; c <= kCtrlZ; ++c) {
    // Code 3 gives 'A' + 3 - 1, so "Ctrl+C": six characters and the terminator fill the seven.
    names.control[static_cast<size_t>(c)] = {'C', 't', 'r', 'l', '+', static_cast<char>('A' + c - kKeyCtrlA), '\0'};
  }
  return names;
}();

}  // namespace

const char* KeyName(uint8_t code, bool scanCode) {
  if (scanCode) {
    for (const NamedScanCode& key : kExtendedKeys) {
      if (key.scan == code) return key.name;
    }
    return nullptr;
  }
  // Enter, Backspace, Tab and Escape before Ctrl with a letter, which gives
  // three of those codes too.
  for (const NamedScanCode& key : kControlKeys) {
    // So 9 is "Tab", not "Ctrl+I".
    if (key.scan == code) return key.name;
  }
  if (code == kKeySpace) return "Space";
  if (code > kKeySpace && code <= kLastPrintable) return kNames.printable[code].data();
  if (code >= kKeyCtrlA && code <= kCtrlZ) return kNames.control[code].data();
  return nullptr;
}

std::vector<NamedKey> KeyNameTable() {
  std::vector<NamedKey> table;
  for (const bool scan : {false, true}) {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<uint8_t>(code);
      const char* name = KeyName(byte, scan);
      if (name == nullptr) continue;
      table.push_back(scan ? NamedKey{name, 2, {kKeyExtended, byte}} : NamedKey{name, 1, {byte, 0}});
    }
  }
  return table;
}

}  // namespace platform
