// The keyboard table of the native build, a key a line ("ArrowLeft 0 75",
// "Enter 13"): key_codes.test.js holds the page's decoder (web/keys.js) to it.

#include <cstdio>

#include "platform/keys/key_codes.h"

int main() {
  for (const platform::NamedScanCode& key : platform::kExtendedKeys) {
    std::printf("%s %d %d\n", key.name, platform::kKeyExtended, key.scan);
  }
  for (const platform::NamedScanCode& key : platform::kControlKeys) std::printf("%s %d\n", key.name, key.scan);
  return 0;
}
