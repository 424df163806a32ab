/*
 * Turns a command into one Process run: its input comes from a file, its errors are merged into
 * its output, and it is waited for before its output is read. The folder overload fills in the
 * other defaults.
 */
#include "tests/support/run_command.h"

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
  ProcessOptions process;
  process.environment = options.environment;
  process.folder = options.folder;
  process.input = ProcessOptions::Input::kText;
  process.text = options.input;
  process.output = ProcessOptions::Output::kKept;
  process.errors = ProcessOptions::Output::kWithOutput;
  Process command(argv, process);
  CommandResult result;
  if (!command.started()) {
    // The reason stands in for the output, so a test that prints the output on failure shows it;
    // status stays -1.
    result.output = command.failure();
    return result;
  }
  result.status = command.WaitForStatus(options.timeout);
  result.output = command.Output();
  return result;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& folder) {
  CommandOptions options;
  options.folder = folder;
  return RunCommand(argv, options);
}
