#pragma once
// The terminal screen's picture: the page on view as the escape sequences
// that draw it in the best way the terminal has (kitty graphics, sixel,
// iTerm2 images, else Unicode block symbols in as many colours as the
// terminal shows, printed by libchafa; ASCII where the locale is not UTF-8),
// and one line of words under it where a row is free. It knows the terminal
// from its description (TERM, COLORTERM and the like, through chafa's
// terminal database), the locale, its size, and what the terminal answered
// when asked (TerminalKeys::Answers); it reads and writes no device.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_keys.h"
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
// cursor below them (at the bottom it would scroll). Where `mostPixels`
// has a width and height, the picture takes no more pixels than that (the
// largest image the terminal draws).
struct PixelSize {
  int width = 0;
  int height = 0;
};
PictureCells FitPicture(const TerminalSize& size, bool keepLastRow, PixelSize mostPixels = {});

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
  // Whether the locale has UTF-8; else everything is written in ASCII.
  bool utf8() const { return utf8_; }

  // Whether the terminal is to be asked what it is, and TakeAnswers told
  // what it said: where sixel images are to be drawn, for the largest it
  // draws, and where its description names no image protocol, for whether
  // it has sixel after all.
  bool WantsAnswers() const;
  // What the terminal answered (nothing, where `attributes` is false): the
  // kind may change, and the next Fit keeps the picture within the largest
  // image. Where a terminal multiplexer (tmux, screen) says it shows no
  // sixel, symbols are drawn instead.
  void TakeAnswers(const TerminalKeys::Answers& answers);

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

  // The words to show in the row under the picture, where one is free:
  // UTF-8, written in ASCII where the locale is not UTF-8. Appends what
  // shows them now, unless the next Draw draws everything anyway.
  void SetCaption(const std::string& text, std::string& out);

  // Whether a frame could not be drawn (its image could not be made); said
  // once on standard error when it first happens.
  bool failed() const { return failed_; }

  // What removes the pictures from the terminal at the end, in static
  // storage; empty where leaving the alternate screen does.
  std::string_view Erase() const;

 private:
  void MakeCanvas();
  void DrawImage(std::string& out);
  void DrawSymbols(std::string& out);
  void DrawCaption(std::string& out) const;
  SymbolSet Symbols() const;

  TerminalMode mode_;
  PictureKind kind_ = PictureKind::kSymbols;
  const char* multiplexer_ = nullptr;  // "tmux" or "screen" where inside one
  bool utf8_ = true;
  PixelSize mostPixels_;  // the largest sixel image; 0 x 0 where not told
  PictureColours colours_ = PictureColours::kTrueColour;
  bool consoleFont_ = false;  // the Linux console: only the blocks its fonts have
  ChafaTermInfo* info_ = nullptr;
  ChafaCanvas* canvas_ = nullptr;
  TerminalSize size_;
  PictureCells cells_;
  std::string caption_;        // as the terminal shows it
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
