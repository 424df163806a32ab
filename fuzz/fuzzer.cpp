// libFuzzer entry of every fuzzer: each executable is built from this file
// with ARMSIM_FUZZ_TARGET naming its target (see fuzz/CMakeLists.txt).

#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ARMSIM_FUZZ_TARGET(data, size)) std::abort();
  return 0;
}
