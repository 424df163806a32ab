#pragma once
// The terminal screen's picture: the page on view as the escape sequences
// that draw it in the best way the terminal has (kitty graphics, sixel,
// iTerm2 images, else Unicode block symbols in as many colours as the
// terminal shows, printed by libchafa). It knows the terminal only from its
// description (TERM, COLORTERM and the like, through chafa's terminal
// database) and its size; it reads and writes no device.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_symbols.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace platform {

// What the picture is drawn with.
enum class PictureKind { kKitty, kSixel, kIterm, kSymbols };

// The colours of symbols: what the terminal's description says it shows.
enum class PictureColours { kTrueColour, k240, k16, k8, kForegroundOnly };

// A terminal's size, as TIOCGWINSZ has it; pixels 0 where not reported.
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int widthPixels = 0;
  int heightPixels = 0;
};

// Where the picture lies: its top-left cell (from 0) and its size in cells,
// each cell cellWidth x cellHeight pixels.
struct PictureCells {
  int column = 0;
  int row = 0;
  int columns = 1;
  int rows = 1;
  int cellWidth = 8;
  int cellHeight = 16;
};

// The largest picture of whole cells with the 4:3 look of a VGA monitor
// that fits a terminal of `size`, centred. Cells are taken as
// the pixels reported make them, else as 8 x 16 pixels. `keepLastRow`
// leaves the bottom row free, for images after which the terminal moves the
// cursor below them (at the bottom it would scroll).
PictureCells FitPicture(const TerminalSize& size, bool keepLastRow);

class TerminalPicture {
 public:
  // `mode` as ARMSIM_TERMINAL asks; `environment` (NAME=VALUE entries, as
  // environ) describes the terminal.
  TerminalPicture(TerminalMode mode, char** environment);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureKind kind() const { return kind_; }
  PictureColours colours() const { return colours_; }
  const PictureCells& cells() const { return cells_; }

  // Sizes the picture for a terminal of `size`. The next Draw clears the
  // terminal and draws the picture whole.
  void Fit(const TerminalSize& size);

  // Appends to `out` what draws `page` in `palette` at the picture's place,
  // cursor positioning included. `changed` says what differs from the page
  // of the last Draw, and only that is drawn: nothing where nothing does, of
  // symbols only the rows that changed. `page` is kept by reference, for
  // Redraw: it must stay as it is until the next Draw.
  void Draw(const Page& page, const Palette& palette, const Changes& changed, std::string& out);

  // Appends what draws the page of the last Draw again, whole where Fit
  // asked for it; nothing before the first Draw.
  void Redraw(std::string& out);

  // Whether a frame could not be drawn (its image could not be made); said
  // once on standard error when it first happens.
  bool failed() const { return failed_; }

  // What removes the pictures from the terminal at the end; empty where
  // leaving the alternate screen does.
  std::string Erase() const;

 private:
  void MakeCanvas();
  void DrawImage(std::string& out);
  void DrawSymbols(std::string& out);

  PictureKind kind_ = PictureKind::kSymbols;
  PictureColours colours_ = PictureColours::kTrueColour;
  bool consoleFont_ = false;  // the Linux console: only the blocks its fonts have
  ChafaTermInfo* info_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  PictureCells cells_;
  bool whole_ = true;          // the next Draw clears and draws everything
  bool failed_ = false;        // a frame could not be drawn
  const Page* page_ = nullptr;  // the page drawn last, as Draw was handed it
  Palette palette_ = {};        // and its palette
  bool canvasFilled_ = false;  // the canvas holds page_
  std::vector<SymbolCell> symbols_;        // the cells of symbols of page_, row by row
  bool symbolsChosen_ = false;             // symbols_ are those of page_ at this size
  std::vector<SymbolCell> canvasSymbols_;  // the cells that the canvas holds
  Palette canvasPalette_ = {};             // and the palette they are in
  std::vector<std::string> rows_;  // the rows of symbols drawn last
};

}  // namespace platform
