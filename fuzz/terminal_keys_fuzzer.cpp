// libFuzzer entry: the bytes as a terminal sends them.

#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!TerminalKeyInputHolds(data, size)) std::abort();
  return 0;
}
