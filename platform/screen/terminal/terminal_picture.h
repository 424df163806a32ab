#pragma once
// The terminal screen's picture: the page on view as the escape sequences
// that draw it in the best way the terminal has (kitty graphics, sixel,
// iTerm2 images, else Unicode block symbols in as many colours as the
// terminal shows; ASCII where the locale is not UTF-8), and one line of
// words under it, in the bottom row, which the picture leaves to it. It
// knows the terminal as DetectTerminal says what it shows, and its size; it
// reads and writes no device. Where things lie is terminal_layout.h's; the
// encoders are sixel.h, terminal_images.h and terminal_canvas.h.

#include <string>
#include <string_view>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_canvas.h"
#include "platform/screen/terminal/terminal_detect.h"
#include "platform/screen/terminal/terminal_layout.h"

namespace platform {

class TerminalPicture {
 public:
  // A picture for a terminal that shows what `traits` says; `environment`
  // (NAME=VALUE entries, as environ) names the sequences it takes.
  TerminalPicture(const TerminalTraits& traits, char** environment);
  // As the terminal's description alone says (DetectTerminal, not asked).
  TerminalPicture(TerminalMode mode, char** environment);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

  PictureKind kind() const { return traits_.kind; }
  PictureColours colours() const { return traits_.colours; }
  const PictureCells& cells() const { return cells_; }
  // Whether the locale has UTF-8; else everything is written in ASCII.
  bool utf8() const { return traits_.utf8; }

  // What the terminal shows from now on (its answers said more): the next
  // Fit draws it so.
  void Use(const TerminalTraits& traits) { traits_ = traits; }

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

  // The words to show in the row under the picture (the bottom row): UTF-8,
  // written in ASCII where the locale is not UTF-8. Appends what
  // shows them now, unless the next Draw draws everything anyway.
  void SetCaption(const std::string& text, std::string& out);

  // Whether a frame could not be drawn (its image could not be made); said
  // once on standard error when it first happens.
  bool failed() const { return failed_; }

  // What removes the pictures from the terminal at the end, in static
  // storage; empty where leaving the alternate screen does.
  std::string_view Erase() const;

 private:
  void DrawImage(std::string& out);
  SymbolSet Symbols() const;

  TerminalTraits traits_;
  SymbolCanvas symbols_;
  TerminalSize size_;
  PictureCells cells_;
  std::string caption_;         // as the terminal shows it
  bool whole_ = true;           // the next Draw clears and draws everything
  bool failed_ = false;         // a frame could not be drawn
  const Page* page_ = nullptr;  // the page drawn last, as Draw was handed it
  Palette palette_ = {};        // and its palette
  bool taken_ = false;          // the picture holds page_ in palette_
};

}  // namespace platform
