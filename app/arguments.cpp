// armsim's command line, answered before main: the program ignores its
// arguments and main takes none, but a user expects --help and --version of
// any program. The C library calls each function of the .init_array section
// with the program's arguments before main; this one hands them to the
// platform layer with the words for the program's keys.

#include "platform/session/command_line.h"

namespace {

// The program's keys, as the usage lists them.
constexpr const char* kKeys =
    "  1, 2, 3          select joint 1 (the shoulder), 2 or 3 (the wrist); joint 3\n"
    "                   is selected at start\n"
    "  Left, Right      turn the selected joint by 2 degrees, within its limits\n"
    "  Space            open or close the clamp\n"
    "  Escape           leave\n";

void AnswerTheCommandLine(int argc, char** argv, char**) { platform::AnswerCommandLine(argc, argv, kKeys); }

[[gnu::used, gnu::section(".init_array")]] void (*const answerTheCommandLine)(int, char**, char**) =
    AnswerTheCommandLine;

}  // namespace
