#include "platform/screen/screen.h"

#include <cstdio>
#include <unistd.h>

#include "platform/report/report.h"

namespace platform {

namespace {

constexpr int kLostDisplayStatus = 1;

void (*lostDisplayHook)() = nullptr;

}  // namespace

void SetLostDisplayHook(void (*hook)()) { lostDisplayHook = hook; }

void LoseDisplay(const std::string& reason) {
  Report("lost the display (" + reason + ")");
  if (lostDisplayHook != nullptr) lostDisplayHook();
  std::fflush(stdout);
  // _exit, not exit: exit would run the destructors, and the screen's would
  // wait for a display that never answers.
  _exit(kLostDisplayStatus);
}

}  // namespace platform
