#pragma once
// The names written beside the codes in a session file, so that a person
// reading it sees the keys: "1", "Space", "Ctrl+C", "ArrowRight", the
// extended keys by the names a browser gives them (key_codes.h).

#include <cstdint>
#include <vector>

namespace platform {

// A KeyNamer (session_file.h): the name of `code`, or nullptr for a code
// that names no key of the keyboard service (the 0 before a scan code, one
// above 127). `scanCode`: the code follows the 0 of an extended key.
const char* KeyName(uint8_t code, bool scanCode);

// A name of the table with the codes of its key: one, or the 0 of an
// extended key and its scan code.
struct NamedKey {
  const char* name;
  uint8_t count;
  uint8_t codes[2];
};
// Every name of the table, the plain codes' in their order, then the
// extended keys': what the page's table (tables.js) and the Python module
// are made from.
std::vector<NamedKey> KeyNameTable();

}  // namespace platform
