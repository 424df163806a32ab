// The terminal screen: the page on view drawn on the terminal of standard
// output (terminal_picture.h makes the escape sequences), keys from the
// terminal of standard input in raw mode (terminal_keys.h decodes them).
//
// It needs standard input and output to be terminals. While it runs the
// terminal is on its alternate screen with the cursor hidden, and what the
// program writes on standard error is held back when that is the terminal
// too, so that it neither scribbles over the picture nor vanishes with the
// alternate screen. Everything is given back by one routine,
// RestoreTerminal, on every way out: Escape or Ctrl+C (the program ends and
// closes the screen), SIGTERM or SIGINT (handed to the program as an
// Escape), SIGHUP, SIGPIPE, the end of input or a failed read or write (the
// terminal is gone: exit status 1 through LoseDisplay), a fatal signal (then
// the signal takes its course), and exit.
//
// Signal handlers only set a flag and wake the wait; the screen acts on the
// flags between reads and writes. It waits on the terminal with poll, never
// spinning. It cannot show more than the terminal can: pictures are drawn in
// whole cells, and sixel images at the size that the terminal reports in
// pixels, or for cells of 8 x 16 pixels where it reports none.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "platform/screen/keyqueue.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_keys.h"
#include "platform/screen/terminal/terminal_picture.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long kbhit may wait for a key: short enough that no one notices, long
// enough that the polling program sleeps nearly all the time.
constexpr int kIdleWaitMs = 20;

// Alternate screen on, cursor hidden.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l";
// Around each frame: the terminals that know it show the frame at once,
// not half drawn; the others ignore it.
constexpr const char* kBeginFrame = "\x1b[?2026h";
constexpr const char* kEndFrame = "\x1b[?2026l";
// CAN ends any sequence a frame cut short left open; then the end of a
// frame, colours reset, cursor shown, the main screen back.
constexpr const char* kLeave = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";

// Signals that end the session, each handled in its own way.
constexpr int kEndSignals[] = {SIGTERM, SIGINT};  // leave as through Escape
constexpr int kLostSignals[] = {SIGHUP, SIGPIPE};  // the terminal is gone
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// ---------------------------------------------------------------------------
// What the signal handlers and the restore routine use: plain data with
// static storage, set up before the terminal is changed.

volatile sig_atomic_t endAsked = 0;  // SIGTERM or SIGINT came
volatile sig_atomic_t lostBy = 0;    // the signal that said the terminal is gone
volatile sig_atomic_t resized = 0;   // SIGWINCH came
int wakeFd = -1;                     // written to wake the wait for keys

struct Restore {
  bool active = false;  // the terminal is changed and not yet given back
  termios settings = {};
  char leave[128] = {};  // what gives the terminal back its screen
  size_t leaveLength = 0;
  int heldErrors = -1;  // where standard error goes meanwhile; -1: not held
  int errors = -1;      // standard error as it was
};
Restore restore;

struct sigaction previous[NSIG];

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

// Gives the terminal back as it was and lets out what standard error held.
// Async-signal-safe, and does something only the first time.
void RestoreTerminal() {
  if (!restore.active) return;
  restore.active = false;
  const int savedErrno = errno;
  WriteAll(STDOUT_FILENO, restore.leave, restore.leaveLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &restore.settings);
  if (restore.heldErrors >= 0) {
    dup2(restore.errors, STDERR_FILENO);
    close(restore.errors);
    char buffer[512];
    ssize_t got = 0;
    lseek(restore.heldErrors, 0, SEEK_SET);
    while ((got = read(restore.heldErrors, buffer, sizeof buffer)) > 0) {
      WriteAll(STDERR_FILENO, buffer, static_cast<size_t>(got));
    }
    close(restore.heldErrors);
    restore.heldErrors = -1;
  }
  errno = savedErrno;
}

void Wake() {
  const int savedErrno = errno;
  if (wakeFd >= 0) {
    const char byte = 0;
    (void)!write(wakeFd, &byte, 1);
  }
  errno = savedErrno;
}

