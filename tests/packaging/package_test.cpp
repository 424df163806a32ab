// The Debian package as cpack makes it from the build (ctest's test
// package_made): its control fields and files through dpkg-deb, lintian's
// verdict, and the program in it run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

// Takes newlines and spaces off the end only. The output of a command ends in a newline, which
// would otherwise become part of the package's file name.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The fields of a control file; a continued field keeps its lines.
std::map<std::string, std::string> Fields(const std::string& control) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(control);
  std::string line, name;
  while (std::getline(lines, line)) {
    // A line that begins with a space continues the field before it. This has to be tested before
    // the colon, as a line of a description may hold a colon itself.
    if (!line.empty() && line[0] == ' ' && !name.empty()) {
      // Takes away just the one space that marks the continuation; further indentation stays.
      fields[name] += "\n" + line.substr(1);
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
      name = line.substr(0, colon);
      // Skips the colon and the space after it: in "Package: armsim" the colon is at 7 and the
      // value starts at 9. For a line that ends at its colon, colon + 2 would lie past the end and
      // substr would throw, so colon + 1 is used and gives an empty value.
      fields[name] = line.substr(colon + 2 <= line.size() ? colon + 2 : colon + 1);
    }
  }
  return fields;
}

// The package that the test package_made put into ARMSIM_PACKAGE_DIR.
class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Debian's name for the machine's architecture, such as amd64. It is part of the package's
    // file name and is compared with its Architecture field.
    architecture_ = Trimmed(RunCommand({"dpkg", "--print-architecture"}).output);
    deb_ = ARMSIM_PACKAGE_DIR "/armsim_" ARMSIM_VERSION "_" + architecture_ + ".deb";
    folder_ = MakeTempFolder();
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  void SetUp() override {
    // Tested here and not in SetUpTestSuite, so that each test run without the package fails with
    // a message that says how to make it.
    ASSERT_TRUE(fs::exists(deb_)) << "no " << deb_ << ": ctest's test package_made makes it";
  }

  static inline std::string architecture_, deb_;
  static inline std::string folder_;  // the test's own
};

TEST_F(Package, ItsControlFieldsNameTheGameAndWhatItNeeds) {
  const CommandResult info = RunCommand({"dpkg-deb", "-I", deb_, "control"});
  ASSERT_EQ(info.status, 0) << info.output;
  // Not const, because operator[] adds what it does not find: a field that is absent reads as
  // empty and fails its check instead of ending the test.
  std::map<std::string, std::string> fields = Fields(info.output);
  EXPECT_EQ(fields["Package"], "armsim");
  EXPECT_EQ(fields["Version"], ARMSIM_VERSION);
  EXPECT_EQ(fields["Architecture"], architecture_);
  EXPECT_EQ(fields["Section"], "games");
  EXPECT_EQ(fields["Priority"], "optional");
  // The maintainer is a name followed by an address in angle brackets; this only asks that the
  // bracket is there.
  EXPECT_NE(fields["Maintainer"].find('<'), std::string::npos) << fields["Maintainer"];
  // The summary, then an extended description.
  const std::string& description = fields["Description"];
  EXPECT_EQ(description.substr(0, description.find('\n')),
            "robot-arm simulator with the look of a 16-colour VGA program");
  // Fields joins continued lines with newlines, so more than two of them means at least three
  // lines after the summary.
  EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 2) << description;
  for (const char* key : {"1, 2 or 3", "Left", "Right", "Space", "Escape"}) {
    EXPECT_NE(description.find(key), std::string::npos) << key << " not in " << description;
  }
  // The libraries come from the binary, the fonts are named. GIFs are
  // written by armsim's own encoder.
  const std::string& depends = fields["Depends"];
  // The space after some names stands before the version that the dependency asks for. It also
  // keeps "libc6 " from matching a longer name such as libc6-dev.
  for (const char* package : {"hershey-fonts-data", "libc6 ", "libstdc++6 ", "libsdl2-2.0-0 ", "libpng16-16 ",
                              "libx11-6"}) {
    EXPECT_NE(depends.find(package), std::string::npos) << package << " not in " << depends;
  }
  EXPECT_EQ(depends.find("libgif"), std::string::npos) << depends;
}

