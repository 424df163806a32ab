#pragma once
// The terminal of standard input and output as the terminal screen holds it
// while armsim runs, apart from what it shows: raw mode, the alternate screen
// with the cursor hidden, standard error held back (where it is the terminal
// too, so that it neither scribbles over the picture nor vanishes with the
// alternate screen), and the signals that end the session, lose the
// terminal, resize, suspend and continue it.
//
// Everything is given back by one routine, RestoreTerminal, on every way
// out: the screen closed (Escape, Ctrl+C), SIGHUP, SIGPIPE, the end of input
// or a failed read or write (the terminal is gone: exit status 1 through
// LoseDisplay), a fatal signal (then the signal takes its course), and exit.
// Suspending gives it back the same way: SIGTSTP or Ctrl+Z, then the process
// stops; SIGCONT takes the terminal again.
//
// Signal handlers only set a flag and wake the wait; the owner acts on the
// flags between reads and writes (Check). Only one Tty is had at a time.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen/terminal/terminal.h"

namespace platform {

class Tty {
 public:
  Tty() = default;
  // Gives the terminal back, and the signals to the handlers before.
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  // Raw mode, the alternate screen, the handlers; false, with the reason,
  // where the terminal cannot be had (and nothing is left changed).
  // `erase` (in static storage) removes the pictures at the end, where
  // leaving the alternate screen does not.
  bool Take(std::string_view erase, std::string& error);

  // Acts on what the signal handlers noted: a lost terminal ends the
  // process, a suspend stops it until continued. True where the terminal
  // may show anything now (resized, or had by someone else meanwhile): the
  // picture is to be fitted again and drawn whole.
  bool Check();
  // SIGTERM or SIGINT came: the session is to end as on Escape.
  bool EndAsked() const;
  // Ctrl+Z was typed: suspended at the next Check, as SIGTSTP would.
  void AskSuspend();

  // Sleeps until input waits, a signal comes or `timeoutMs` have passed (-1
  // for ever): whether input waits, and whether anything came.
  struct Stirred {
    bool input = false;
    bool anything = false;
  };
  Stirred Wait(int timeoutMs);
  // What waits on standard input, up to `size` bytes; 0 where nothing did
  // after all. A terminal that has gone ends the process.
  size_t Read(char* buffer, size_t size);

  // Writes everything, or ends the process where the terminal is gone;
  // false where asked to end before all was written.
  bool Write(std::string_view bytes);
  // A frame: should it be cut short, leaving ends it.
  void WriteFrame(std::string_view bytes);

  // Gives the terminal back, then ends the process through LoseDisplay.
  [[noreturn]] void Lose(const std::string& reason);

 private:
  bool Raw(std::string& error);
  void HoldErrors();
  void Suspend();
  void CheckLost();
  void HandleNoMore();

  int wakeRead_ = -1;
  bool suspendable_ = true;  // SIGTSTP was not ignored
};

// The size of the terminal on standard output now.
TerminalSize SizeOfTerminal();

}  // namespace platform
