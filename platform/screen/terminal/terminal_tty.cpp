#include "platform/screen/terminal/terminal_tty.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "platform/os/write_all.h"
#include "platform/screen/screen.h"

namespace platform {

namespace {

// Alternate screen on, cursor hidden.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l";
// CAN ends any sequence that a frame cut short left open; then the end of a
// frame (see terminal.cpp).
constexpr char kEndCutFrame[] = "\x18\x1b[H\x1b[?2026l";
// Colours reset, the cursor at the top-left and shown, the main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[H\x1b[?25h\x1b[?1049l";

// Signals that end the session, each handled in its own way.
constexpr int kEndSignals[] = {SIGTERM, SIGINT};  // leave as through Escape
constexpr int kLostSignals[] = {SIGHUP, SIGPIPE};  // the terminal is gone
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// ---------------------------------------------------------------------------
// What the signal handlers and the restore routine use: plain data with
// static storage, set up before the terminal is changed.

volatile sig_atomic_t endAsked = 0;      // SIGTERM or SIGINT came
volatile sig_atomic_t lostBy = 0;        // the signal that said the terminal is gone
volatile sig_atomic_t resized = 0;       // SIGWINCH came
volatile sig_atomic_t suspendAsked = 0;  // SIGTSTP came, or Ctrl+Z was typed
volatile sig_atomic_t continued = 0;     // SIGCONT came
int wakeFd = -1;                         // written to wake the wait for keys

struct Restore {
  bool active = false;  // the terminal is changed and not yet given back
  termios settings = {};
  std::string_view erase;  // what removes the pictures, in static storage
  volatile sig_atomic_t frameOpen = 0;  // a frame is being written
  int heldErrors = -1;  // where standard error goes meanwhile; -1: not held
  int errors = -1;      // standard error as it was
};
Restore restore;

struct sigaction previous[NSIG];

// After a signal in the middle of a frame: not where the terminal is gone
// or the end was asked for (the rest of the frame is not worth waiting for).
bool GoOnWriting() { return lostBy == 0 && endAsked == 0; }

// Gives the terminal back as it was and lets out what standard error held.
// Async-signal-safe, and does something only the first time after the
// terminal was taken.
void RestoreTerminal() {
  if (!restore.active) return;
  restore.active = false;
  const int savedErrno = errno;
  if (restore.frameOpen != 0) WriteAll(STDOUT_FILENO, kEndCutFrame, sizeof kEndCutFrame - 1);
  restore.frameOpen = 0;
  WriteAll(STDOUT_FILENO, restore.erase.data(), restore.erase.size());
  WriteAll(STDOUT_FILENO, kLeave, sizeof kLeave - 1);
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

// A handler that notes its signal in `flag` and wakes the wait.
template <volatile sig_atomic_t& flag>
void Note(int signal) {
  flag = signal;
  Wake();
}

// The terminal first, then the signal as it would have gone: the handler
// before ours (a sanitizer's report) or the default action.
void OnFatal(int signal) {
  RestoreTerminal();
  sigaction(signal, &previous[signal], nullptr);
  raise(signal);
}

// Our handler for `signal`; the one before it is kept in `previous` where
// `keepPrevious`.
void Handle(int signal, void (*handler)(int), bool keepPrevious = true) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends a blocked write, so that it is seen.
  action.sa_flags = 0;
  sigaction(signal, &action, keepPrevious ? &previous[signal] : nullptr);
}

template <size_t N>
void HandleAll(const int (&signals)[N], void (*handler)(int)) {
  for (const int signal : signals) Handle(signal, handler);
}

template <size_t N>
void PutBackAll(const int (&signals)[N]) {
  for (const int signal : signals) sigaction(signal, &previous[signal], nullptr);
}

void RestoreAtExit() { RestoreTerminal(); }

// The terminal's settings in raw mode: every byte as typed, none echoed,
// no signals from the keyboard (Ctrl+C and Ctrl+Z are read as bytes).
termios RawSettings(const termios& settings) {
  termios raw = settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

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

Tty::~Tty() {
  RestoreTerminal();
  HandleNoMore();
}

bool Tty::Take(std::string_view erase, std::string& error) {
  if (tcgetattr(STDIN_FILENO, &restore.settings) != 0) {
    error = Reason("cannot use the terminal (no terminal settings)");
    return false;
  }
  restore.erase = erase;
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
  suspendAsked = 0;
  continued = 0;
  HandleAll(kEndSignals, Note<endAsked>);
  HandleAll(kLostSignals, Note<lostBy>);
  HandleAll(kFatalSignals, OnFatal);
  Handle(SIGWINCH, Note<resized>);
  Handle(SIGTSTP, Note<suspendAsked>);
  // Where stopping is turned off (SIGTSTP ignored, as without job
  // control), Ctrl+Z does nothing either.
  suspendable_ = previous[SIGTSTP].sa_handler != SIG_IGN;
  if (!suspendable_) sigaction(SIGTSTP, &previous[SIGTSTP], nullptr);
  Handle(SIGCONT, Note<continued>);
  static const bool atExit = std::atexit(RestoreAtExit) == 0;
  (void)atExit;
  if (!Raw(error)) {
    RestoreTerminal();
    HandleNoMore();
    return false;
  }
  return true;
}

void Tty::HandleNoMore() {
  PutBackAll(kEndSignals);
  PutBackAll(kLostSignals);
  PutBackAll(kFatalSignals);
  for (const int signal : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(signal, &previous[signal], nullptr);
  wakeFd = -1;
  if (wakeRead_ >= 0) close(wakeRead_);
  wakeRead_ = -1;
}

// Raw mode and the alternate screen, as the settings in `restore` are
// now; false, with the reason, where raw mode cannot be had.
bool Tty::Raw(std::string& error) {
  const termios raw = RawSettings(restore.settings);
  HoldErrors();
  restore.active = true;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    error = Reason("cannot use the terminal (no raw mode)");
    return false;
  }
  Write(kEnter);
  return true;
}

// Standard error into a file of its own while it is the terminal too; the
// restore routine lets it out.
void Tty::HoldErrors() {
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

bool Tty::Check() {
  CheckLost();
  if (suspendAsked != 0) Suspend();
  if (continued != 0) {
    // Stopped and continued by someone else (SIGSTOP): whoever had the
    // terminal meanwhile may have changed it.
    continued = 0;
    const termios raw = RawSettings(restore.settings);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) Lose(Reason("cannot take the terminal again"));
    Write(kEnter);
    resized = 1;
  }
  const bool refit = resized != 0;
  resized = 0;
  return refit;
}

bool Tty::EndAsked() const { return endAsked != 0; }

void Tty::AskSuspend() {
  if (suspendable_) suspendAsked = 1;
}

// Gives the terminal back as on leaving and stops, as Ctrl+Z stops a
// program that reads the terminal as lines: the whole process group, so
// that a script that started armsim stops with it. Once continued, takes
// the terminal again as the shell left it; the picture is then drawn whole.
void Tty::Suspend() {
  suspendAsked = 0;
  RestoreTerminal();
  Handle(SIGTSTP, SIG_DFL, false);
  kill(0, SIGTSTP);
  // Stopped here until SIGCONT.
  Handle(SIGTSTP, Note<suspendAsked>, false);
  continued = 0;
  suspendAsked = 0;
  if (tcgetattr(STDIN_FILENO, &restore.settings) != 0) Lose(Reason("cannot take the terminal again"));
  std::string error;
  if (!Raw(error)) Lose(error);
  resized = 1;
}

Tty::Stirred Tty::Wait(int timeoutMs) {
  pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  const int count = poll(ready, 2, timeoutMs);
  if (count < 0 && errno != EINTR) Lose(Reason("cannot wait for the terminal"));
  if (count > 0 && ready[1].revents != 0) {
    char buffer[64];
    while (read(wakeRead_, buffer, sizeof buffer) > 0) {
    }
  }
  return {.input = count > 0 && ready[0].revents != 0, .anything = count != 0};
}

size_t Tty::Read(char* buffer, size_t size) {
  const ssize_t got = read(STDIN_FILENO, buffer, size);
  if (got > 0) return static_cast<size_t>(got);
  if (got == 0) Lose("the terminal closed");
  if (errno != EINTR && errno != EAGAIN) Lose(Reason("cannot read the terminal"));
  return 0;
}

bool Tty::Write(std::string_view bytes) {
  const int failure =
      WriteAll(STDOUT_FILENO, bytes.data(), bytes.size(), {.waitWhileFull = true, .goOnAfterSignal = GoOnWriting});
  if (failure == EINTR) {
    CheckLost();
    return false;
  }
  if (failure != 0) {
    errno = failure;
    Lose(Reason("cannot write to the terminal"));
  }
  return true;
}

void Tty::WriteFrame(std::string_view bytes) {
  restore.frameOpen = 1;
  if (Write(bytes)) restore.frameOpen = 0;
}

void Tty::CheckLost() {
  if (lostBy != 0) Lose(lostBy == SIGHUP ? "the terminal hung up" : "the terminal's output was closed (SIGPIPE)");
}

void Tty::Lose(const std::string& reason) {
  RestoreTerminal();
  LoseDisplay(reason);
}

}  // namespace platform
