/*
 * Starts programs as child processes for tests, with chosen standard streams, environment and
 * folder, and tells how they ended. The Process constructor prepares everything, forks, and waits
 * on a pipe until exec has succeeded or failed. Kept output goes to nameless temporary files,
 * which can be read back while the program runs or after it. Wait, End and the destructor share
 * one polling wait that kills at its deadline, and reaped_ keeps a collected process from being
 * waited for or signalled again. RunInChild uses the same wait for a function run in a fork,
 * without exec.
 */
#include "tests/support/processes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Builds the null-terminated array that exec takes. The pointers lead into the strings' own
// buffers, so `texts` must outlive the array and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A file of no name in the temporary folder, open to read and write: gone
// once the last descriptor of it closes.
int AnonymousFile() {
  char path[] = "/tmp/armsim-test-process-XXXXXX";
  // mkostemp writes the chosen name into `path`, which is why it is a writable array.
  const int fd = mkostemp(path, O_CLOEXEC);
  if (fd >= 0) unlink(path);
  return fd;
}

// Reads with pread at an offset of its own, because moving the shared one would change where the
// running program writes next. A negative fd gives an empty text.
std::string WholeFile(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

void Close(int& fd) {
  if (fd >= 0) close(fd);
  // Marks it closed, so that the destructor does nothing for an input CloseInput has closed
  // already.
  fd = -1;
}

// In the child, between fork and exec or _exit: only calls that are safe
// there. Standard stream `target` becomes `fd`, or is closed where fd < 0.
void Become(int fd, int target) {
  if (fd < 0) {
    close(target);
  } else if (fd != target) {
    // The copy dup2 makes lacks the close-on-exec flag, so it survives exec while the original
    // closes. With both numbers equal dup2 would do nothing and leave the flag set, hence the
    // other branch.
    dup2(fd, target);
  } else {
    // Already in its place, and to stay open across exec.
    fcntl(fd, F_SETFD, 0);
  }
}

// Waits for `pid` until `deadline`, kills it then; the wait status, and
// whether it ended in time.
int Reap(pid_t pid, Clock::time_point deadline, bool& inTime) {
  int status = 0;
  inTime = true;
  for (;;) {
    // With WNOHANG this gives 0 while the child still runs.
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) return status;
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise stay behind as a zombie.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      inTime = false;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Ending EndingOf(int status, bool inTime) {
  Ending ending;
  ending.inTime = inTime;
  ending.signalled = WIFSIGNALED(status);
  // One field holds either number, and `signalled` says which: exit status 3 gives 3, death by
  // SIGKILL gives 9.
  ending.code = ending.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return ending;
}

}  // namespace

std::vector<std::string> TestEnvironment(const std::vector<std::string>& with,
                                         const std::vector<std::string>& without) {
  // These are prefixes: "SDL_" drops a whole family, while "DISPLAY=" drops that one variable and
  // doesn't match WAYLAND_DISPLAY.
  static const char* const kScreens[] = {"ARMSIM_", "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_"};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    bool keep = true;
    for (const char* prefix : kScreens) keep = keep && !text.starts_with(prefix);
    for (const std::string& prefix : without) keep = keep && !text.starts_with(prefix);
    if (keep) environment.emplace_back(text);
  }
  // Added after the filter, so a test can put back an ARMSIM_ variable of its own.
  environment.insert(environment.end(), with.begin(), with.end());
  return environment;
}

std::string Describe(const Ending& ending) {
  // Asked first, because a process killed at the deadline usually counts as signalled too.
  if (!ending.inTime) return "still running when the time was up";
  if (ending.signalled) return "killed by signal " + std::to_string(ending.code);
  return "exited with status " + std::to_string(ending.code);
}

