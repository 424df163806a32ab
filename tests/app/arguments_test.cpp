// armsim's command line, through the built armsim: --help and --version
// are answered before the program starts; any other argument is ignored as
// the program ignores it, with one line that says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

struct Answered {
  int status = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
  size_t frames = 0;   // recorded: the program ran
};

// armsim headless in a fresh folder with `arguments`, recording into rec/,
// typed Right and Escape; standard output into `output` ("" for a file of
// the test's).
Answered RunWith(const std::vector<std::string>& arguments, std::vector<std::string> settings = {},
            const std::string& output = "") {
  const std::string folder = MakeTempFolder();
  const std::string out = output.empty() ? folder + "/output.txt" : output;
  std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >\"$OUT\" 2>errors.txt", ARMSIM_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  CommandOptions options;
  options.folder = folder;
  settings.insert(settings.begin(), {"OUT=" + out, "ARMSIM_VIDEO=headless", "ARMSIM_RECORD=rec"});
  options.environment = TestEnvironment(settings);
  options.input = std::string("\x00\x4d\x1b", 3);
  Answered run;
  run.status = RunCommand(argv, options).status;
  if (output.empty()) run.output = ReadFile(out);
  run.errors = ReadFile(folder + "/errors.txt");
  run.frames = ReadLines(folder + "/rec/frames.tsv").size();
  fs::remove_all(folder);
  return run;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

constexpr const char* kVersion = "armsim " ARMSIM_VERSION "\n";

TEST(Arguments, HelpAndVersionAreAnsweredBeforeTheProgramStartsAndAnythingElseIsIgnored) {
  enum Answer { kNone, kUsage, kVersionLine };
  struct Case {
    std::vector<std::string> arguments;
    Answer answer;
    bool saysIgnored;  // one line on standard error names what is ignored
  };
  const Case cases[] = {
      {{}, kNone, false},
      {{"--help"}, kUsage, false},
      {{"--version"}, kVersionLine, false},
      {{"--version", "--help"}, kUsage, false},
      {{"extra", "--version"}, kVersionLine, false},
      {{"extra"}, kNone, true},
      {{"-h", "--Help", "help", "--"}, kNone, true},
      {{"--help=all"}, kNone, true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& argument : c.arguments) name += "[" + argument + "]";
    SCOPED_TRACE(name.empty() ? "no arguments" : name);
    const Answered run = RunWith(c.arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    switch (c.answer) {
      case kNone:
        EXPECT_EQ(run.output, "");
        // The program ran as without arguments: the start and the Right.
        EXPECT_EQ(run.frames, 2u);
        break;
      case kUsage:
        EXPECT_EQ(run.output.rfind("Usage: armsim", 0), 0u) << run.output;
        EXPECT_EQ(run.frames, 0u) << "the program never started";
        break;
      case kVersionLine:
        EXPECT_EQ(run.output, kVersion);
        EXPECT_EQ(run.frames, 0u) << "the program never started";
        break;
    }
    if (c.saysIgnored) {
      EXPECT_EQ(Lines(run.errors), 1) << run.errors;
      for (const std::string& argument : c.arguments) {
        EXPECT_NE(run.errors.find("'" + argument + "'"), std::string::npos) << run.errors;
      }
      EXPECT_NE(run.errors.find("armsim --help"), std::string::npos) << run.errors;
    } else {
      EXPECT_EQ(run.errors, "");
    }
  }
}

// The usage is read by people at a terminal: every setting that armsim
// reads, the keys, where the manual is, in 80 columns.
// What is ignored is named in one line, whatever bytes it holds.
TEST(Arguments, AnIgnoredArgumentIsQuotedOnOneLine) {
  const Answered run = RunWith({"two\nlines", "\x1b[2J"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.frames, 2u);
  EXPECT_EQ(Lines(run.errors), 1) << run.errors;
  EXPECT_NE(run.errors.find("'two?lines' '?[2J'"), std::string::npos) << run.errors;
}

TEST(Arguments, TheUsageNamesEverySettingTheKeysAndTheManual) {
  const std::string usage = RunWith({"--help"}).output;
  std::ifstream source(std::string(ARMSIM_SOURCE_DIR) + "/platform/session/settings.cpp");
  std::stringstream text;
  text << source.rdbuf();
  const std::string code = text.str();
  // Each getenv("ARMSIM_...") of it.
  const std::string read = "getenv(\"ARMSIM_";
  std::vector<std::string> variables;
  for (size_t at = code.find(read); at != std::string::npos; at = code.find(read, at + 1)) {
    const size_t name = at + read.size() - 7;
    const size_t end = code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", name + 7);
    if (end != std::string::npos && code.compare(end, 2, "\")") == 0) variables.push_back(code.substr(name, end - name));
  }
  ASSERT_FALSE(variables.empty()) << "settings.cpp reads its variables otherwise: change this test";
  for (const std::string& variable : variables) {
    EXPECT_NE(usage.find("  " + variable + "="), std::string::npos) << variable << " is not in the usage";
  }
  for (const char* words : {"Left, Right", "Space", "Escape", "1, 2, 3", "Alt+Enter", "man armsim"}) {
    EXPECT_NE(usage.find(words), std::string::npos) << words;
  }
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(Arguments, TheSettingsAreNotReadForHelpAndVersion) {
  for (const char* argument : {"--help", "--version"}) {
    const Answered run = RunWith({argument}, {"ARMSIM_VIDEO=nowhere", "ARMSIM_PLAY_SPEED=2"});
    EXPECT_EQ(run.status, 0) << argument << ": " << run.errors;
    EXPECT_EQ(run.errors, "") << argument;
  }
}

// An answer that cannot be written is no success.
TEST(Arguments, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  for (const char* argument : {"--help", "--version"}) {
    const Answered run = RunWith({argument}, {}, "/dev/full");
    EXPECT_EQ(run.status, 1) << argument;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find("standard output"), std::string::npos) << run.errors;
  }
}

}  // namespace
