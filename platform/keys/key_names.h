#pragma once
// The names written beside the codes in a session file, so that a person
// reading it sees the keys: "1", "Space", "Ctrl+C", "ArrowRight", the
// extended keys by the names a browser gives them (key_codes.h).

#include <cstdint>

namespace platform {

// A KeyNamer (session_file.h): the name of `code`, or nullptr for a code
// that names no key of the keyboard service (the 0 before a scan code, one
// above 127). `scanCode`: the code follows the 0 of an extended key.
const char* KeyName(uint8_t code, bool scanCode);

}  // namespace platform
