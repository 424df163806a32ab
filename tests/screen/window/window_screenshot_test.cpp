// The window's screenshots: the file in the current folder, and the words
// that say where it went or why it did not.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/raster/page.h"
#include "platform/screen/window/window_screenshot.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"
#include "tests/support/shape.h"

namespace {

namespace fs = std::filesystem;
using platform::FolderForUser;

// The case that a plain prefix comparison would get wrong is /home/adam: its first nine characters
// equal the home /home/ada, but the next is "m" and not a slash, so the path must stay whole.
// Slashes at the end of the home do not count, whether one or two.
TEST(WindowScreenshot, TheFolderIsNamedWithTheHomeAsTilde) {
  struct Case {
    const char* folder;
    const char* home;
    const char* named;
  };
  const Case cases[] = {
      {"/home/ada", "/home/ada", "~"},
      {"/home/ada/Pictures", "/home/ada", "~/Pictures"},
      {"/home/ada/Pictures", "/home/ada/", "~/Pictures"},
      {"/home/ada/Pictures", "/home/ada//", "~/Pictures"},
      // Only a whole folder of the path is the home.
      {"/home/adam/Pictures", "/home/ada", "/home/adam/Pictures"},
      {"/home", "/home/ada", "/home"},
      {"/proc", "/home/ada", "/proc"},
      // A home of / or none, or not a whole path: every folder as it is.
      {"/proc", "/", "/proc"},
      {"/home/ada", nullptr, "/home/ada"},
      {"/home/ada", "", "/home/ada"},
      {"/home/ada", "home/ada", "/home/ada"},
  };
  for (const Case& c : cases) {
    // A null home is printed as "(none)", since a null char pointer must not be streamed.
    EXPECT_EQ(FolderForUser(c.folder, c.home), c.named) << c.folder << " with HOME=" << (c.home ? c.home : "(none)");
  }
}

// The current folder belongs to the whole process, so each test here moves into a temporary folder
// of its own and goes back afterwards.
class WindowScreenshotFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(before_, sizeof before_) != nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the folder before it is removed, so that the next test does not start in one that is
    // gone.
    EXPECT_EQ(chdir(before_), 0);
    fs::remove_all(folder_);
  }
  std::string folder_ = MakeTempFolder();
  char before_[4096] = {};
};

// Two within the same second (or the next): two files, each named where it
// went.
TEST_F(WindowScreenshotFile, AScreenshotIsSavedInTheCurrentFolderAndSaysWhere) {
  platform::Page page{};
  // One pixel unlike the zeros around it, looked for again in the files read back.
  page[12345] = 14;
  // With the temporary folder's parent as the home, the notice has to shorten the path to ~/ and
  // the folder's own name.
  const std::string home = fs::path(folder_).parent_path().string();
  setenv("HOME", home.c_str(), 1);
  const platform::Screenshot first = platform::SaveScreenshot(page, platform::kStandardPalette);
  const platform::Screenshot second = platform::SaveScreenshot(page, platform::kStandardPalette);
  const std::string where = " in ~/" + fs::path(folder_).filename().string();
  for (const platform::Screenshot* shot : {&first, &second}) {
    EXPECT_TRUE(shot->saved);
    EXPECT_EQ(shot->error, "");
    ASSERT_TRUE(HasShape(shot->notice, "saved armsim-########-######.png" + where) ||
                HasShape(shot->notice, "saved armsim-########-######-2.png" + where))
        << shot->notice;
    // What is left between "saved ", six characters, and `where` is the file's name, with its -2
    // if it has one.
    const std::string name = shot->notice.substr(6, shot->notice.size() - 6 - where.size());
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(folder_ + "/" + name, image, error)) << error;
    EXPECT_EQ(image.pixels[12345], 14);
  }
  EXPECT_NE(first.notice, second.notice);
}

TEST_F(WindowScreenshotFile, AScreenshotThatCannotBeSavedSaysWhyWithTheWholePath) {
  // /proc takes no new files, not even from root.
  ASSERT_EQ(chdir("/proc"), 0);
  const platform::Screenshot shot = platform::SaveScreenshot(platform::Page{}, platform::kStandardPalette);
  EXPECT_FALSE(shot.saved);
  const std::string said = "cannot save a screenshot in /proc: ";
  // Searching backwards from position 0 finds the words only at the very start.
  ASSERT_EQ(shot.notice.rfind(said, 0), 0u) << shot.notice;
  const std::string reason = shot.notice.substr(said.size());
  EXPECT_TRUE(!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) != 0) << shot.notice;
  // The reason cut from the notice must end the error too, so the two cannot disagree.
  EXPECT_TRUE(HasShape(shot.error, "cannot write the screenshot /proc/armsim-########-######.png: " + reason))
      << shot.error;
}

}  // namespace
