// The choice of block symbols for the page: flat colours stay flat, edges
// take the symbol that matches them, every cell shows colours that the page
// has under it, and choosing again only where the page changed gives what
// choosing everything gives.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal_symbols.h"

namespace {

using platform::ChooseSymbols;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::SymbolCell;
using platform::SymbolSet;

std::unique_ptr<platform::Page> Flat(uint8_t colour) {
  auto page = std::make_unique<platform::Page>();
  page->fill(colour);
  return page;
}

void Fill(platform::Page& page, int left, int top, int right, int bottom, uint8_t colour) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) page[static_cast<size_t>(y * kScreenWidth + x)] = colour;
  }
}

std::string Describe(const SymbolCell& cell) {
  return "U+" + std::to_string(static_cast<unsigned>(cell.symbol)) + " " + std::to_string(cell.foreground) + " on " +
         std::to_string(cell.background);
}

struct EdgeCase {
  const char* name;
  int left, top, right, bottom;  // page pixels in colour 1, on colour 9
  SymbolSet set;
  SymbolCell cell;               // what cell (1, 1) shows
};

TEST(TerminalSymbols, EdgesTakeTheSymbolThatMatchesThem) {
  // 80 x 25 cells: each exactly 8 x 14 page pixels; cell (1, 1) is pixels
  // 8-15 by 14-27.
  const EdgeCase cases[] = {
      {"nothing: a space", 0, 0, 0, 0, SymbolSet::kBlocks, {U' ', 9, 9}},
      {"all of the cell: a space in that colour", 8, 14, 16, 28, SymbolSet::kBlocks, {U' ', 1, 1}},
      {"the lower half", 0, 21, 640, 350, SymbolSet::kBlocks, {U'\u2584', 1, 9}},
      {"the upper half: the lower half, colours swapped", 0, 0, 640, 21, SymbolSet::kBlocks, {U'\u2584', 9, 1}},
      {"the left three eighths", 0, 0, 11, 350, SymbolSet::kBlocks, {U'\u258D', 1, 9}},
      {"the lower quarter", 0, 25, 640, 350, SymbolSet::kBlocks, {U'\u2582', 1, 9}},
      {"the lower right quadrant", 12, 21, 640, 350, SymbolSet::kBlocks, {U'\u2597', 1, 9}},
      {"halves only: the left three eighths as the left half", 0, 0, 11, 350, SymbolSet::kHalves,
       {U'\u258C', 1, 9}},
      {"halves only: the lower right quadrant as the lower half", 12, 21, 640, 350, SymbolSet::kHalves,
       {U'\u2584', 1, 9}},
      // Each part of a cell of 8 x 14 is 1 x 1.75 pixels.
      {"ASCII: a line along the bottom", 0, 26, 640, 28, SymbolSet::kAscii, {U'_', 1, 9}},
      {"ASCII: a line through the middle", 0, 21, 640, 23, SymbolSet::kAscii, {U'-', 1, 9}},
      {"ASCII: a line down the middle", 11, 0, 13, 350, SymbolSet::kAscii, {U'|', 1, 9}},
      {"ASCII: the upper three sevenths in another colour: a mark at the top", 0, 20, 640, 350,
       SymbolSet::kAscii, {U'\'', 9, 1}},
  };
  for (const EdgeCase& c : cases) {
    auto page = Flat(9);
    Fill(*page, c.left, c.top, c.right, c.bottom, 1);
    std::vector<SymbolCell> cells;
    ChooseSymbols(*page, nullptr, 80, 25, c.set, cells);
    ASSERT_EQ(cells.size(), 80u * 25u);
    EXPECT_EQ(Describe(cells[81]), Describe(c.cell)) << c.name;
  }
}

TEST(TerminalSymbols, ThinLinesShowInTheirColour) {
  // One-pixel lines a little inside cells of 8 x 14 pixels: along the
  // third row from the bottom of row 1 of cells, and down the third column
  // of column 37. Most pixels of those cells are the background's, yet the
  // lines are shown, by the symbol nearest to them.
  auto page = Flat(7);
  Fill(*page, 0, 25, 640, 26, 15);
  Fill(*page, 298, 0, 299, 350, 0);
  std::vector<SymbolCell> cells;
  ChooseSymbols(*page, nullptr, 80, 25, SymbolSet::kBlocks, cells);
  EXPECT_EQ(Describe(cells[80 + 10]), Describe({U'\u2582', 15, 7}));
  EXPECT_EQ(Describe(cells[5 * 80 + 37]), Describe({U'\u258D', 0, 7}));
}

