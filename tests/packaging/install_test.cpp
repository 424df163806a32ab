// `cmake --install` of the build into a prefix of the test's own: each file
// that it puts there, checked as the tool that reads it would (the program
// run, the manual page through groff, the desktop entry through
// desktop-file-validate, the icons decoded).

#include <gtest/gtest.h>

#include <filesystem>
#include <png.h>
#include <set>
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

// Paths relative to the prefix. The set is compared whole, so a file added to the install rules
// has to be added here too.
const std::set<std::string> kInstalled = {
    "bin/armsim",
    "share/man/man6/armsim.6",
    "share/applications/armsim.desktop",
    "share/icons/hicolor/48x48/apps/armsim.png",
    "share/icons/hicolor/64x64/apps/armsim.png",
    "share/icons/hicolor/128x128/apps/armsim.png",
};

// Every file and link under `root`, relative to it.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // is_directory follows links, so a link to a folder would be passed over without the second
    // test. Plain folders are left out because the files in them already show them.
    if (!entry.is_directory() || entry.is_symlink()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

// The size of any PNG; false where libpng cannot read it whole.
bool PngSize(const std::string& path, png_uint_32& width, png_uint_32& height) {
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Asks for four bytes a pixel whatever the file holds. It has to be set before the next line,
  // because PNG_IMAGE_SIZE works from the format as well as from the width and height.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  // The header alone would give the size. Decoding the pixels too makes a file that is cut short
  // or damaged fail.
  const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  width = image.width;
  height = image.height;
  return read;
}

// The install runs once for the whole suite, and the tests only read what it made, so they do not
// depend on their order. A test that changed something under prefix_ would alter what the others
// see.
class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The prefix is a folder inside the temporary one, so the clean-up has to remove its parent.
    prefix_ = MakeTempFolder() + "/usr";
    install_ = RunCommand({CMAKE_COMMAND, "--install", ARMSIM_BUILD_DIR, "--prefix", prefix_});
  }
  static void TearDownTestSuite() { fs::remove_all(fs::path(prefix_).parent_path()); }
  // Checked before each test and not in SetUpTestSuite, so that a failed install stops every test
  // here with the install's own output.
  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

  static inline std::string prefix_;
  static inline CommandResult install_;
};

TEST_F(Installed, PutsEachFileInItsPlaceAndNothingElse) {
  EXPECT_EQ(FilesUnder(prefix_), kInstalled);
  const fs::perms mode = fs::status(prefix_ + "/bin/armsim").permissions();
  EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none);
  for (const std::string& file : kInstalled) {
    // The program is the one file that must be executable, which is checked above; the others must
    // have exactly the mode rw-r--r--.
    if (file == "bin/armsim") continue;
    EXPECT_EQ(fs::status(prefix_ + "/" + file).permissions(), fs::perms(0644)) << file;
  }
}

TEST_F(Installed, TheProgramRunsFromThePrefixWithTheSystemsFonts) {
  // The same screen as the build's program, in an empty folder: the fonts
  // come from /usr/share/hershey-fonts.
  const std::string folder = MakeTempFolder();
  // With sh -c, the argument after the script becomes $0, so the program's path reaches the shell
  // without being pasted into the script. The doubled backslashes leave the octal escapes to
  // printf, which turns \000, \115 and \033 into the bytes 00, 4d and 1b.
  const CommandResult run = RunCommand(
      {"sh", "-c", "printf ' 1\\000\\115\\033' | ARMSIM_VIDEO=headless ARMSIM_SCREENSHOT=shot.png \"$0\"",
       prefix_ + "/bin/armsim"},
      folder);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  // The same five bytes as printf sends above: space, "1", 00, 4d, 1b. The length is given because
  // of the zero among them.
  const RunResult built = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "built.png"}},
                                    std::string(" 1\x00\x4d\x1b", 5), folder);
  ASSERT_EQ(built.status, 0) << built.errors;
  PngImage installed, expected;
  std::string error;
  ASSERT_TRUE(ReadPng(folder + "/shot.png", installed, error)) << error;
  ASSERT_TRUE(ReadPng(folder + "/built.png", expected, error)) << error;
  // The decoded pixels are compared, not the bytes of the files: what matters is that both
  // programs show the same screen.
  EXPECT_TRUE(installed.pixels == expected.pixels);
  fs::remove_all(folder);
}

