#pragma once
// Runs a command of the system (cmake, dpkg-deb, lintian, tmux, xdotool,
// ...) to its end, as a Process, and takes what it prints.

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/processes.h"

struct CommandResult {
  int status = -1;     // exit status; -1 where it did not exit normally or in time
  std::string output;  // standard output and standard error, as they came
};

struct CommandOptions {
  std::string folder;  // where it runs; the current folder when empty
  // Its whole environment, NAME=VALUE each.
  std::vector<std::string> environment = TestEnvironment();
  std::string input;  // its standard input, then the end of it
  // Then it is killed, and its status is -1.
  std::chrono::milliseconds timeout = std::chrono::minutes(5);
};

// `argv[0]` is looked for in PATH.
CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options);
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& folder = "");
