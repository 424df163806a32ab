// The files that armsim writes: each locked before anything in it changes,
// so that one another armsim is writing is refused and left as it is.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/raster/page.h"
#include "platform/record/output_file.h"
#include "platform/record/png_file.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;

// Another armsim writing the file: a lock on an open file of its own.
class HeldElsewhere {
 public:
  // flock locks belong to the open file, not to the process, so this separate open() clashes with
  // one made by the code under test just as another process would. There is no O_CREAT: the file
  // must exist first.
  explicit HeldElsewhere(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldElsewhere() { close(fd_); }

 private:
  int fd_;
};

class OutputFiles : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }
  // Members are initialised in the order they are declared, so folder_ must stay above path_,
  // which is built from it.
  std::string folder_ = MakeTempFolder();
  std::string path_ = folder_ + "/shot.png";
};

TEST_F(OutputFiles, AFileHeldElsewhereIsRefusedAndKeptWhole) {
  WriteFile(path_, "what the other armsim wrote");
  const platform::Page page{};
  // Held to the end of the test, so both OpenOutput and WriteScreenshot below run into the same
  // lock.
  const HeldElsewhere other(path_);
  std::string error;
  platform::OutputFile file;
  EXPECT_FALSE(platform::OpenOutput(path_, file, error));
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(error, platform::kInUse);
  EXPECT_FALSE(platform::WriteScreenshot(path_, page, platform::kStandardPalette, error));
  EXPECT_NE(error.find("cannot write the screenshot " + path_ + ": " + platform::kInUse), std::string::npos)
      << error;
  EXPECT_EQ(ReadFile(path_), "what the other armsim wrote");
}

TEST_F(OutputFiles, IsLockedWhileOpenAndFreeOnceClosed) {
  std::string error;
  platform::OutputFile first;
  ASSERT_TRUE(platform::OpenOutput(path_, first, error)) << error;
  ASSERT_GE(first.fd, 0);
  EXPECT_TRUE(first.created);
  platform::OutputFile second;
  // The first is still open here, so the lock refuses a claim even from within one process.
  EXPECT_FALSE(platform::ClaimOutput(path_, second, error));
  EXPECT_EQ(second.fd, -1);
  EXPECT_FALSE(second.created);
  close(first.fd);
  platform::OutputFile third;
  EXPECT_TRUE(platform::ClaimOutput(path_, third, error)) << error;
  EXPECT_GE(third.fd, 0);
  // The file was made by the first open and outlived its close, so this claim finds it there and
  // created stays false.
  EXPECT_FALSE(third.created);
  close(third.fd);
}

TEST_F(OutputFiles, AClaimChangesNothingUntilTheFileIsEmptied) {
  WriteFile(path_, "an earlier file");
  std::string error;
  platform::OutputFile file;
  ASSERT_TRUE(platform::ClaimOutput(path_, file, error)) << error;
  EXPECT_EQ(ReadFile(path_), "an earlier file");
  // Claiming and emptying are checked apart: the old bytes are still readable under the lock, and
  // go only with this call.
  ASSERT_TRUE(platform::EmptyOutput(file, error)) << error;
  EXPECT_EQ(ReadFile(path_), "");
  platform::DiscardOutput(path_, file);
  EXPECT_TRUE(fs::exists(path_)) << "not created here: it stays";
}

}  // namespace
