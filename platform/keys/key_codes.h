#pragma once
// The codes that getch delivers, as the original keyboard service delivered
// them, in one table for every screen: printable ASCII as itself, a few
// control keys by their codes, and an extended key as 0 followed by its scan
// code. The browser build writes the page's table from this one.

#include <cstdint>

namespace platform {

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeySpace = ' ';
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
    {"F1", kScanF1},
    {"F2", kScanF1 + 1},
    {"F3", kScanF1 + 2},
    {"F4", kScanF1 + 3},
    {"F5", kScanF1 + 4},
    {"F6", kScanF1 + 5},
    {"F7", kScanF1 + 6},
    {"F8", kScanF1 + 7},
    {"F9", kScanF1 + 8},
    {"F10", kScanF10},
    {"F11", kScanF11},
    {"F12", kScanF12},
    {"Home", kScanHome},
    {"ArrowUp", kScanUp},
    {"PageUp", kScanPageUp},
    {"ArrowLeft", kScanLeft},
    {"ArrowRight", kScanRight},
    {"End", kScanEnd},
    {"ArrowDown", kScanDown},
    {"PageDown", kScanPageDown},
    {"Insert", kScanInsert},
    {"Delete", kScanDelete},
};

// The control keys by the same names.
constexpr NamedScanCode kControlKeys[] = {
    {"Enter", kKeyEnter}, {"Backspace", kKeyBackspace}, {"Tab", kKeyTab}, {"Escape", kKeyEscape}};

}  // namespace platform
