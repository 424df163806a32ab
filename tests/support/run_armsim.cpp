/*
 * Drives armsim for the tests in two ways, and holds the small file helpers they share. RunArmsim
 * feeds prepared input, waits for the end and collects what was written; StartArmsim hands back
 * the live Process with a pipe for its input. Both take their environment and folder from
 * ArmsimOptions, so a setting means the same in either.
 */
#include "tests/support/run_armsim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// How long one run may take before it is taken for hung and killed, so that
// a program that waits for ever fails its test instead of holding it up.
constexpr std::chrono::seconds kTimeLimit(60);

ProcessOptions ArmsimOptions(const std::vector<std::pair<std::string, std::string>>& settings,
                             const std::string& folder) {
  std::vector<std::string> variables;
  for (const auto& [name, value] : settings) variables.push_back(name + "=" + value);
  ProcessOptions options;
  options.environment = TestEnvironment(variables);
  options.folder = folder;
  return options;
}

}  // namespace

RunResult RunArmsim(const std::vector<std::pair<std::string, std::string>>& settings,
                    const std::string& input, const std::string& folder, ClosedStreams closed) {
  using Input = ProcessOptions::Input;
  using Output = ProcessOptions::Output;
  ProcessOptions options = ArmsimOptions(settings, folder);
  options.input = closed.input ? Input::kClosed : Input::kText;
  options.text = input;
  options.output = Output::kKept;
  options.errors = closed.errors ? Output::kClosed : Output::kKept;
  Process armsim({ARMSIM_BINARY}, options);
  RunResult result;
  if (!armsim.started()) {
    // The reason goes where a test would look for the program's complaint; status and inputRead
    // keep their -1.
    result.errors = armsim.failure();
    return result;
  }
  // Waiting comes before the reading below, so that the kept files hold everything armsim wrote up
  // to its end.
  const Ending ending = armsim.Wait(kTimeLimit);
  // A signal's number must not pass for an exit status: a crash by signal 11 gives -1, not 11.
  result.status = ending.inTime && !ending.signalled ? ending.code : -1;
  result.errors = armsim.Errors();
  result.output = armsim.Output();
  if (!ending.inTime) result.errors += "(killed: still running after " + std::to_string(kTimeLimit.count()) + " s)\n";
  if (!closed.input) result.inputRead = armsim.InputRead();
  return result;
}

Process StartArmsim(const std::vector<std::pair<std::string, std::string>>& settings, const std::string& folder) {
  ProcessOptions options = ArmsimOptions(settings, folder);
  options.input = ProcessOptions::Input::kPipe;
  return Process({ARMSIM_BINARY}, options);
}

std::string MakeTempFolder() {
  // An array rather than a pointer to the literal, because mkdtemp writes the name it chose over
  // the six X's.
  char path[] = "/tmp/armsim-test-XXXXXX";
  const char* made = mkdtemp(path);
  return made == nullptr ? std::string() : std::string(made);
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  // Where the file did not open, nothing is inserted and the text stays empty.
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::string RecordedFramePath(const std::string& recordFolder, size_t number) {
  // Frame 7 gives /frame-000007.png. Six digits are a minimum, and the longest 64-bit number still
  // fits: 7 characters, 20 digits, 4 for the ending and the final zero make 32.
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%06zu.png", number);
  return recordFolder + name;
}
