#pragma once
// The program's one-line messages on standard error, all written here:
// "armsim: " and the message, as one write, so that lines from a session
// never interleave with each other.
//
// One rule chooses between the two: a fault that makes the run fail (it
// ends now, or goes on to end with a failing status) is reported; anything
// else that the user should hear of, after which the program goes on as
// asked but for that one thing and ends as it would have, is a warning.

#include <string>

namespace platform {

// A fault: the run ends, now or with a failing status.
void Report(const std::string& message);
// A warning: the program goes on, and its exit status does not change.
void Warn(const std::string& message);

}  // namespace platform
