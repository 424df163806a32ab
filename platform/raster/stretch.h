#pragma once
// The window's picture, made on the processor: the page on view stretched to
// a 4:3 picture of any size, as a VGA monitor showed its 640 x 350 pixels,
// written straight into the window's pixels (or its texture's), which are
// then shown 1:1.
//
// Every page pixel is given the same share of the picture, a rectangle of
// width / 640 by height / 350 picture pixels, and each picture pixel takes
// the colours of the page pixels under it by how much of it each covers:
//
//   picture rows  |----|----|----|----|----|----|----|     (height / 350 = 2.75)
//   page rows     |--------------|--------------|------
//                       row 0        row 1
//
// A picture row is then one page row, or a fixed blend of two where a page
// row ends inside it; the weights depend on the size alone and are worked
// out once for it, so every page row looks like every other, with at most
// one blended picture row at its edges. Columns go the same way, or, where
// the width is a whole multiple of 640, each page pixel is repeated.
//
// Which page rows changed it is told (MarkChanged), as the graphics service
// works that out for every page shown: it keeps no copy of the page.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/convert.h"
#include "platform/raster/page.h"

namespace platform {

// One picture row (or column) as page row (column) `first`, blended with the
// next, which weighs `weight` / 256 (0 where it takes no part).
struct Tap {
  int first;
  int weight;
};

constexpr int kFullWeight = 256;

// The taps of `size` picture rows (or columns) over `count` page rows, as
// above.
std::vector<Tap> Taps(int size, int count);

// The picture rows made by an update, first to last; none where first > last.
struct RowSpan {
  int first;
  int last;
  bool empty() const { return first > last; }
};

class Stretch {
 public:
  // A picture of width x height pixels, both at least 1.
  Stretch(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // The page rows that `shown` names as changed (every row where it says
  // all) are taken again at the next Update. What is handed in between two
  // updates adds up, so a window that shows nothing for a while (minimised)
  // loses no change.
  void MarkChanged(const Changes& shown);

  // Takes the rows of `page` marked changed since the last update, in the
  // pixel values of `table` (every row the first time and when the table
  // changed), and returns the picture rows that show them: those to make
  // again.
  RowSpan Update(const Page& page, const PixelTable& table);

  // Writes picture rows `rows` of the page last updated, rows.first at `out`,
  // each next one `pitchPixels` further on.
  void MakeRows(const RowSpan& rows, uint32_t* out, int pitchPixels) const;

 private:
  void MakeRow(int y, uint32_t* out) const;

  int width_;
  int height_;
  int repeat_;                // width / 640 where that is whole, else 0
  std::vector<Tap> rows_;     // one per picture row
  std::vector<Tap> columns_;  // one per picture column, where repeat_ is 0
  std::vector<uint32_t> converted_;  // the page in the table's values
  PixelTable table_ = {};
  bool made_ = false;  // the picture has been made once
  // The page rows that differ from what converted_ holds.
  std::array<bool, kScreenHeight> stale_;
};

}  // namespace platform
