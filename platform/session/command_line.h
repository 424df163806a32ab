#pragma once
// What armsim answers on its command line, before the program starts. The
// program itself ignores its arguments; only --help and --version are
// answered, as a user expects of any program.

namespace platform {

// With --help among the arguments: the usage on standard output (what
// `programKeys` says of the program's keys, then the window's own keys,
// the settings, the exit statuses and where the manual is); else with
// --version: "armsim VERSION". Either ends the process, with status 0, or 1
// where standard output cannot take the text. Any other argument is
// ignored, as the program ignores it, with one line on standard error that
// says so; with none, nothing is said.
void AnswerCommandLine(int argc, const char* const* argv, const char* programKeys);

}  // namespace platform
