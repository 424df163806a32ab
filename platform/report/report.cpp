#include "platform/report/report.h"

#include <unistd.h>

#include "platform/os/write_all.h"

namespace platform {

namespace {

constexpr const char* kProgram = "armsim: ";

// Standard error closed or full: there is nowhere else to say it.
void WriteLine(const std::string& line) { WriteAll(STDERR_FILENO, line.data(), line.size()); }

}  // namespace

void Report(const std::string& message) { WriteLine(kProgram + message + "\n"); }

void Warn(const std::string& message) { Report("warning: " + message); }

}  // namespace platform