// A page like the program's, with lines at all angles: each row of pixels
// shifted a little, so that no two cells are alike.
std::unique_ptr<platform::Page> Busy(int shift) {
  auto page = Flat(9);
  Fill(*page, 0, 0, 140, 350, 15);
  Fill(*page, 140, 0, 640, 20, 1);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if ((x * 7 + y * (3 + shift)) % 97 < 4) (*page)[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>((x + y) % 16);
    }
  }
  return page;
}

struct SizeCase {
  int columns, rows;
};

TEST(TerminalSymbols, EachCellShowsColoursOfThePageUnderIt) {
  // Cells of fractions of pixels, of many pixels, and more cells than
  // pixels.
  const SizeCase sizes[] = {{67, 25}, {160, 60}, {1, 1}, {700, 400}};
  const auto page = Busy(0);
  for (const SizeCase& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    std::vector<SymbolCell> cells;
    ChooseSymbols(*page, nullptr, size.columns, size.rows, SymbolSet::kBlocks, cells);
    ASSERT_EQ(cells.size(), static_cast<size_t>(size.columns * size.rows));
    int wrong = 0;
    for (int row = 0; row < size.rows; ++row) {
      for (int column = 0; column < size.columns; ++column) {
        // The pixels under the cell, and one more all round.
        std::set<int> colours;
        const int left = column * kScreenWidth / size.columns - 1;
        const int right = (column + 1) * kScreenWidth / size.columns + 1;
        const int top = row * kScreenHeight / size.rows - 1;
        const int bottom = (row + 1) * kScreenHeight / size.rows + 1;
        for (int y = std::max(top, 0); y <= std::min(bottom, kScreenHeight - 1); ++y) {
          for (int x = std::max(left, 0); x <= std::min(right, kScreenWidth - 1); ++x) {
            colours.insert((*page)[static_cast<size_t>(y * kScreenWidth + x)]);
          }
        }
        const SymbolCell& cell = cells[static_cast<size_t>(row * size.columns + column)];
        const bool flat = cell.symbol == U' ';
        if (!colours.contains(cell.background) || (!flat && !colours.contains(cell.foreground)) ||
            (flat && cell.foreground != cell.background)) {
          if (wrong++ < 5) ADD_FAILURE() << "cell " << column << ", " << row << ": " << Describe(cell);
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TerminalSymbols, ChoosingWhereThePageChangedGivesWhatChoosingAllGives) {
  const SizeCase sizes[] = {{67, 25}, {160, 60}, {700, 400}};
  for (const SizeCase& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    auto before = Busy(0);
    std::vector<SymbolCell> cells;
    ChooseSymbols(*before, nullptr, size.columns, size.rows, SymbolSet::kBlocks, cells);
    // Changes at the page's corners and edges, single pixels among them.
    auto after = std::make_unique<platform::Page>(*before);
    Fill(*after, 0, 0, 1, 1, 4);
    Fill(*after, 639, 349, 640, 350, 4);
    Fill(*after, 200, 100, 330, 180, 14);
    Fill(*after, 0, 200, 640, 201, 12);
    platform::Changes changed;
    changed.first = false;
    platform::FindChanges(*before, *after, changed);
    ChooseSymbols(*after, &changed, size.columns, size.rows, SymbolSet::kBlocks, cells);
    std::vector<SymbolCell> all;
    ChooseSymbols(*after, nullptr, size.columns, size.rows, SymbolSet::kBlocks, all);
    EXPECT_TRUE(cells == all);
    // Other sizes than the cells held: all chosen anew.
    std::vector<SymbolCell> other(7);
    ChooseSymbols(*after, &changed, size.columns, size.rows, SymbolSet::kBlocks, other);
    EXPECT_TRUE(other == all);
    // Every pixel counted as changed (a new palette): all chosen anew.
    std::vector<SymbolCell> stale(cells.size());
    changed.paletteChanged = true;
    ChooseSymbols(*after, &changed, size.columns, size.rows, SymbolSet::kBlocks, stale);
    EXPECT_TRUE(stale == all);
  }
}

}  // namespace
