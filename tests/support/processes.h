#pragma once
// The one way the tests start a program: a Process. It ends the program
// (SIGKILL) when it goes out of scope, however the test went, unless the
// program has ended already; and the kernel ends it too where the test
// process dies first (PR_SET_PDEATHSIG), so that nothing a test started
// outlives it. What the program writes goes to files of the Process's own,
// read at any time, so that no pipe fills up and no program that leaves a
// daemon behind (tmux) holds up the reading.

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// This process's environment without anything that chooses or reaches a
// display or sets armsim up (ARMSIM_*, DISPLAY, WAYLAND_DISPLAY, SDL_*), nor
// the entries that begin with one of `without` ("TERM=", "TMUX"), then
// `with` (NAME=VALUE each): each test says exactly what its programs run with.
std::vector<std::string> TestEnvironment(const std::vector<std::string>& with = {},
                                         const std::vector<std::string>& without = {});

struct ProcessOptions {
  std::vector<std::string> environment = TestEnvironment();
  std::string folder;  // where it runs; the current folder when empty

  enum class Input {
    kNone,    // /dev/null
    kText,    // `text`, from a file: all of it there at once, then its end
    kPipe,    // a pipe that the test writes to (Process::Write) and closes
    kClosed,  // no standard input at all, as a shell's <&-
  };
  Input input = Input::kNone;
  std::string text;

  enum class Output {
    kNone,        // /dev/null
    kKept,        // kept for Process::Output or Process::Errors
    kWithOutput,  // standard error only: into standard output's, as they come
    kClosed,      // none at all, as a shell's 2>&-
  };
  Output output = Output::kNone;
  Output errors = Output::kNone;

  // What the program gets when the test process ends first: SIGTERM for a
  // server that cleans up after itself.
  int deathSignal = SIGKILL;
};

// How a program ended.
struct Ending {
  bool inTime = false;     // it ended within the time allowed; one still running then is killed
  bool signalled = false;  // killed by a signal (a crash included) rather than exiting
  int code = -1;           // the exit status, or the number of the signal
};
std::string Describe(const Ending& ending);

class Process {
 public:
  // `argv[0]` is looked for in PATH.
  explicit Process(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  // Why it could not be started; empty where it was.
  const std::string& failure() const { return failure_; }
  // Its process id while it runs or has not been waited for; -1 where it
  // did not start.
  pid_t pid() const { return pid_; }

  // Input::kPipe: writes all of `bytes`; false where the program is gone.
  bool Write(std::string_view bytes) const;
  void CloseInput();
  // Input::kText: how many of its bytes the program took so far.
  long InputRead() const;

  // What it has written so far (Output::kKept).
  std::string Output() const;
  std::string Errors() const;

  // Waits for it to end, at most `timeout`; still running then, it is
  // killed. Once it has ended, the same Ending again.
  Ending Wait(std::chrono::steady_clock::duration timeout);
  // Its exit status, or -1 where it did not exit of itself within `timeout`.
  int WaitForStatus(std::chrono::steady_clock::duration timeout);
  // Sends `signal`, then waits as Wait does.
  Ending End(int signal, std::chrono::steady_clock::duration timeout);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  Ending ending_;
  std::string failure_;
  int input_ = -1;   // the pipe's writing end, or the input file
  int output_ = -1;  // the files that keep what it writes
  int errors_ = -1;
};

// Runs `body` in a child of this process, a fork of it, and ends the child
// with what `body` returns as its exit status: for what must not happen to
// the test process itself (a limit set, a kill). Killed after `timeout`.
Ending RunInChild(const std::function<int()>& body,
                  std::chrono::steady_clock::duration timeout = std::chrono::seconds(60));
