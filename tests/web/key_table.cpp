// The names that the native build gives the key codes in session files, a
// key a line with its codes ("ArrowLeft 0 75", "Enter 13", "Space 32"):
// key_codes.test.js holds the table that the browser build wrote for the
// page (tables.js) and the page's decoder (web/keys.js) to it.

#include <cstdint>
#include <cstdio>

#include "platform/keys/key_codes.h"
#include "platform/keys/key_names.h"

int main() {
  for (int code = 0; code < 256; ++code) {
    const char* name = platform::KeyName(static_cast<uint8_t>(code), false);
    if (name != nullptr) std::printf("%s %d\n", name, code);
  }
  for (int scan = 0; scan < 256; ++scan) {
    const char* name = platform::KeyName(static_cast<uint8_t>(scan), true);
    if (name != nullptr) std::printf("%s %d %d\n", name, platform::kKeyExtended, scan);
  }
  return 0;
}
