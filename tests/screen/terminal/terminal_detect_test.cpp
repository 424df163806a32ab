// What a terminal can show, as real terminals describe themselves in the
// environment and answer the two questions that the terminal screen asks
// (the largest sixel image, ESC [ ? 2 ; 1 ; 0 S, then the primary device
// attributes, ESC [ c): their answers go through the key decoder as they
// come, and are never keys.
//
// The answers of xterm (as Debian ships it, and as a VT340), mlterm, kitty
// and tmux are as those programs, run here, gave them; the others' are as
// their documentation and sources give them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/terminal/terminal_detect.h"
#include "platform/screen/terminal/terminal_keys.h"
#include "tests/screen/terminal/environment.h"

namespace {

using platform::DetectTerminal;
using platform::PictureColours;
using platform::PictureKind;
using platform::PixelSize;
using platform::TerminalKeys;
using platform::TerminalMode;
using platform::TerminalTraits;

struct TerminalCase {
  const char* name;
  std::vector<std::string> environment;
  TerminalMode mode;
  std::string answers;  // what the terminal sends back to the questions
  // What comes of it:
  PictureKind kind;
  PictureColours colours;
  bool asks;  // the terminal is asked at all
  PixelSize mostPixels;
  bool warns;  // a kind asked for is not drawn, and that is said
};

const std::string kTmux = "TMUX=/tmp/tmux-0/default,5285,0";
const std::string kXtermAnswers = "\x1b[?2;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
const std::string kTmuxAnswers = "\x1b[?1;2c";

TEST(DetectTerminal, RealTerminalsAsTheyDescribeThemselvesAndAnswer) {
  const TerminalCase cases[] = {
      // xterm as Debian ships it (a VT420) has no sixel, and says that it
      // cannot tell a sixel image's size.
      {"xterm", {"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, TerminalMode::kAuto, kXtermAnswers,
       PictureKind::kSymbols, PictureColours::k240, true, {}, false},
      {"xterm-256color", {"TERM=xterm-256color", "XTERM_VERSION=XTerm(379)"}, TerminalMode::kAuto, kXtermAnswers,
       PictureKind::kSymbols, PictureColours::kTrueColour, true, {}, false},
      // As a VT340 it has sixel (4), and draws none larger than its window.
      {"xterm -ti vt340", {"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, TerminalMode::kAuto,
       "\x1b[?2;0;480;312S\x1b[?63;1;2;4;6;9;15;16;22;28c", PictureKind::kSixel, PictureColours::k240, true,
       {480, 312}, false},
      // mlterm's description names sixel; it answers of its colour
      // registers, not of the size.
      {"mlterm", {"TERM=mlterm", "MLTERM=3.9.0"}, TerminalMode::kAuto,
       "\x1b[?1;3;0S\x1b[?63;1;2;3;4;6;7;15;18;22;29c", PictureKind::kSixel, PictureColours::k240, true, {},
       false},
      {"kitty", {"TERM=xterm-kitty", "COLORTERM=truecolor", "KITTY_WINDOW_ID=1"}, TerminalMode::kAuto,
       "\x1b[?62;c", PictureKind::kKitty, PictureColours::kTrueColour, false, {}, false},
      {"foot", {"TERM=foot", "COLORTERM=truecolor"}, TerminalMode::kAuto, "\x1b[?2;0;10000;10000S\x1b[?62;4;22c",
       PictureKind::kSixel, PictureColours::kTrueColour, true, {10000, 10000}, false},
      {"foot without COLORTERM", {"TERM=foot"}, TerminalMode::kAuto, "\x1b[?2;0;10000;10000S\x1b[?62;4;22c",
       PictureKind::kSixel, PictureColours::k240, true, {10000, 10000}, false},
      {"WezTerm",
       {"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=WezTerm",
        "TERM_PROGRAM_VERSION=20230712-072601-f4abf8fd"},
       TerminalMode::kAuto, "\x1b[?65;4;6;18;22c", PictureKind::kSixel, PictureColours::kTrueColour, true, {},
       false},
      {"iTerm2",
       {"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=iTerm.app", "LC_TERMINAL=iTerm2"},
       TerminalMode::kAuto, "\x1b[?62;4c", PictureKind::kIterm, PictureColours::kTrueColour, false, {}, false},
      {"GNOME Terminal (VTE)", {"TERM=xterm-256color", "COLORTERM=truecolor", "VTE_VERSION=7006"},
       TerminalMode::kAuto, "\x1b[?65;1;9c", PictureKind::kSymbols, PictureColours::kTrueColour, true, {}, false},
      {"Alacritty", {"TERM=alacritty", "COLORTERM=truecolor"}, TerminalMode::kAuto, "\x1b[?6c",
       PictureKind::kSymbols, PictureColours::kTrueColour, true, {}, false},
      {"the Linux console", {"TERM=linux"}, TerminalMode::kAuto, "\x1b[?6c", PictureKind::kSymbols,
       PictureColours::k16, true, {}, false},
      // A terminal that answers nothing at all (a serial line's).
      {"no answer", {"TERM=xterm-256color"}, TerminalMode::kAuto, "", PictureKind::kSymbols,
       PictureColours::kTrueColour, true, {}, false},

      // Multiplexers: tmux answers for itself, with no sixel; without
      // COLORTERM its description has 256 colours.
      {"tmux in xterm", {"TERM=tmux-256color", kTmux, "TERM_PROGRAM=tmux", "XTERM_VERSION=XTerm(379)"},
       TerminalMode::kAuto, kTmuxAnswers, PictureKind::kSymbols, PictureColours::k240, true, {}, false},
      {"tmux with COLORTERM", {"TERM=tmux-256color", kTmux, "COLORTERM=truecolor"}, TerminalMode::kAuto,
       kTmuxAnswers, PictureKind::kSymbols, PictureColours::kTrueColour, true, {}, false},
      {"tmux that has sixel, asked for sixel", {"TERM=tmux-256color", kTmux}, TerminalMode::kSixel,
       "\x1b[?1;2;4c", PictureKind::kSixel, PictureColours::k240, true, {}, false},
      {"tmux, asked for sixel", {"TERM=tmux-256color", kTmux}, TerminalMode::kSixel, kTmuxAnswers,
       PictureKind::kSymbols, PictureColours::k240, true, {}, true},
      {"kitty in tmux", {"TERM=tmux-256color", kTmux, "KITTY_WINDOW_ID=1"}, TerminalMode::kAuto, kTmuxAnswers,
       PictureKind::kSymbols, PictureColours::k240, true, {}, false},
      {"kitty's TERM in tmux", {"TERM=xterm-kitty", kTmux}, TerminalMode::kAuto, kTmuxAnswers,
       PictureKind::kSymbols, PictureColours::kTrueColour, true, {}, false},
      {"tmux, asked for kitty", {"TERM=tmux-256color", kTmux}, TerminalMode::kKitty, kTmuxAnswers,
       PictureKind::kSymbols, PictureColours::k240, false, {}, true},
      {"tmux, asked for iTerm2", {"TERM=tmux-256color", kTmux}, TerminalMode::kIterm, kTmuxAnswers,
       PictureKind::kSymbols, PictureColours::k240, false, {}, true},
      {"GNU screen", {"TERM=screen", "STY=1234.pts-0.host"}, TerminalMode::kAuto, "\x1b[?1;2c",
       PictureKind::kSymbols, PictureColours::k240, true, {}, false},

      // Asked for: drawn so, whatever the terminal says, outside a
      // multiplexer.
      {"xterm, asked for sixel", {"TERM=xterm"}, TerminalMode::kSixel, kXtermAnswers, PictureKind::kSixel,
       PictureColours::k240, true, {}, false},
      {"kitty, asked for symbols", {"TERM=xterm-kitty"}, TerminalMode::kSymbols, "\x1b[?62;c",
       PictureKind::kSymbols, PictureColours::kTrueColour, false, {}, false},
      {"xterm-256color, asked for kitty", {"TERM=xterm-256color"}, TerminalMode::kKitty, kXtermAnswers,
       PictureKind::kKitty, PictureColours::kTrueColour, false, {}, false},
      {"xterm-256color, asked for iTerm2", {"TERM=xterm-256color"}, TerminalMode::kIterm, kXtermAnswers,
       PictureKind::kIterm, PictureColours::kTrueColour, false, {}, false},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment(c.environment);
    const TerminalTraits described = DetectTerminal(c.mode, environment.get(), nullptr);
    EXPECT_EQ(described.ask, c.asks);
    TerminalTraits traits = described;
    if (described.ask) {
      // The answers as the screen reads them: in two reads, cut inside the
      // first sequence.
      TerminalKeys keys;
      std::string codes;
      keys.Feed(c.answers.substr(0, 3), codes);
      keys.Feed(c.answers.substr(std::min<size_t>(3, c.answers.size())), codes);
      EXPECT_EQ(codes, "") << "an answer is no key";
      traits = DetectTerminal(c.mode, environment.get(), &keys.answers());
    }
    EXPECT_EQ(traits.kind, c.kind);
    EXPECT_EQ(traits.colours, c.colours);
    EXPECT_EQ(traits.mostPixels, c.mostPixels);
    EXPECT_EQ(!traits.warning.empty(), c.warns) << traits.warning;
  }
}

TEST(DetectTerminal, TheLocaleSaysWhetherUtf8IsWrittenAndTermWhetherTheConsolesFontIsThere) {
  struct LocaleCase {
    std::vector<std::string> environment;
    bool utf8;
    bool consoleFont;
  };
  const LocaleCase cases[] = {
      {{"TERM=xterm", "LANG=C.UTF-8"}, true, false},
      {{"TERM=xterm", "LANG=en_GB.utf8"}, true, false},
      // The first of LC_ALL, LC_CTYPE and LANG that is set decides.
      {{"TERM=xterm", "LC_ALL=C", "LANG=C.UTF-8"}, false, false},
      {{"TERM=xterm", "LC_CTYPE=POSIX", "LANG=C.UTF-8"}, false, false},
      {{"TERM=xterm", "LC_ALL=", "LC_CTYPE=de_DE.UTF-8"}, true, false},
      {{"TERM=xterm"}, false, false},
      {{"TERM=linux", "LANG=C.UTF-8"}, true, true},
      {{"TERM=linux-16color", "LANG=C.UTF-8"}, true, true},
  };
  for (const LocaleCase& c : cases) {
    Environment environment(c.environment);
    const TerminalTraits traits = DetectTerminal(TerminalMode::kAuto, environment.get(), nullptr);
    EXPECT_EQ(traits.utf8, c.utf8) << c.environment.back();
    EXPECT_EQ(traits.consoleFont, c.consoleFont) << c.environment.front();
  }
}

}  // namespace
