// libFuzzer entry: the bytes as a font file.

#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!FontInputHolds(data, size)) std::abort();
  return 0;
}