TEST_F(Package, HoldsEachFileInDebiansPlaces) {
  const CommandResult list = RunCommand({"dpkg-deb", "-c", deb_});
  ASSERT_EQ(list.status, 0) << list.output;
  // Mode, owner and path of each entry that is not a folder.
  std::vector<std::string> entries;
  std::istringstream lines(list.output);
  std::string mode, owner, size, date, time, path, arrow, target;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    // Size, date and time are read only to get to the path. They change from build to build, so
    // they are left out of the comparison.
    words >> mode >> owner >> size >> date >> time >> path;
    if (mode[0] == 'd') continue;
    std::string entry = mode + " " + owner + " " + path;
    // For a link the listing goes on with an arrow and the target. For a plain file nothing more
    // is read, the condition is false, and the entry ends at its path.
    if (words >> arrow >> target) entry += " " + arrow + " " + target;
    entries.push_back(entry);
  }
  // Compared as a list, so the order counts as well: the entries come sorted by path. The link is
  // relative and leads from usr/bin to usr/games, wherever the package is unpacked.
  const std::vector<std::string> expected = {
      "lrwxrwxrwx root/root ./usr/bin/armsim -> ../games/armsim",
      "-rwxr-xr-x root/root ./usr/games/armsim",
      "-rw-r--r-- root/root ./usr/share/applications/armsim.desktop",
      "-rw-r--r-- root/root ./usr/share/doc/armsim/changelog.gz",
      "-rw-r--r-- root/root ./usr/share/doc/armsim/copyright",
      "-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/armsim.png",
      "-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/armsim.png",
      "-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/armsim.png",
      "-rw-r--r-- root/root ./usr/share/lintian/overrides/armsim",
      "-rw-r--r-- root/root ./usr/share/man/man6/armsim.6.gz",
  };
  EXPECT_EQ(entries, expected) << list.output;
}

TEST_F(Package, ItsCopyrightGrantsTheLicenceAndAcknowledgesTheFonts) {
  // Streams the package's files as a tar archive and prints the one member to the output, so
  // nothing is unpacked to disk. The status is that of tar, the last command of the pipe, which
  // fails if the member is not there.
  const CommandResult copyright = RunCommand(
      {"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -xO ./usr/share/doc/armsim/copyright", deb_});
  ASSERT_EQ(copyright.status, 0) << copyright.output;
  const std::string& text = copyright.output;
  EXPECT_NE(text.find(ReadFile(ARMSIM_SOURCE_DIR "/LICENSE")), std::string::npos) << text;
  // The acknowledgements that the fonts' terms ask to go with the font data.
  for (const char* acknowledged : {"originally created by Dr. A. V. Hershey", "National Bureau of Standards",
                                   "James Hurt", "Cognition, Inc."}) {
    EXPECT_NE(text.find(acknowledged), std::string::npos) << acknowledged;
  }
}

TEST_F(Package, LintianFindsNoError) {
  const CommandResult lintian = RunCommand({"lintian", deb_});
  // The output is attached because the status alone does not tell which finding failed the check.
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  // Goes through the findings as well, so that each line marked "E:" is shown as a failure of its
  // own. Lines with other marks, such as warnings, pass this loop.
  std::istringstream lines(lintian.output);
  std::string line;
  while (std::getline(lines, line)) EXPECT_NE(line.substr(0, 2), "E:") << line;
}

TEST_F(Package, TheProgramAndManualPageInItWork) {
  const std::string root = folder_ + "/root";
  // Unpacks the files without installing the package, so it needs no root rights and leaves the
  // system as it was.
  ASSERT_EQ(RunCommand({"dpkg-deb", "-x", deb_, root}).status, 0);
  // Started through the link in usr/bin, which shows that the link works inside the unpacked tree.
  // The log is printed only if the program succeeds.
  const CommandResult run = RunCommand(
      {"sh", "-c", "printf ' \\033' | ARMSIM_VIDEO=headless ARMSIM_RECORD=rec \"$0\" && cat rec/frames.tsv",
       root + "/usr/bin/armsim"},
      folder_);
  EXPECT_EQ(run.status, 0) << run.output;
  // Space adds a second frame to the first screen. The output is the log and nothing else, so the
  // program itself must print nothing.
  EXPECT_EQ(run.output, "000001\t0\n000002\t1\n");
  // The page is compressed in the package, so it is unpacked on its way to groff. As groff comes
  // last in the pipe, the status is groff's, and an empty output means no warning.
  const CommandResult man = RunCommand(
      {"sh", "-c", "zcat \"$0\" | groff -man -ww -z", root + "/usr/share/man/man6/armsim.6.gz"});
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.output, "");
}

}  // namespace
