#pragma once
// The page as a grid of Unicode block symbols, each cell a symbol and two of
// the page's colours. Every page pixel counts: each cell is cut into 8 x 8
// parts, as the block symbols are, and takes the symbol and the colours that
// the most pixels under it agree with, so that flat colours stay flat and a
// cell shows colours that the page has there. A pure function of the page;
// the terminal screen hands its choice to libchafa to print, which knows how
// each terminal names its colours.

#include <cstdint>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"

namespace platform {

// The symbols that may be used: all the block elements, the halves alone
// (the fonts of the Linux console have few others), or a few ASCII
// characters whose ink lies in the same place in every font (a locale that
// is not UTF-8 has no block elements).
enum class SymbolSet { kBlocks, kHalves, kAscii };

// One cell: a symbol and its colour indices; the background shows where the
// symbol has no ink. A cell of one colour is a space in it.
struct SymbolCell {
  char32_t symbol = U' ';
  uint8_t foreground = 0;
  uint8_t background = 0;
  bool operator==(const SymbolCell&) const = default;
};

// Cuts the page into `columns` x `rows` cells (each at least 1) and chooses
// each one's symbol; `cells` becomes the grid, row by row. Where `changed` is
// given, `cells` holds the grid of the page before it, of the same size and
// set, and only the cells over pixels that changed are chosen again.
void ChooseSymbols(const Page& page, const Changes* changed, int columns, int rows, SymbolSet set,
                   std::vector<SymbolCell>& cells);

}  // namespace platform
