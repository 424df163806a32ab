/*
 * Deals with the command line before the program proper, either ending the process or returning to
 * the caller. AnswerCommandLine reads every argument before it acts, gathering them through Quoted
 * in case they have to be named in a warning. A request for help or the version goes to Answer,
 * which writes it and exits; otherwise the caller carries on.
 */
#include "platform/session/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/report/report.h"

namespace platform {

namespace {

// These agree with the exit statuses that the help text below promises, so a change here needs one
// there.
constexpr int kAnswered = 0;
constexpr int kCannotWrite = 1;

// What the platform layer says of armsim after the program's keys: the
// keys that never reach the program, the settings and the manual. Kept to
// 80 columns.
constexpr const char* kAfterTheKeys =
    "  Alt+Enter        in the window: full screen and back\n"
    "  PrintScreen, Ctrl+F5\n"
    "                   in the window: the screen as armsim-YYYYMMDD-HHMMSS.png\n"
    "                   in the current folder\n"
    "\n"
    "Settings, environment variables read once at start:\n"
    "  ARMSIM_VIDEO=window|terminal|headless\n"
    "                   where the screen is shown; unset, the window where a\n"
    "                   display is named, else the terminal\n"
    "  ARMSIM_TERMINAL=auto|kitty|sixel|iterm|symbols\n"
    "                   how the terminal draws the picture\n"
    "  ARMSIM_SCALE=N   the window is N x 640 by N x 480 (1 to 16)\n"
    "  ARMSIM_RECORD=DIR or FILE.gif\n"
    "                   every frame shown as a PNG in DIR, or one animated GIF\n"
    "  ARMSIM_RECORD_KEYS=FILE\n"
    "                   the key codes read and their times, as a session file\n"
    "  ARMSIM_PLAY=FILE the session file played as the keyboard\n"
    "  ARMSIM_PLAY_SPEED=N\n"
    "                   its pace: 2 twice as fast, 0 as fast as possible\n"
    "  ARMSIM_PLAY_THEN=keyboard\n"
    "                   the keyboard takes over where the file ends\n"
    "  ARMSIM_SCREENSHOT=FILE.png\n"
    "                   the picture on view at the end, as a PNG\n"
    "\n"
    "Headless, standard input is the keyboard, a byte a key code:\n"
    "  printf '\\x00\\x4d\\x1b' | ARMSIM_VIDEO=headless ARMSIM_RECORD=frames armsim\n"
    "\n"
    "Exit status: 0 when armsim ended as asked (Escape, a closed window), 1 where\n"
    "it could not run, lost its screen or could not write a file, 2 for a bad\n"
    "setting.\n"
    "\n"
    "The manual: man armsim (in the source tree, man -l packaging/armsim.6).\n";

bool Is(const char* argument, const char* word) { return std::strcmp(argument, word) == 0; }

// An argument as the line on standard error quotes it: a control character
// (a newline, an escape sequence's start) as '?', so that the line stays
// one line and does nothing to the terminal.
std::string Quoted(const char* argument) {
  std::string quoted = "'";
  for (const char* c = argument; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    // The comparison needs the unsigned byte: where char is signed, bytes from 0x80 up would be
    // negative, fall below 0x20 and turn every UTF-8 letter into question marks. As it is they
    // pass unchanged, while a tab (0x09) becomes '?'.
    quoted += byte < 0x20 || byte == 0x7f ? '?' : *c;
  }
  return quoted + "'";
}

// Writes `text` on standard output and ends the process.
[[noreturn]] void Answer(const std::string& text) {
  // The flush is part of the test: fputs may only fill the buffer, and a full disk would then show
  // up no sooner than here.
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (!written) {
    Report(std::string("cannot write on standard output: ") + std::strerror(errno));
    std::exit(kCannotWrite);
  }
  std::exit(kAnswered);
}

}  // namespace

void AnswerCommandLine(int argc, const char* const* argv, const char* programKeys) {
  bool help = false;
  bool version = false;
  std::string ignored;
  for (int i = 1; i < argc; ++i) {
    help = help || Is(argv[i], "--help");
    version = version || Is(argv[i], "--version");
    ignored += (ignored.empty() ? "" : " ") + Quoted(argv[i]);
  }
  // Help wins over --version in whatever order they come, and other arguments beside either get no
  // warning, since Answer does not return.
  if (help) {
    // programKeys must not be null, and has to end its last line itself, because kAfterTheKeys
    // goes straight on with the next row of the key list.
    Answer(std::string("Usage: armsim [--help | --version]\n"
                       "A robot-arm simulator with the look of a 640 x 350, 16-colour VGA program. It\n"
                       "takes no other arguments: its settings are environment variables.\n"
                       "\n"
                       "Keys:\n") +
           programKeys + kAfterTheKeys);
  }
  if (version) Answer("armsim " ARMSIM_VERSION "\n");
  if (!ignored.empty()) {
    // argc counts the program's name too, so above 2 means at least two arguments: "armsim a b"
    // gives 3 and reads "'a' 'b' are ignored".
    Warn("takes no arguments, so " + ignored + (argc > 2 ? " are" : " is") +
           " ignored (armsim --help lists the keys and the settings)");
  }
}

}  // namespace platform
