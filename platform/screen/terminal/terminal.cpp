// The terminal screen: the page on view drawn on the terminal of standard
// output (terminal_picture.h makes the escape sequences), keys from the
// terminal of standard input in raw mode (terminal_keys.h decodes them). The
// terminal itself, its raw mode, its signals and everything given back on
// every way out, is held by terminal_tty.h; what it can show is worked out
// by terminal_detect.h.
//
// It needs standard input and output to be terminals. SIGTERM and SIGINT
// are handed to the program as an Escape; Ctrl+Z suspends as the
// terminal's own would, and once continued the picture is refitted and drawn
// whole. It waits on the terminal with poll, never spinning and with no
// timer: a wait for anything ends when something comes (a key, a resize, a
// signal), and only the rest of an escape sequence is waited for with a
// time-out. It cannot show more than the terminal can: pictures are drawn in
// whole cells, and sixel images at the size that the terminal reports in
// pixels, or for cells of 8 x 16 pixels where it reports none, within the
// largest image the terminal says it draws.
//
// Where the terminal's description does not settle how to draw (no image
// protocol named), or sixel is to be drawn, the terminal is asked once at the
// start: its largest sixel image, then its primary device attributes, which
// every terminal answers, and in the order asked. Its answers come in with
// the keys and are never keys (terminal_keys.h).

#include <algorithm>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/keys/keyqueue.h"
#include "platform/os/deadline.h"
#include "platform/report/report.h"
#include "platform/screen/caption.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_detect.h"
#include "platform/screen/terminal/terminal_keys.h"
#include "platform/screen/terminal/terminal_picture.h"
#include "platform/screen/terminal/terminal_tty.h"

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Around each frame: the terminals that know it show the frame at once,
// not half drawn; the others ignore it. At its end the cursor, hidden, goes
// to the top-left (ESC [ H) and waits there: where the terminal is resized,
// xterm keeps the cursor's row in view on the main screen as well, and
// would scroll away the lines above it.
constexpr std::string_view kBeginFrame = "\x1b[?2026h";
constexpr std::string_view kEndFrame = "\x1b[H\x1b[?2026l";

// The questions: the largest sixel image, then the primary device
// attributes; and how long the answers are waited for.
constexpr const char* kAsk = "\x1b[?2;1;0S\x1b[c";
constexpr auto kAnswerWait = std::chrono::milliseconds(250);

// The signals that the screen handles, held back from the threads that
// libchafa starts while drawing: each thread takes the mask of the one that
// starts it, and a signal then always reaches this thread, where it ends a
// blocked write.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGWINCH, SIGQUIT, SIGTSTP, SIGCONT}) {
      sigaddset(&held, signal);
    }
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

class Terminal final : public Screen {
 public:
  explicit Terminal(TerminalMode mode)
      : mode_(mode), traits_(DetectTerminal(mode, environ, nullptr)), picture_(traits_, environ) {}

  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The terminal, what it says of itself, the picture fitted to it; false,
  // with the reason, where the terminal cannot be had.
  bool Enter(std::string& error) {
    if (!tty_.Take(picture_.Erase(), error)) return false;
    if (traits_.ask) {
      traits_ = DetectTerminal(mode_, environ, &Ask());
      picture_.Use(traits_);
    }
    // Said once the terminal is given back, with what standard error held;
    // and at once in the bottom row, for a few seconds.
    if (!traits_.warning.empty()) {
      Warn(traits_.warning);
      caption_.Notice(traits_.warning, Clock::now());
      ShowCaption();
    }
    Refit();
    return true;
  }

  void Show(const Page& page, const Palette& palette, const Changes& changed, int) override {
    if (tty_.Check()) Refit();
    Frame([&](std::string& out) { picture_.Draw(page, palette, changed, out); });
  }

  void Pump(const Wait& how) override {
    for (;;) {
      if (tty_.Check()) Refit();
      if (tty_.EndAsked()) {
        EndKeys();
        return;
      }
      if (Clock::now() >= caption_.NextChange()) {
        caption_.Expire(Clock::now());
        ShowCaption();
      }
      int timeout = MillisecondsUntil(std::min(how.until, caption_.NextChange()));
      if (keys_.Waiting()) {
        const int left = MillisecondsUntil(lastByte_ + std::chrono::milliseconds(TerminalKeys::kEscapeWaitMs));
        timeout = timeout < 0 ? left : std::min(timeout, left);
      }
      const Tty::Stirred stirred = tty_.Wait(timeout);
      if (stirred.input) Read();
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
      if (!how.forKey && stirred.anything && !keys_.Waiting()) {
        if (tty_.Check()) Refit();
        return;
      }
      if (Clock::now() >= how.until) return;
    }
  }

  void SetCaption(const std::string& text) override {
    caption_.Set(text);
    ShowCaption();
  }

  bool WriteFailed() const override { return picture_.failed(); }

 private:
  // Asks the terminal what it is and waits a little for its answers; keys
  // typed meanwhile stay keys.
  const TerminalKeys::Answers& Ask() {
    tty_.Write(kAsk);
    const auto until = Clock::now() + kAnswerWait;
    while (!keys_.answers().attributes) {
      const int timeout = MillisecondsUntil(until);
      if (timeout == 0) break;
      if (tty_.Wait(timeout).input) Read();
    }
    return keys_.answers();
  }

  // The words in the bottom row as they read now.
  void ShowCaption() {
    Frame([&](std::string& out) { picture_.SetCaption(caption_.Text(Clock::now()), out); });
  }

  // Fits the picture to the terminal's size and draws it whole.
  void Refit() {
    Frame([&](std::string& out) {
      picture_.Fit(SizeOfTerminal());
      picture_.Redraw(out);
    });
  }

  // The one way a frame is written: `draw` appends its sequences, with the
  // signals held back from libchafa's threads; nothing is written where it
  // appended nothing.
  template <class Draw>
  void Frame(const Draw& draw) {
    out_ = kBeginFrame;
    {
      const SignalsHeld held;
      draw(out_);
    }
    if (out_.size() == kBeginFrame.size()) return;
    out_ += kEndFrame;
    tty_.WriteFrame(out_);
  }

  void Read() {
    char buffer[512];
    const size_t got = tty_.Read(buffer, sizeof buffer);
    if (got == 0) return;
    keys_.Feed(std::string_view(buffer, got), codes_);
    lastByte_ = Clock::now();
    if (keys_.TakeSuspend()) tty_.AskSuspend();
  }

  const TerminalMode mode_;
  TerminalTraits traits_;  // what the terminal shows
  TerminalPicture picture_;
  TerminalKeys keys_;
  Caption caption_;  // the words of the bottom row
  // Last: the terminal is given back before the picture goes.
  Tty tty_;
  std::string codes_;                // decoded, not yet in the key queue
  std::string out_;                  // the frame being written
  Clock::time_point lastByte_ = {};  // when the last key bytes came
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