Process::Process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  using Input = ProcessOptions::Input;
  using Output = ProcessOptions::Output;
  // Everything the child needs is made before the fork.
  std::vector<std::string> environment = options.environment;
  // Copies, since exec wants pointers to non-const characters.
  std::vector<std::string> arguments = argv;
  const std::vector<char*> envp = Pointers(environment);
  const std::vector<char*> args = Pointers(arguments);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  int childInput = null;
  if (options.input == Input::kText) {
    input_ = AnonymousFile();
    if (input_ < 0 || write(input_, options.text.data(), options.text.size()) !=
                          static_cast<ssize_t>(options.text.size())) {
      failure_ = "cannot write the standard input of " + argv[0];
    }
    // Writing left the offset at the end, where the program would find nothing to read.
    lseek(input_, 0, SEEK_SET);
    childInput = input_;
  } else if (options.input == Input::kPipe) {
    int ends[2];
    // Close-on-exec keeps the write end out of the program; holding it, the program would never
    // see its own input end.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      failure_ = "no pipe for " + argv[0];
    } else {
      input_ = ends[1];
      childInput = ends[0];
    }
  } else if (options.input == Input::kClosed) {
    childInput = -1;
  }
  const auto outputFile = [&](Output kind, int& kept) {
    if (kind == Output::kClosed) return -1;
    if (kind != Output::kKept) return null;
    kept = AnonymousFile();
    if (kept < 0) failure_ = "no file for what " + argv[0] + " writes";
    return kept;
  };
  const int childOutput = outputFile(options.output, output_);
  // Sharing one descriptor means sharing one offset, so both streams land in one file in the order
  // written.
  const int childErrors = options.errors == Output::kWithOutput ? childOutput : outputFile(options.errors, errors_);
  // The child says on this pipe why exec failed; it closes unwritten on
  // an exec that succeeds.
  int report[2] = {-1, -1};
  if (null < 0 || pipe2(report, O_CLOEXEC) != 0) failure_ = "cannot start " + argv[0];
  // Taken before the fork, so the child can tell if its parent died before the death signal was
  // arranged.
  const pid_t parent = getpid();

  if (failure_.empty()) {
    pid_ = fork();
    if (pid_ == 0) {
      int error = 0;
      if (prctl(PR_SET_PDEATHSIG, options.deathSignal) != 0 || getppid() != parent) _exit(127);
      Become(childInput, STDIN_FILENO);
      Become(childOutput, STDOUT_FILENO);
      Become(childErrors, STDERR_FILENO);
      if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
        error = errno;
      } else {
        // Runs after chdir, so a relative program path containing a slash is resolved from
        // options.folder.
        execvpe(args[0], args.data(), envp.data());
        error = errno;
      }
      [[maybe_unused]] const ssize_t said = write(report[1], &error, sizeof error);
      // _exit skips the exit handlers and stdio buffers copied from the test process.
      _exit(127);
    }
    if (pid_ < 0) failure_ = "cannot fork for " + argv[0] + ": " + std::strerror(errno);
  }
  // Must come before the read below, which can't reach the end of the pipe while this process
  // holds a write end.
  if (report[1] >= 0) close(report[1]);
  if (pid_ > 0) {
    int error = 0;
    ssize_t got = 0;
    // Blocks until exec closes the pipe, giving 0 bytes, or the child sends its errno.
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got == sizeof error) {
      failure_ = "cannot start " + argv[0] + ": " + std::strerror(error);
      // Collects the child that failed to exec; the pid of -1 then turns later waits and signals
      // into no-ops.
      Wait(std::chrono::seconds(5));
      pid_ = -1;
    }
  }
  if (report[0] >= 0) close(report[0]);
  // Only the program should hold the read end. For kText childInput is input_ itself, which
  // InputRead still needs.
  if (options.input == Input::kPipe && childInput >= 0) close(childInput);
  if (null >= 0) close(null);
}

Process::~Process() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(5));
  }
  Close(input_);
  Close(output_);
  Close(errors_);
}

// A pipe may take only part of the bytes, so this goes on with the rest until all are written or a
// write fails.
bool Process::Write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t wrote = write(input_, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
  return true;
}

void Process::CloseInput() { Close(input_); }

// For text input, counts the bytes taken from the file so far, including those the program has
// only buffered. A pipe has no offset, so lseek gives -1.
long Process::InputRead() const {
  // The program shares the file's offset with this process.
  return input_ >= 0 ? static_cast<long>(lseek(input_, 0, SEEK_CUR)) : -1;
}

std::string Process::Output() const { return WholeFile(output_); }
std::string Process::Errors() const { return WholeFile(errors_); }

// Kills the program if the timeout passes. Later calls return the same ending without waiting.
Ending Process::Wait(std::chrono::steady_clock::duration timeout) {
  if (pid_ <= 0 || reaped_) return ending_;
  bool inTime = false;
  const int status = Reap(pid_, Clock::now() + timeout, inTime);
  ending_ = EndingOf(status, inTime);
  reaped_ = true;
  return ending_;
}

int Process::WaitForStatus(std::chrono::steady_clock::duration timeout) {
  const Ending ending = Wait(timeout);
  // Exit statuses run from 0 to 255, so -1 can't be mistaken for one.
  return ending.inTime && !ending.signalled ? ending.code : -1;
}

Ending Process::End(int signal, std::chrono::steady_clock::duration timeout) {
  // A collected pid may already belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
  return Wait(timeout);
}

// The body works on a copy of this process's memory, so only its exit status comes back, cut to
// the low 8 bits: 256 arrives as 0.
Ending RunInChild(const std::function<int()>& body, std::chrono::steady_clock::duration timeout) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    _exit(body());
  }
  bool inTime = false;
  const int status = Reap(child, Clock::now() + timeout, inTime);
  return EndingOf(status, inTime);
}
