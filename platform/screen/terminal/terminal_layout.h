#pragma once
// Where things lie on the terminal: the picture, the largest 4:3 one of
// whole cells that fits, and the line of words in the row under it. Pure:
// sizes and text in, cells and sequences out.

#include <string>

#include "platform/screen/terminal/terminal.h"
#include "platform/screen/terminal/terminal_detect.h"

namespace platform {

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
// that fits a terminal of `size`, centred. Cells are taken as the pixels
// reported make them, else as 8 x 16 pixels. `keepLastRow` leaves the
// bottom row free: for the key hints, and for images, after which the
// terminal moves the cursor below them (at the bottom it would scroll).
// Where `mostPixels` has a width and height, the picture takes no more
// pixels than that (the largest image the terminal draws).
PictureCells FitPicture(const TerminalSize& size, bool keepLastRow, PixelSize mostPixels = {});

// The cursor to `row` and `column` (from 0).
void AppendMoveTo(int row, int column, std::string& out);

// UTF-8 text written in ASCII: the few other characters of the key hints
// as their usual ASCII forms (· as |, arrows as <- and ->), any others as ?.
std::string Ascii(const std::string& text);

// Appends what shows `caption` (UTF-8, or ASCII where not `utf8`) in the
// row under the picture at `cells` in a terminal of `size`: that row erased,
// the words centred, no wider than the terminal less its last column (where
// a character would leave the cursor waiting to wrap); too wide, as many of
// its parts (between · or |) as fit, else what fits of the first. Nothing
// where the picture has no row under it.
void AppendCaption(const std::string& caption, const PictureCells& cells, const TerminalSize& size, bool utf8,
                   std::string& out);

}  // namespace platform
