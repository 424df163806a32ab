#include "platform/report/report.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kProgram = "armsim: ";

void WriteLine(const std::string& line) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // Standard error closed or full: there is nowhere else to say it.
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace

void Report(const std::string& message) { WriteLine(kProgram + message + "\n"); }

void Warn(const std::string& message) { Report("warning: " + message); }

}  // namespace platform
