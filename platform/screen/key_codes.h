#pragma once
// The codes that getch delivers, as the original keyboard service delivered
// them, in one table for every screen: printable ASCII as itself, a few
// control keys by their codes, and an extended key as 0 followed by its scan
// code. The page's copy (web/keys.js) is held against this one by a test.

#include <cstdint>

namespace platform {

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
// Ctrl with a letter gives 1 for A to 26 for Z.
constexpr uint8_t kKeyCtrlA = 1;

// The first code of an extended key; its scan code follows.
constexpr uint8_t kKeyExtended = 0;

// The scan codes of the extended keys.
enum ScanCode : uint8_t {
  kScanF1 = 59,  // F1 to F10 are 59 to 68
  kScanF10 = 68,
  kScanF11 = 133,
  kScanF12 = 134,
  kScanHome = 71,
  kScanUp = 72,
  kScanPageUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPageDown = 81,
  kScanInsert = 82,
  kScanDelete = 83,
};

// Every extended key by the name a browser gives it (KeyboardEvent.key), for
// the page's table and the tests.
struct NamedScanCode {
  const char* name;
  uint8_t scan;
};
constexpr NamedScanCode kExtendedKeys[] = {
    {"F1", 59},   {"F2", 60},        {"F3", 61},      {"F4", 62},           {"F5", 63},
    {"F6", 64},   {"F7", 65},        {"F8", 66},      {"F9", 67},           {"F10", 68},
    {"F11", 133}, {"F12", 134},      {"Home", 71},    {"ArrowUp", 72},      {"PageUp", 73},
    {"ArrowLeft", 75}, {"ArrowRight", 77}, {"End", 79}, {"ArrowDown", 80}, {"PageDown", 81},
    {"Insert", 82}, {"Delete", 83},
};

// The control keys by the same names.
constexpr NamedScanCode kControlKeys[] = {
    {"Enter", kKeyEnter}, {"Backspace", kKeyBackspace}, {"Tab", kKeyTab}, {"Escape", kKeyEscape}};

}  // namespace platform
