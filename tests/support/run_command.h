#pragma once
// Runs a command of the system (cmake, dpkg-deb, lintian, ...) and takes
// what it prints.

#include <string>
#include <vector>

struct CommandResult {
  int status = -1;     // exit status; -1 where it did not exit normally
  std::string output;  // standard output and standard error, as they came
};

// `argv[0]` is looked for in PATH. Runs in `folder` (the current one when
// empty), with standard input empty.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& folder = "");
