#pragma once
// Runs the built armsim as a user would: settings in its environment, key
// codes on its standard input.

#include <string>
#include <utility>
#include <vector>

#include "tests/support/processes.h"

struct RunResult {
  int status = -1;     // exit status; -1 when it did not exit normally, or was
                       // killed for running longer than a minute
  std::string errors;  // what it wrote on standard error
  std::string output;  // and on standard output
  long inputRead = -1; // bytes of standard input it took
};

// Standard streams that the program starts without, as a shell's `<&-` and
// `2>&-` leave them.
struct ClosedStreams {
  bool input = false;   // then `input` is not used and inputRead stays -1
  bool errors = false;  // then RunResult::errors stays empty
};

// `settings` are NAME=VALUE pairs added to the tests' environment
// (TestEnvironment). Runs in `folder` (the current one when empty).
RunResult RunArmsim(const std::vector<std::pair<std::string, std::string>>& settings,
                    const std::string& input, const std::string& folder = "",
                    ClosedStreams closed = {});

// A running armsim whose standard input is a pipe: the caller writes key
// codes to it (Process::Write) and ends it, by closing it or with a signal.
Process StartArmsim(const std::vector<std::pair<std::string, std::string>>& settings,
                    const std::string& folder = "");

// Where a recording into `recordFolder` (ARMSIM_RECORD) writes frame
// `number`, from 1: recordFolder/frame-NNNNNN.png.
std::string RecordedFramePath(const std::string& recordFolder, size_t number);

// A fresh, empty folder under the system's temporary folder.
std::string MakeTempFolder();

// The lines of a text file, without their newlines.
std::vector<std::string> ReadLines(const std::string& path);

// A whole file's bytes; empty where it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
