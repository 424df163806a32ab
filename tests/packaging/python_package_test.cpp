// The Debian package python3-armsim, made by the same cpack as armsim (ctest's
// test package_made): its control fields, its files where Debian puts
// Python modules, its maintainer scripts, lintian's verdict, and the module
// in it imported by Debian's python3 and run.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

// Inspects a built .deb from outside, with Debian's own tools, and then runs the Python module in
// it without installing it. The suite's setup works out the package paths once, each test first
// checks that the package exists, and the tests then read the output of commands as text. Trimmed
// drops the newline that ends a command's output, so that the rest can go into file names, and
// Field picks single values out of the control text. One temporary folder serves the whole suite
// and is removed at its end.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The value on the first line that starts with the name, a colon and a space, or "" where there is
// none. For "Version" the value starts at character 7 + 2 = 9. Continuation lines are not joined
// on, so a Description gives its first line alone.
std::string Field(const std::string& control, const std::string& name) {
  std::istringstream lines(control);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

class PythonPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    architecture_ = Trimmed(RunCommand({"dpkg", "--print-architecture"}).output);
    // The literals around ARMSIM_VERSION are joined by the compiler, so the macro must itself be a
    // string literal.
    const std::string suffix = "_" ARMSIM_VERSION "_" + architecture_ + ".deb";
    deb_ = ARMSIM_PACKAGE_DIR "/python3-armsim" + suffix;
    armsimDeb_ = ARMSIM_PACKAGE_DIR "/armsim" + suffix;
    folder_ = MakeTempFolder();
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  // A fatal failure here keeps the test's body from running, so a package not yet built is
  // reported by this message alone.
  void SetUp() override { ASSERT_TRUE(fs::exists(deb_)) << "no " << deb_ << ": ctest's test package_made makes it"; }

  // Static, because googletest makes a new fixture object for each test while these values are
  // worked out once.
  static inline std::string architecture_, deb_, armsimDeb_, folder_;
};

TEST_F(PythonPackage, ItsControlFieldsNameTheModuleAndWhatItNeeds) {
  const CommandResult info = RunCommand({"dpkg-deb", "-I", deb_, "control"});
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(Field(info.output, "Package"), "python3-armsim");
  EXPECT_EQ(Field(info.output, "Version"), ARMSIM_VERSION);
  EXPECT_EQ(Field(info.output, "Architecture"), architecture_);
  EXPECT_EQ(Field(info.output, "Section"), "python");
  EXPECT_EQ(Field(info.output, "Description"), "robot-arm simulator of armsim as a Python module");
  // The interpreter the extension was built for and no other, numpy, the
  // fonts, and the libraries from the extension.
  const std::string depends = Field(info.output, "Depends");
  // The space after libstdc++6 asks for something to follow the name, as a version bound in
  // brackets does; the bare name before a comma would not match.
  for (const std::string& package : {std::string(ARMSIM_PYTHON_DEPENDS), std::string("python3-numpy"),
                                    std::string("hershey-fonts-data"), std::string("libstdc++6 ")}) {
    EXPECT_NE(depends.find(package), std::string::npos) << package << " not in " << depends;
  }
  // The module shows its frames on the headless screen alone: none of the
  // window's libraries (SDL2, X11) nor the terminal's (libchafa, GLib).
  for (const char* package : {"libsdl2", "libx11", "libchafa", "libglib"}) {
    EXPECT_EQ(depends.find(package), std::string::npos) << package << " in " << depends;
  }
}

TEST_F(PythonPackage, HoldsTheModuleWhereDebianPutsPythonModules) {
  // With sh -c the first argument after the script is $0, so the path needs no quoting of its own.
  // awk leaves out the folders, whose mode starts with d, and keeps the mode and the path.
  const CommandResult list = RunCommand({"sh", "-c", "dpkg-deb -c \"$0\" | awk '$1 !~ /^d/ {print $1, $6}'", deb_});
  ASSERT_EQ(list.status, 0) << list.output;
  // The extension's file name depends on the interpreter, so Debian's python3 is asked by its full
  // path, not whichever python3 comes first in PATH.
  const std::string suffix = Trimmed(RunCommand({"/usr/bin/python3", "-c",
      "import sysconfig; print(sysconfig.get_config_var('EXT_SUFFIX'))"}).output);
  const std::string module = "./usr/lib/python3/dist-packages/armsim/";
  // The whole list is compared, so an extra file, another mode or another order fails too.
  EXPECT_EQ(list.output, "-rw-r--r-- " + module + "__init__.py\n" +
                         "-rw-r--r-- " + module + "_armsim" + suffix + "\n" +
                         "-rw-r--r-- " + module + "env.py\n" +
                         "-rw-r--r-- " + module + "spaces.py\n" +
                         "-rw-r--r-- ./usr/share/doc/python3-armsim/changelog.gz\n"
                         "-rw-r--r-- ./usr/share/doc/python3-armsim/copyright\n");
}

TEST_F(PythonPackage, ItsScriptsCompileTheModuleAndCleanItAway) {
  for (const char* script : {"postinst", "prerm"}) {
    const CommandResult text = RunCommand({"dpkg-deb", "-I", deb_, script});
    ASSERT_EQ(text.status, 0) << script;
    EXPECT_NE(text.output.find(std::string(script) == "postinst" ? "py3compile -p python3-armsim"
                                                                  : "py3clean -p python3-armsim"),
              std::string::npos)
        << text.output;
  }
  // Executable, as dpkg runs them.
  const CommandResult info = RunCommand({"dpkg-deb", "-I", deb_});
  // dpkg-deb marks the executable control files with an asterisk before their names.
  EXPECT_NE(info.output.find("*  postinst"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("*  prerm"), std::string::npos) << info.output;
}

TEST_F(PythonPackage, LintianFindsNoError) {
  const CommandResult lintian = RunCommand({"lintian", deb_});
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  EXPECT_EQ(lintian.output.find("E:"), std::string::npos) << lintian.output;
}

TEST_F(PythonPackage, TheModuleInItImportsAndRunsWithDebiansPython) {
  const std::string root = folder_ + "/root";
  // -x only unpacks the files: no maintainer script runs and nothing on the system changes. Both
  // packages go into the same root.
  for (const std::string& deb : {deb_, armsimDeb_}) ASSERT_EQ(RunCommand({"dpkg-deb", "-x", deb, root}).status, 0);
  const std::string modules = root + "/usr/lib/python3/dist-packages";
  // PYTHONPATH is searched before the system's module folders, so the unpacked copy wins over an
  // installed one, and the printed __file__ proves it. No bytecode is written into the unpacked
  // tree.
  const CommandResult run = RunCommand(
      {"sh", "-c",
       "PYTHONPATH=\"$0\" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c 'import armsim; s = armsim.Simulator(); "
       "s.right(2, joint=2); s.toggle_clamp(); print(armsim.__file__); print(s.pose.angles, s.pose.cstat, "
       "s.frame.shape, s.frames_shown, len(s.gif()) > 0)'",
       modules},
      folder_);
  ASSERT_EQ(run.status, 0) << run.output;
  // The frame's shape is rows first, 350 high and 640 wide.
  EXPECT_EQ(run.output, modules + "/armsim/__init__.py\n(-90, 94, -90) 0 (350, 640) 4 True\n");
}

}  // namespace
