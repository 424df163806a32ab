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
// the signal takes its course), and exit. Suspending gives it back the same
// way: SIGTSTP or Ctrl+Z, then the process stops; SIGCONT takes the terminal
// again, refits the picture and draws it whole.
//
// Signal handlers only set a flag and wake the wait; the screen acts on the
// flags between reads and writes. It waits on the terminal with poll, never
// spinning and with no timer: a wait for anything ends when something comes
// (a key, a resize, a signal), and only the rest of an escape sequence is
// waited for with a time-out. It cannot show more than the terminal can:
// pictures are drawn in whole cells, and sixel images at the size that the
// terminal reports in pixels, or for cells of 8 x 16 pixels where it reports
// none, within the largest image the terminal says it draws.
//
// Where the terminal's description does not settle how to draw (no image
// protocol named), or sixel is to be drawn, the terminal is asked once at the
// start: its largest sixel image, then its primary device attributes, which
// every terminal answers, and in the order asked. Its answers come in with
// the keys and are never keys (terminal_keys.h).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keys/keyqueue.h"
#include "platform/os/deadline.h"
#include "platform/os/write_all.h"
#include "platform/report/report.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_keys.h"
#include "platform/screen/terminal/terminal_picture.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Alternate screen on, cursor hidden.
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l";
// Around each frame: the terminals that know it show the frame at once,
// not half drawn; the others ignore it. At its end the cursor, hidden, goes
// to the top-left (ESC [ H) and waits there: where the terminal is resized,
// xterm keeps the cursor's row in view on the main screen as well, and
// would scroll away the lines above it.
constexpr const char* kBeginFrame = "\x1b[?2026h";
constexpr const char* kEndFrame = "\x1b[H\x1b[?2026l";
// CAN ends any sequence that a frame cut short left open; then the frame.
constexpr char kEndCutFrame[] = "\x18\x1b[H\x1b[?2026l";
// Colours reset, the cursor at the top-left and shown, the main screen back.
constexpr char kLeave[] = "\x1b[0m\x1b[H\x1b[?25h\x1b[?1049l";

// The questions: the largest sixel image, then the primary device
// attributes; and how long the answers are waited for.
constexpr const char* kAsk = "\x1b[?2;1;0S\x1b[c";
constexpr auto kAnswerWait = std::chrono::milliseconds(250);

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
    for (const int signal : {SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT}) sigaddset(&held, signal);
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

// The terminal's settings in raw mode: every byte as typed, none echoed,
// no signals from the keyboard (Ctrl+C and Ctrl+Z are read as bytes).
termios Raw(const termios& settings) {
  termios raw = settings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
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

  // Raw mode, the alternate screen, the handlers, what the terminal says of
  // itself; false, with the reason, where the terminal cannot be had.
  bool Enter(std::string& error) {
    if (tcgetattr(STDIN_FILENO, &restore.settings) != 0) {
      error = Reason("cannot use the terminal (no terminal settings)");
      return false;
    }
    restore.erase = picture_.Erase();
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

    if (!Take(error)) {
      RestoreTerminal();
      HandleNoMore();
      return false;
    }
    Ask();
    Refit();
    return true;
  }

  void Show(const Page& page, const Palette& palette, const Changes& changed, int) override {
    CheckSignals();
    out_ = kBeginFrame;
    {
      const SignalsHeld held;
      picture_.Draw(page, palette, changed, out_);
    }
    if (out_.size() == std::strlen(kBeginFrame)) return;
    out_ += kEndFrame;
    WriteFrame(out_);
  }

  void Pump(const Wait& how) override {
    for (;;) {
      CheckSignals();
      if (endAsked) {
        EndKeys();
        return;
      }
      int timeout = MillisecondsUntil(how.until);
      if (keys_.Waiting()) {
        const int left = MillisecondsUntil(lastByte_ + std::chrono::milliseconds(TerminalKeys::kEscapeWaitMs));
        timeout = timeout < 0 ? left : std::min(timeout, left);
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
      // Something came (a byte, a signal), though no key: the caller looks
      // again. Only the rest of a sequence is worth waiting for.
      if (!how.forKey && count != 0 && !keys_.Waiting()) {
        CheckSignals();
        return;
      }
      if (Clock::now() >= how.until) return;
    }
  }

  void SetCaption(const std::string& text) override {
    out_ = kBeginFrame;
    picture_.SetCaption(text, out_);
    if (out_.size() == std::strlen(kBeginFrame)) return;
    out_ += kEndFrame;
    WriteFrame(out_);
  }

  bool WriteFailed() const override { return picture_.failed(); }

 private:
  void HandleNoMore() {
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
  bool Take(std::string& error) {
    const termios raw = Raw(restore.settings);
    HoldErrors();
    restore.active = true;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
      error = Reason("cannot use the terminal (no raw mode)");
      return false;
    }
    Write(kEnter);
    return true;
  }

  // Asks the terminal what it is, where the picture wants to know, and
  // waits a little for its answers; keys typed meanwhile stay keys.
  void Ask() {
    if (!picture_.WantsAnswers()) return;
    Write(kAsk);
    const auto until = Clock::now() + kAnswerWait;
    while (!keys_.answers().attributes) {
      const int timeout = MillisecondsUntil(until);
      if (timeout == 0) break;
      pollfd ready = {STDIN_FILENO, POLLIN, 0};
      const int count = poll(&ready, 1, timeout);
      if (count < 0 && errno != EINTR) Lose(Reason("cannot wait for the terminal"));
      if (count > 0) Read();
    }
    picture_.TakeAnswers(keys_.answers());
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
    if (suspendAsked != 0) Suspend();
    if (continued != 0) {
      // Stopped and continued by someone else (SIGSTOP): whoever had the
      // terminal meanwhile may have changed it.
      continued = 0;
      const termios raw = Raw(restore.settings);
      if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) Lose(Reason("cannot take the terminal again"));
      Write(kEnter);
      resized = 1;
    }
    if (resized != 0) {
      resized = 0;
      Refit();
    }
  }

  // Gives the terminal back as on leaving and stops, as Ctrl+Z stops a
  // program that reads the terminal as lines: the whole process group, so
  // that a script that started armsim stops with it. Once continued, takes
  // the terminal again as the shell left it, and draws the picture whole.
  void Suspend() {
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
    if (!Take(error)) Lose(error);
    resized = 1;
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
    WriteFrame(out_);
  }

  void Read() {
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      keys_.Feed(std::string_view(buffer, static_cast<size_t>(got)), codes_);
      lastByte_ = Clock::now();
      if (keys_.TakeSuspend() && suspendable_) suspendAsked = 1;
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

  // A frame: should it be cut short, leaving ends it.
  void WriteFrame(const std::string& bytes) {
    restore.frameOpen = 1;
    if (Write(bytes)) restore.frameOpen = 0;
  }

  // Writes everything, or ends the process where the terminal is gone;
  // false where asked to end before all was written.
  bool Write(std::string_view bytes) {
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
  bool suspendable_ = true;  // SIGTSTP was not ignored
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
