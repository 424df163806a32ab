// Replays every input the fuzzers keep: the seed corpus and each input that
// once crashed a fuzzer or broke a promise (fuzz/regressions/<fuzzer>/, one
// file an input, added as the fuzzer wrote it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& fuzzer) {
  std::vector<fs::path> inputs;
  for (const char* kept : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(ARMSIM_SOURCE_DIR) / "fuzz" / kept / fuzzer;
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  return inputs;
}

TEST(FuzzRegressions, EveryKeptInputHolds) {
  for (const FuzzTarget& target : kFuzzTargets) {
    const std::vector<fs::path> inputs = InputsOf(target.fuzzer);
    // The seed corpus is never empty: none found means a wrong folder.
    EXPECT_FALSE(inputs.empty()) << "no inputs kept for " << target.fuzzer;
    for (const fs::path& path : inputs) {
      std::ifstream file(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      EXPECT_TRUE(target.holds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << path;
    }
  }
}

}  // namespace