TEST_F(Installed, TheManualPageFormatsWithoutAWarningAndNamesEverySetting) {
  const std::string page = prefix_ + "/share/man/man6/armsim.6";
  // -ww turns on all warnings and -z drops the formatted page, so whatever is left in the output
  // is a complaint. groff can exit with 0 after a warning, so the output has to be checked as well
  // as the status.
  const CommandResult groff = RunCommand({"groff", "-man", "-ww", "-z", page});
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.output, "");
  const std::string text = ReadFile(page);
  // The neighbouring literals join into one text, the quotes included, so the version must stand
  // inside the quoted "armsim" entry and not just somewhere on the page.
  EXPECT_NE(text.find("\"armsim " ARMSIM_VERSION "\""), std::string::npos) << "the version in its title line";
  for (const char* named : {"ARMSIM_VIDEO", "ARMSIM_TERMINAL", "ARMSIM_RECORD", "ARMSIM_SCREENSHOT",
                            "ARMSIM_SCALE", ".SH KEYS", ".SH FILES", ".SH EXIT STATUS", ".SH EXAMPLES",
                            ".SH COPYRIGHT", "MIT licence"}) {
    EXPECT_NE(text.find(named), std::string::npos) << named;
  }
}

TEST_F(Installed, TheDesktopEntryIsValidAndStartsTheProgramWithItsIcon) {
  const std::string entry = prefix_ + "/share/applications/armsim.desktop";
  const CommandResult validate = RunCommand({"desktop-file-validate", entry});
  EXPECT_EQ(validate.status, 0);
  // The validator can warn and still exit with 0, so the output has to be empty too.
  EXPECT_EQ(validate.output, "");
  const std::vector<std::string> lines = ReadLines(entry);
  for (const char* line : {"Exec=armsim", "Icon=armsim", "Terminal=false"}) {
    // Whole lines are compared, so "Exec=armsim" followed by an argument or a path would not pass.
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  // Started from a menu, nothing else tells the keys.
  const auto comment = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.starts_with("Comment="); });
  // The loop below reads through this iterator, so the test has to stop here if there is no such
  // line.
  ASSERT_NE(comment, lines.end());
  for (const char* key : {"1 2 3", "Left", "Right", "Space", "Escape"}) {
    EXPECT_NE(comment->find(key), std::string::npos) << key << " not in " << *comment;
  }
}

TEST_F(Installed, EachIconIsAPngOfItsSize) {
  for (png_uint_32 size : {48u, 64u, 128u}) {
    const std::string n = std::to_string(size);
    // PngSize leaves these untouched if it cannot open the file, so the zeros make the size checks
    // fail as well.
    png_uint_32 width = 0, height = 0;
    EXPECT_TRUE(PngSize(prefix_ + "/share/icons/hicolor/" + n + "x" + n + "/apps/armsim.png", width, height)) << n;
    EXPECT_EQ(width, size);
    EXPECT_EQ(height, size);
  }
}

TEST(Icons, AreWhatTheScriptMakesFromTheProgramsScreen) {
  const std::string folder = MakeTempFolder();
  // The script is given the built program and the folder to write its icons to, so the ones kept
  // in the source tree are not touched.
  const CommandResult made =
      RunCommand({ARMSIM_SOURCE_DIR "/tools/make-icons.sh", ARMSIM_BINARY, folder});
  ASSERT_EQ(made.status, 0) << made.output;
  // 192 and 512 are made and kept in the source tree, but the install does not put them in place.
  for (const char* size : {"48", "64", "128", "192", "512"}) {
    const std::string name = std::string(size) + "x" + size + ".png";
    // Compared byte for byte, so a change in how the PNG is encoded fails as much as a change in
    // the picture.
    EXPECT_EQ(ReadFile(folder + "/" + name), ReadFile(ARMSIM_SOURCE_DIR "/packaging/icons/" + name))
        << name << " differs from what tools/make-icons.sh makes now: look at " << folder
        << ", and where the new one is right, run tools/make-icons.sh and commit packaging/icons/";
  }
  // After a failure the new icons stay, because the message sends the reader to look at them
  // there.
  if (!HasFailure()) fs::remove_all(folder);
}

}  // namespace
