#pragma once
// What a terminal can show, worked out from what it says of itself: its
// description in the environment (TERM, COLORTERM, TERM_PROGRAM and the
// like, through libchafa's terminal database), the locale, and where that
// does not settle it, its answers to two questions (TerminalKeys::Answers):
// its primary device attributes, which every terminal answers and which
// name sixel graphics where it has them, and the largest sixel image it
// draws. A pure function of those: it reads no device and says nothing.

#include <string>

#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_keys.h"

namespace platform {

// What the picture is drawn with.
enum class PictureKind { kKitty, kSixel, kIterm, kSymbols };

// The colours of symbols: what the terminal's description says it shows.
enum class PictureColours { kTrueColour, k240, k16, k8, kForegroundOnly };

// A size in pixels; 0 x 0 where not known.
struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct TerminalTraits {
  PictureKind kind = PictureKind::kSymbols;
  PictureColours colours = PictureColours::kTrueColour;
  // The locale has UTF-8; else everything is written in ASCII.
  bool utf8 = true;
  // The Linux console, whose fonts have only the half blocks.
  bool consoleFont = false;
  // The terminal is to be asked, and the answers handed back: where sixel
  // is to be drawn, for the largest image it draws, and where its
  // description names no image protocol, for whether it has sixel after all.
  bool ask = false;
  // The largest sixel image it draws, as it said.
  PixelSize mostPixels;
  // Where a kind asked for (ARMSIM_TERMINAL) cannot be drawn, why symbols
  // are drawn instead: one line to say; empty where nothing is to be said.
  std::string warning;
};

// The terminal as `environment` (NAME=VALUE entries, as environ) describes
// it, with `mode` as ARMSIM_TERMINAL asks, and what it answered where it was
// asked (`answers`; null before it is asked, and `attributes` false where it
// did not answer). A terminal multiplexer (tmux, screen) passes no kitty or
// iTerm2 images on, and sixel only where it says it has them.
TerminalTraits DetectTerminal(TerminalMode mode, char** environment, const TerminalKeys::Answers* answers);

}  // namespace platform