void OnEnd(int) {
  endAsked = 1;
  Wake();
}

void OnLost(int signal) {
  lostBy = signal;
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

// The terminal first, then the signal as it would have gone: the handler
// before ours (a sanitizer's report) or the default action.
void OnFatal(int signal) {
  RestoreTerminal();
  sigaction(signal, &previous[signal], nullptr);
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends a blocked write, so that it is seen.
  action.sa_flags = 0;
  sigaction(signal, &action, &previous[signal]);
}

template <size_t N>
void HandleAll(const int (&signals)[N], void (*handler)(int)) {
  for (const int signal : signals) Handle(signal, handler);
}

template <size_t N>
void PutBackAll(const int (&signals)[N]) {
  for (const int signal : signals) sigaction(signal, &previous[signal], nullptr);
}

// The signals that the screen handles, held back from the threads that
// libchafa starts while drawing: each thread takes the mask of the one that
// starts it, and a signal then always reaches this thread, where it ends a
// blocked write.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndSignals) sigaddset(&held, signal);
    for (const int signal : kLostSignals) sigaddset(&held, signal);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGQUIT);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

void RestoreAtExit() { RestoreTerminal(); }

TerminalSize SizeOfTerminal() {
  TerminalSize size;
  winsize window = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    size.widthPixels = window.ws_xpixel;
    size.heightPixels = window.ws_ypixel;
  }
  return size;
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

class Terminal final : public Screen {
 public:
  explicit Terminal(TerminalMode mode) : picture_(mode, environ) {}

  ~Terminal() override {
    RestoreTerminal();
    HandleNoMore();
  }

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Raw mode, the alternate screen, the handlers; false, with the reason,
  // where the terminal cannot be had.
  bool Enter(std::string& error) {
    if (tcgetattr(STDIN_FILENO, &restore.settings) != 0) {
      error = Reason("cannot use the terminal (no terminal settings)");
      return false;
    }
    const std::string leave = picture_.Erase() + kLeave;
    std::memcpy(restore.leave, leave.data(), leave.size());
    restore.leaveLength = leave.size();
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
      error = Reason("cannot use the terminal (no pipe)");
      return false;
    }
    wakeRead_ = wake[0];
    wakeFd = wake[1];
    endAsked = 0;
    lostBy = 0;
    resized = 0;
    HandleAll(kEndSignals, OnEnd);
    HandleAll(kLostSignals, OnLost);
    HandleAll(kFatalSignals, OnFatal);
    Handle(SIGWINCH, OnResize);
    static const bool atExit = std::atexit(RestoreAtExit) == 0;
    (void)atExit;

