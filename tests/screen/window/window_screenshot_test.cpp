// The window's screenshots: the file in the current folder, and the words
// that say where it went or why it did not.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

#include "platform/raster/page.h"
#include "platform/screen/window/window_screenshot.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using platform::FolderForUser;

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
    EXPECT_EQ(FolderForUser(c.folder, c.home), c.named) << c.folder << " with HOME=" << (c.home ? c.home : "(none)");
  }
}

class WindowScreenshotFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(before_, sizeof before_) != nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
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
  page[12345] = 14;
  const std::string home = fs::path(folder_).parent_path().string();
  setenv("HOME", home.c_str(), 1);
  const platform::Screenshot first = platform::SaveScreenshot(page, platform::kStandardPalette);
  const platform::Screenshot second = platform::SaveScreenshot(page, platform::kStandardPalette);
  const std::string where = " in ~/" + fs::path(folder_).filename().string();
  const std::regex named("saved (armsim-[0-9]{8}-[0-9]{6}(-2)?\\.png)" + where);
  std::smatch match;
  for (const platform::Screenshot* shot : {&first, &second}) {
    EXPECT_TRUE(shot->saved);
    EXPECT_EQ(shot->error, "");
    ASSERT_TRUE(std::regex_match(shot->notice, match, named)) << shot->notice;
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(folder_ + "/" + match[1].str(), image, error)) << error;
    EXPECT_EQ(image.pixels[12345], 14);
  }
  EXPECT_NE(first.notice, second.notice);
}

TEST_F(WindowScreenshotFile, AScreenshotThatCannotBeSavedSaysWhyWithTheWholePath) {
  ASSERT_EQ(chdir("/proc"), 0);
  const platform::Screenshot shot = platform::SaveScreenshot(platform::Page{}, platform::kStandardPalette);
  EXPECT_FALSE(shot.saved);
  EXPECT_TRUE(std::regex_match(shot.notice, std::regex("cannot save a screenshot in /proc: [A-Z].+"))) << shot.notice;
  const std::string reason = shot.notice.substr(shot.notice.find(": ") + 2);
  EXPECT_TRUE(std::regex_match(shot.error, std::regex("cannot write the screenshot /proc/armsim-[0-9]{8}-[0-9]{6}\\.png: " + reason)))
      << shot.error;
}

}  // namespace
