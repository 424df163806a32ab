#pragma once
// The picture as Unicode block symbols: the cells that ChooseSymbols picks
// for the page (terminal_symbols.h), set one by one on libchafa's canvas,
// which prints them in the sequences and colours that the terminal takes.
// Each row is drawn only where it differs from the row drawn before.

#include <string>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal_detect.h"
#include "platform/screen/terminal/terminal_layout.h"
#include "platform/screen/terminal/terminal_symbols.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace platform {

class SymbolCanvas {
 public:
  // For the terminal that `environment` describes (its sequences).
  explicit SymbolCanvas(char** environment);
  ~SymbolCanvas();
  SymbolCanvas(const SymbolCanvas&) = delete;
  SymbolCanvas& operator=(const SymbolCanvas&) = delete;

  // A canvas for a picture at `cells` in `colours`, of symbols from `set`:
  // every cell is chosen, and every row drawn, anew.
  void Make(const PictureCells& cells, PictureColours colours, SymbolSet set);
  // The cells of `page` in `palette` into the canvas; where `changed` is
  // given (what differs from the page taken before), only those over pixels
  // that changed are chosen again.
  void Take(const Page& page, const Palette& palette, const Changes* changed);
  // Appends the rows that differ from those drawn last, each from reset
  // attributes.
  void Draw(std::string& out);

 private:
  ChafaTermInfo* info_;            // the sequences the terminal takes
  ChafaCanvas* canvas_ = nullptr;  // none but for a picture of symbols
  PictureCells cells_;
  SymbolSet set_ = SymbolSet::kBlocks;
  std::vector<SymbolCell> symbols_;        // the cells chosen for the page taken last, row by row
  bool chosen_ = false;                    // symbols_ are those of a page at this size
  std::vector<SymbolCell> canvasSymbols_;  // the cells that the canvas holds
  Palette canvasPalette_ = {};             // and the palette they are in
  std::vector<std::string> rows_;          // the rows drawn last
};

}  // namespace platform