    termios raw = restore.settings;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    HoldErrors();
    restore.active = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      error = Reason("cannot use the terminal (no raw mode)");
      RestoreTerminal();
      HandleNoMore();
      return false;
    }
    Write(kEnter);
    Refit();
    return true;
  }

  void Show(const Page& page, const Palette& palette, const Changes& changed, int) override {
    CheckLost();
    // Resized: fitted anew, and this page drawn whole.
    if (resized != 0) {
      resized = 0;
      picture_.Fit(SizeOfTerminal());
    }
    out_ = kBeginFrame;
    {
      const SignalsHeld held;
      picture_.Draw(page, palette, changed, out_);
    }
    if (out_.size() == std::strlen(kBeginFrame)) return;
    out_ += kEndFrame;
    Write(out_);
  }

  // For now a wait for anything ends after kIdleWaitMs at most.
  void Pump(const Wait& how) override {
    const bool wait = how.forKey;
    for (;;) {
      CheckSignals();
      if (endAsked) {
        EndKeys();
        return;
      }
      int timeout = wait ? -1 : kIdleWaitMs;
      if (keys_.Waiting()) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_).count();
        timeout = static_cast<int>(std::max<long>(TerminalKeys::kEscapeWaitMs - waited, 0));
      }
      pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      const int count = poll(ready, 2, timeout);
      if (count < 0 && errno != EINTR) Lose(Reason("cannot wait for the terminal"));
      if (count > 0 && ready[1].revents != 0) DrainWake();
      if (count > 0 && ready[0].revents != 0) Read();
      if (keys_.Waiting() && Clock::now() - lastByte_ >= std::chrono::milliseconds(TerminalKeys::kEscapeWaitMs)) {
        keys_.Expire(codes_);
      }
      if (!codes_.empty()) {
        for (const char code : codes_) PushKey(static_cast<uint8_t>(code));
        codes_.clear();
        return;
      }
      if (!wait && count == 0 && !keys_.Waiting()) return;
    }
  }

 private:
  void HandleNoMore() {
    PutBackAll(kEndSignals);
    PutBackAll(kLostSignals);
    PutBackAll(kFatalSignals);
    sigaction(SIGWINCH, &previous[SIGWINCH], nullptr);
    wakeFd = -1;
    if (wakeRead_ >= 0) close(wakeRead_);
    wakeRead_ = -1;
  }

  // Standard error into a file of its own while it is the terminal too; the
  // restore routine lets it out.
  void HoldErrors() {
    if (isatty(STDERR_FILENO) == 0) return;
    const int held = memfd_create("armsim-errors", MFD_CLOEXEC);
    if (held < 0) return;
    const int errors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (errors < 0 || dup2(held, STDERR_FILENO) < 0) {
      close(held);
      if (errors >= 0) close(errors);
      return;
    }
    restore.errors = errors;
    restore.heldErrors = held;
  }

  // Acts on what the signal handlers noted.
  void CheckSignals() {
    CheckLost();
    if (resized != 0) {
      resized = 0;
      Refit();
    }
  }

  // Fits the picture to the terminal's size and draws it again.
  void Refit() {
    out_ = kBeginFrame;
    {
      const SignalsHeld held;
      picture_.Fit(SizeOfTerminal());
      picture_.Redraw(out_);
    }
    out_ += kEndFrame;
    Write(out_);
  }

  void Read() {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      keys_.Feed(std::string_view(buffer, static_cast<size_t>(got)), codes_);
      lastByte_ = Clock::now();
    } else if (got == 0) {
      Lose("the terminal closed");
    } else if (errno != EINTR && errno != EAGAIN) {
      Lose(Reason("cannot read the terminal"));
    }
  }

  void DrainWake() {
    char buffer[64];
    while (read(wakeRead_, buffer, sizeof buffer) > 0) {
    }
  }

  // Writes everything, or ends the process where the terminal is gone.
  void Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
      if (written > 0) {
        done += static_cast<size_t>(written);
      } else if (written < 0 && errno == EINTR) {
        CheckLost();
        // Asked to end: the rest of the frame is not worth waiting for.
        if (endAsked) return;
      } else if (written < 0 && errno == EAGAIN) {
        pollfd writable = {STDOUT_FILENO, POLLOUT, 0};
        poll(&writable, 1, -1);
      } else {
        Lose(Reason("cannot write to the terminal"));
      }
    }
  }

  void CheckLost() {
    if (lostBy != 0) Lose(lostBy == SIGHUP ? "the terminal hung up" : "the terminal's output was closed (SIGPIPE)");
  }

  [[noreturn]] void Lose(const std::string& reason) {
    RestoreTerminal();
    LoseDisplay(reason);
  }

  TerminalPicture picture_;
  TerminalKeys keys_;
  std::string codes_;               // decoded, not yet in the key queue
  std::string out_;                 // the frame being written
  Clock::time_point lastByte_ = {};  // when the last key bytes came
  int wakeRead_ = -1;
};

}  // namespace

std::unique_ptr<Screen> OpenTerminal(TerminalMode mode, std::string& error) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    error = std::string("cannot draw on the terminal: standard ") +
            (isatty(STDIN_FILENO) == 0 ? "input" : "output") + " is not a terminal";
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>(mode);
  if (!terminal->Enter(error)) return nullptr;
  return terminal;
}

}  // namespace platform
