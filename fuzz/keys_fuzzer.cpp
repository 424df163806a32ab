// libFuzzer entry: the bytes as key codes typed at the program.

#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!KeyInputHolds(data, size)) std::abort();
  return 0;
}
