// A plain file read with a limit, as outside input: every kind of path that
// is no plain file, and the limit to the byte.

#include "platform/os/read_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/run_armsim.h"

namespace {

// Checks a file reader against real files in a temporary folder that is made for each test and
// removed with everything in it afterwards. A table of cases fills the folder, and each path goes
// through platform::ReadPlainFile, which must give either the text or a reason. A separate test
// without the folder checks how byte counts are worded.
class ReadPlainFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string folder_;
};

TEST_F(ReadPlainFile, ReadsUpToTheLimitAndRefusesWhatIsNoPlainFileOrLarger) {
  constexpr size_t kMost = 100;
  ASSERT_EQ(mkfifo((folder_ + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder_ + "/folder").c_str(), 0700), 0);
  // The target is relative to the link's own folder and does not exist until the table below
  // writes "full".
  ASSERT_EQ(symlink("full", (folder_ + "/link").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    std::string text;    // read where it is read
    std::string reason;  // empty: read
  };
  const std::string full(kMost, 'x');
  const Case cases[] = {
      {"an empty file", Write("empty", ""), "", ""},
      {"a file of the limit", Write("full", full), full, ""},
      {"a link to a plain file", folder_ + "/link", full, ""},
      {"one byte over the limit", Write("over", full + "y"), "", "larger than 100 bytes"},
      {"a missing file", folder_ + "/missing", "", "No such file or directory"},
      {"a folder", folder_ + "/folder", "", "not a plain file"},
      // Opened without waiting for a writer, which never comes.
      {"a named pipe", folder_ + "/pipe", "", "not a plain file"},
      {"a device", "/dev/zero", "", "not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts non-empty, so that a refused read, or an empty file, must clear it.
    std::string text = "left over";
    std::string reason;
    EXPECT_EQ(platform::ReadPlainFile(c.path, kMost, text, reason), c.reason.empty());
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(text, c.text);
  }
}

TEST(BytesInWords, WholeMebibytesByThatNameAndTheRestInBytes) {
  // 64 << 20 is a whole number of mebibytes; one byte over 1 MiB falls back to plain bytes.
  const std::pair<size_t, const char*> cases[] = {
      {0, "0 bytes"},       {1, "1 byte"},  {65536, "65536 bytes"}, {size_t{64} << 20, "64 MiB"},
      {(size_t{1} << 20) + 1, "1048577 bytes"},
  };
  for (const auto& [bytes, words] : cases) EXPECT_EQ(platform::BytesInWords(bytes), words) << bytes;
}

}  // namespace
