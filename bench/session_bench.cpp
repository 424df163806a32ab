// What writing a key to a session file costs, beside its floor: the C
// library's pwrite of the same bytes at the same places of a file on the
// same file system (floor.h), the one system call that a key needs at the
// least to be in the file at once.
//
// BM_SessionKey       SessionWriter::Add: the key's line, named, and the end
//                     line after it, over the end line before
// BM_SessionKeyFloor  pwrite of those bytes there

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/floor.h"
#include "platform/keys/key_names.h"
#include "platform/record/session_io.h"

namespace {

namespace fs = std::filesystem;

// Keys as a session types them: a digit, arrows (0 and a scan code),
// Space, each at a later time.
constexpr platform::SessionKey kKeys[] = {{0, '2'}, {0, 0}, {0, 77}, {0, 0}, {0, 75}, {0, ' '}};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// A file in a fresh folder beside the others that the system keeps for
// temporary files; removed with its folder at the end.
class BenchFile {
 public:
  BenchFile() {
    std::string pattern = (fs::temp_directory_path() / "armsim-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~BenchFile() {
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  std::string Path() const { return folder_ + "/session.keys"; }
  bool Made() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

platform::SessionKey KeyAt(size_t i) {
  platform::SessionKey key = kKeys[i % kKeyCount];
  key.ms = static_cast<int64_t>(i) * 137;
  return key;
}

void BM_SessionKey(benchmark::State& state) {
  const BenchFile file;
  platform::SessionWriter writer(platform::KeyName);
  std::string error;
  if (!file.Made() || !writer.Claim(file.Path(), error) || !writer.Begin(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    if (!writer.Add(KeyAt(i++), error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_SessionKey);

void BM_SessionKeyFloor(benchmark::State& state) {
  const BenchFile file;
  const int fd = open(file.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  // The bytes that the writer writes for each key, made before the loop.
  std::string lines[kKeyCount];
  platform::ScanCodes scanCodes;
  for (size_t k = 0; k < kKeyCount; ++k) {
    char line[platform::kMaxKeyLineBytes];
    const platform::SessionKey key = KeyAt(k + 1000);
    const size_t length = platform::FormatKeyLine(key, platform::KeyName(key.code, scanCodes.IsScanCode(key.code)), line);
    lines[k] = std::string(line, length) + std::string(platform::kSessionEnd);
  }
  off_t end = static_cast<off_t>(platform::kSessionHeader.size());
  size_t i = 0;
  for (auto _ : state) {
    const std::string& bytes = lines[i++ % kKeyCount];
    if (bench::LibraryPwrite(fd, bytes.data(), bytes.size(), end) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("pwrite failed");
      break;
    }
    end += static_cast<off_t>(bytes.size() - platform::kSessionEnd.size());
  }
  close(fd);
  state.SetItemsProcessed(static_cast<int64_t>(i));
}
BENCHMARK(BM_SessionKeyFloor);

}  // namespace
