#pragma once
// The program's one-line messages on standard error, all written here:
// "armsim: " and the message, as one write, so that lines from a session
// never interleave with each other.

#include <string>

namespace platform {

void Report(const std::string& message);
// A warning: the program goes on.
void Warn(const std::string& message);

}  // namespace platform
