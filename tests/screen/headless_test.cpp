// The headless screen's keys: standard input, one byte a code, waited for
// no longer than the wait says. Standard input is a pipe of the test's own
// here, in a child process, so that the test's own stays as it was; a wait
// that did not end when it says holds the child until it is killed.

#include "platform/screen/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

#include "platform/keys/keyqueue.h"
#include "tests/support/processes.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs `body` with standard input the reading end of a pipe whose writing
// end `body` is handed; its status as the child's.
Ending WithPipedInput(int (*body)(int writer)) {
  return RunInChild(
      [body] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0) return 100;
        close(ends[0]);
        return body(ends[1]);
      },
      5s);
}

TEST(Headless, AWaitWithAnEndEndsThenWithNoKeyAndAByteLaterIsAKey) {
  const Ending ending = WithPipedInput([](int writer) {
    platform::ClearKeys();
    const std::unique_ptr<platform::Screen> screen = platform::OpenHeadless();
    screen->Pump(platform::Wait{.forKey = true, .until = Clock::now() + 50ms});
    if (platform::KeyWaiting()) return 1;
    if (write(writer, "7", 1) != 1) return 2;
    screen->Pump(platform::Wait{.forKey = true, .until = Clock::now() + 5s});
    int64_t ms = 0;
    return platform::KeyWaiting() && platform::TakeKey(ms) == '7' ? 0 : 3;
  });
  EXPECT_EQ(Describe(ending), "exited with status 0");
}

TEST(Headless, AWaitWithNoEndTakesTheNextByteAndTheEndOfInputIsEscape) {
  const Ending ending = WithPipedInput([](int writer) {
    platform::ClearKeys();
    const std::unique_ptr<platform::Screen> screen = platform::OpenHeadless();
    if (write(writer, "\x00", 1) != 1) return 1;
    screen->Pump(platform::Wait{.forKey = true});
    int64_t ms = 0;
    if (!platform::KeyWaiting() || platform::TakeKey(ms) != 0) return 2;
    close(writer);
    screen->Pump(platform::Wait{.forKey = true});
    return platform::KeyWaiting() && platform::TakeKey(ms) == 27 ? 0 : 3;
  });
  EXPECT_EQ(Describe(ending), "exited with status 0");
}

}  // namespace
