// A buffer written whole: at the file's position or at an offset, through a
// pipe that is full for a while, after signals, and the failures as errno
// values.

#include "platform/os/write_all.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Both ends of a pipe, closed at the end.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (pipe(ends) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  // Fills the pipe to the brim through a non-blocking write end.
  void Fill() const {
    fcntl(write, F_SETFL, fcntl(write, F_GETFL) | O_NONBLOCK);
    const std::string chunk(4096, 'f');
    while (::write(write, chunk.data(), chunk.size()) > 0) {
    }
    const char one = 'f';
    while (::write(write, &one, 1) > 0) {
    }
  }
};

// Everything the pipe holds, read until the write end is closed.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(WriteAll, WritesAtTheFilesPositionOrAtAnOffset) {
  char name[] = "/tmp/armsim-write-all-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_EQ(platform::WriteAll(fd, "abcdef", 6), 0);
  ASSERT_EQ(platform::WriteAll(fd, "XY", 2, {.at = 2}), 0);
  // pwrite moves no position: the next write goes on after "abcdef".
  ASSERT_EQ(platform::WriteAll(fd, "gh", 2), 0);
  char back[16] = {};
  ASSERT_EQ(pread(fd, back, sizeof back, 0), 8);
  EXPECT_EQ(std::string(back), "abXYefgh");
  close(fd);
}

TEST(WriteAll, SaysWhyAsAnErrnoValue) {
  signal(SIGPIPE, SIG_IGN);
  {
    Pipe pipe;
    close(pipe.read);
    pipe.read = -1;
    EXPECT_EQ(platform::WriteAll(pipe.write, "x", 1), EPIPE);
  }
  EXPECT_EQ(platform::WriteAll(-1, "x", 1), EBADF);
  {
    // Full, and not to be waited on: what went out before stays, the rest
    // is refused.
    Pipe pipe;
    pipe.Fill();
    EXPECT_EQ(platform::WriteAll(pipe.write, "x", 1), EAGAIN);
  }
  // Nothing to write is written at once, even where nothing can be.
  EXPECT_EQ(platform::WriteAll(-1, "", 0), 0);
}

TEST(WriteAll, WaitsWhileANonBlockingPipeIsFullWhereAsked) {
  Pipe pipe;
  pipe.Fill();
  std::string before;
  // The reader comes later; everything written arrives, after what filled it.
  std::thread reader([&] { before = ReadAll(pipe.read); });
  const std::string bytes(300'000, 'w');
  EXPECT_EQ(platform::WriteAll(pipe.write, bytes.data(), bytes.size(), {.waitWhileFull = true}), 0);
  close(pipe.write);
  pipe.write = -1;
  reader.join();
  ASSERT_GT(before.size(), bytes.size());
  EXPECT_EQ(before.substr(before.size() - bytes.size()), bytes);
  EXPECT_EQ(before.find_first_not_of('f'), before.size() - bytes.size());
}

std::atomic<int> signalsSeen{0};
void CountSignal(int) { ++signalsSeen; }
std::atomic<int> asked{0};
bool StopAtOnce() {
  ++asked;
  return false;
}
bool GoOnTwiceThenStop() { return ++asked <= 2; }

// A write into a full blocking pipe, cut short by signals (no SA_RESTART)
// until the writer gives up: once asked, or after going on twice.
TEST(WriteAll, AfterASignalGoesOnOnlyWhileAskedTo) {
  struct sigaction action = {};
  action.sa_handler = CountSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  for (bool (*goOn)() : {StopAtOnce, GoOnTwiceThenStop}) {
    Pipe pipe;
    pipe.Fill();
    fcntl(pipe.write, F_SETFL, fcntl(pipe.write, F_GETFL) & ~O_NONBLOCK);
    asked = 0;
    std::atomic<bool> done{false};
    const pthread_t writer = pthread_self();
    std::thread nudger([&] {
      while (!done) {
        pthread_kill(writer, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const int failure = platform::WriteAll(pipe.write, "x", 1, {.goOnAfterSignal = goOn});
    done = true;
    nudger.join();
    EXPECT_EQ(failure, EINTR);
    EXPECT_EQ(asked, goOn == StopAtOnce ? 1 : 3);
  }
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GT(signalsSeen, 0);
}

}  // namespace
