#include "platform/screen/terminal/terminal_symbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

namespace platform {

namespace {

// A cell's parts: 8 x 8, as block elements are drawn in eighths.
constexpr int kParts = 8;

// A rectangle of parts, [left, right) x [top, bottom).
struct Rect {
  int left, top, right, bottom;
};

// A symbol and where it has ink, as up to three rectangles of parts. Only
// one of a symbol and its complement is listed: the colours swap.
struct Symbol {
  char32_t code;
  int count;
  std::array<Rect, 3> ink;
};

constexpr Rect kUpperLeft = {0, 0, 4, 4};
constexpr Rect kLowerRight = {4, 4, 8, 8};

constexpr Symbol kBlockSymbols[] = {
    // Lower one to seven eighths.
    {U'\u2581', 1, {{{0, 7, 8, 8}}}},
    {U'\u2582', 1, {{{0, 6, 8, 8}}}},
    {U'\u2583', 1, {{{0, 5, 8, 8}}}},
    {U'\u2584', 1, {{{0, 4, 8, 8}}}},
    {U'\u2585', 1, {{{0, 3, 8, 8}}}},
    {U'\u2586', 1, {{{0, 2, 8, 8}}}},
    {U'\u2587', 1, {{{0, 1, 8, 8}}}},
    // Left seven to one eighths.
    {U'\u2589', 1, {{{0, 0, 7, 8}}}},
    {U'\u258A', 1, {{{0, 0, 6, 8}}}},
    {U'\u258B', 1, {{{0, 0, 5, 8}}}},
    {U'\u258C', 1, {{{0, 0, 4, 8}}}},
    {U'\u258D', 1, {{{0, 0, 3, 8}}}},
    {U'\u258E', 1, {{{0, 0, 2, 8}}}},
    {U'\u258F', 1, {{{0, 0, 1, 8}}}},
    // Quadrants: each alone, and the two on one diagonal.
    {U'\u2596', 1, {{{0, 4, 4, 8}}}},
    {U'\u2597', 1, {{kLowerRight}}},
    {U'\u2598', 1, {{kUpperLeft}}},
    {U'\u259D', 1, {{{4, 0, 8, 4}}}},
    {U'\u259A', 2, {{kUpperLeft, kLowerRight}}},
};

constexpr Symbol kHalfSymbols[] = {
    {U'\u2584', 1, {{{0, 4, 8, 8}}}},
    {U'\u258C', 1, {{{0, 0, 4, 8}}}},
};

// Lines along the cell's edges and through its middle, and a dot.
constexpr Symbol kAsciiSymbols[] = {
    {U'_', 1, {{{0, 7, 8, 8}}}},
    {U'-', 1, {{{1, 4, 7, 5}}}},
    {U'|', 1, {{{3, 0, 5, 8}}}},
    {U'\'', 1, {{{3, 0, 5, 3}}}},
    {U'.', 1, {{{3, 6, 5, 7}}}},
};

struct SymbolList {
  const Symbol* symbols;
  size_t count;
};

SymbolList SymbolsOf(SymbolSet set) {
  switch (set) {
    case SymbolSet::kBlocks: return {kBlockSymbols, std::size(kBlockSymbols)};
    case SymbolSet::kHalves: return {kHalfSymbols, std::size(kHalfSymbols)};
    case SymbolSet::kAscii: return {kAsciiSymbols, std::size(kAsciiSymbols)};
  }
  return {kBlockSymbols, std::size(kBlockSymbols)};
}

// For each of `count` cells' parts along a side of `length` page pixels,
// the page pixels [first, last) whose centres lie in it; where none does
// (more parts than pixels), the one under the part's centre.
struct Span {
  int first, last;
};
std::vector<Span> PartSpans(int count, int length) {
  const long parts = static_cast<long>(count) * kParts;
  std::vector<Span> spans(static_cast<size_t>(parts), Span{0, 0});
  // Pixel p's centre lies in part (2p + 1) parts / (2 length).
  for (int p = 0; p < length; ++p) {
    Span& span = spans[static_cast<size_t>((2L * p + 1) * parts / (2L * length))];
    if (span.last == span.first) span.first = p;
    span.last = p + 1;
  }
  for (long part = 0; part < parts; ++part) {
    Span& span = spans[static_cast<size_t>(part)];
    if (span.last == span.first) {
      span.first = static_cast<int>((2 * part + 1) * length / (2 * parts));
      span.last = span.first + 1;
    }
  }
  return spans;
}

// How many pixels of each colour lie under each part of one cell, summed
// from the top-left corner: sums[c][y][x] covers parts [0, x) x [0, y).
struct CellCounts {
  uint32_t present = 0;  // bit c: colour c is in the cell
  std::array<std::array<std::array<uint16_t, kParts + 1>, kParts + 1>, kColourCount> sums;

  int Sum(int colour, const Rect& r) const {
    const auto& s = sums[static_cast<size_t>(colour)];
    return s[r.bottom][r.right] - s[r.top][r.right] - s[r.bottom][r.left] + s[r.top][r.left];
  }
};

SymbolCell Choose(const CellCounts& counts, const Symbol* symbols, size_t symbolCount) {
  int colours[kColourCount] = {};
  int colourCount = 0;
  for (uint32_t bits = counts.present; bits != 0; bits &= bits - 1) colours[colourCount++] = std::countr_zero(bits);
  SymbolCell best;
  best.foreground = best.background = static_cast<uint8_t>(colours[0]);
  if (colourCount == 1) return best;
  // Each colour's pixels weigh 1 / sqrt(their number): a thin line or a
  // dot in another colour still wins a symbol over the cell's main colour,
  // as the eye sees it, without outweighing a colour that fills more.
  constexpr Rect kAll = {0, 0, kParts, kParts};
  int total[kColourCount] = {};
  float weight[kColourCount] = {};
  float bestScore = 0;
  int most = 0;
  for (int i = 0; i < colourCount; ++i) {
    total[i] = counts.Sum(colours[i], kAll);
    weight[i] = 1.0f / std::sqrt(static_cast<float>(total[i]));
    if (total[i] > total[most]) most = i;
  }
  // A space in the cell's most frequent colour, unless a symbol does better.
  bestScore = static_cast<float>(total[most]) * weight[most];
  best.foreground = best.background = static_cast<uint8_t>(colours[most]);
  for (size_t s = 0; s < symbolCount; ++s) {
    const Symbol& symbol = symbols[s];
    float inkBest = -1;
    float paperBest = -1;
    int ink = 0;
    int paper = 0;
    for (int i = 0; i < colourCount; ++i) {
      int under = 0;
      for (int r = 0; r < symbol.count; ++r) under += counts.Sum(colours[i], symbol.ink[static_cast<size_t>(r)]);
      const float inside = static_cast<float>(under) * weight[i];
      const float outside = static_cast<float>(total[i] - under) * weight[i];
      if (inside > inkBest) {
        inkBest = inside;
        ink = colours[i];
      }
      if (outside > paperBest) {
        paperBest = outside;
        paper = colours[i];
      }
    }
    if (ink != paper && inkBest + paperBest > bestScore) {
      bestScore = inkBest + paperBest;
      best = {symbol.code, static_cast<uint8_t>(ink), static_cast<uint8_t>(paper)};
    }
  }
  return best;
}

}  // namespace

void ChooseSymbols(const Page& page, const Changes* changed, int columns, int rows, SymbolSet set,
                   std::vector<SymbolCell>& cells) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const size_t count = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  if (cells.size() != count || (changed != nullptr && changed->all())) changed = nullptr;
  const std::vector<Span> across = PartSpans(columns, kScreenWidth);
  const std::vector<Span> down = PartSpans(rows, kScreenHeight);
  const auto [symbols, symbolCount] = SymbolsOf(set);
  cells.resize(count);
  CellCounts counts;
  for (int row = 0; row < rows; ++row) {
    // The columns of the page that changed in this row of cells.
    int changedLeft = 0;
    int changedRight = kScreenWidth;
    if (changed != nullptr) {
      changedLeft = kScreenWidth;
      changedRight = 0;
      for (int y = down[static_cast<size_t>(row) * kParts].first; y < down[static_cast<size_t>(row) * kParts + kParts - 1].last; ++y) {
        const ColumnSpan& span = changed->rows[static_cast<size_t>(y)];
        if (span.empty()) continue;
        changedLeft = std::min(changedLeft, span.first);
        changedRight = std::max(changedRight, span.last + 1);
      }
    }
    for (int column = 0; column < columns; ++column) {
      // Phase 1: the page's pixels counted into the cell's parts, by colour.
      const Span* partsAcross = &across[static_cast<size_t>(column) * kParts];
      const Span* partsDown = &down[static_cast<size_t>(row) * kParts];
      const int left = partsAcross[0].first;
      const int right = partsAcross[kParts - 1].last;
      const int top = partsDown[0].first;
      const int bottom = partsDown[kParts - 1].last;
      if (right <= changedLeft || left >= changedRight) continue;
      // One colour all over: a space, and nothing to count.
      const uint8_t first = page[static_cast<size_t>(top) * kScreenWidth + static_cast<size_t>(left)];
      bool flat = true;
      for (int y = top; y < bottom && flat; ++y) {
        const uint8_t* line = page.data() + static_cast<size_t>(y) * kScreenWidth;
        flat = std::all_of(line + left, line + right, [first](uint8_t pixel) { return pixel == first; });
      }
      SymbolCell& cell = cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
      if (flat) {
        cell = {U' ', first, first};
        continue;
      }
      uint16_t parts[kColourCount][kParts][kParts] = {};
      counts.present = 0;
      for (int py = 0; py < kParts; ++py) {
        for (int y = partsDown[py].first; y < partsDown[py].last; ++y) {
          const uint8_t* line = page.data() + static_cast<size_t>(y) * kScreenWidth;
          for (int px = 0; px < kParts; ++px) {
            for (int x = partsAcross[px].first; x < partsAcross[px].last; ++x) {
              const int colour = line[x] & (kColourCount - 1);
              ++parts[colour][py][px];
              counts.present |= 1u << colour;
            }
          }
        }
      }
      // Phase 2: sums from the corner, for the colours there.
      for (uint32_t bits = counts.present; bits != 0; bits &= bits - 1) {
        const int colour = std::countr_zero(bits);
        auto& s = counts.sums[static_cast<size_t>(colour)];
        for (int x = 0; x <= kParts; ++x) s[0][static_cast<size_t>(x)] = 0;
        for (int y = 1; y <= kParts; ++y) {
          s[static_cast<size_t>(y)][0] = 0;
          for (int x = 1; x <= kParts; ++x) {
            s[static_cast<size_t>(y)][static_cast<size_t>(x)] =
                static_cast<uint16_t>(s[static_cast<size_t>(y - 1)][static_cast<size_t>(x)] +
                                      s[static_cast<size_t>(y)][static_cast<size_t>(x - 1)] -
                                      s[static_cast<size_t>(y - 1)][static_cast<size_t>(x - 1)] +
                                      parts[colour][y - 1][x - 1]);
          }
        }
      }
      // Phase 3: the symbol and colours that the most pixels agree with.
      cell = Choose(counts, symbols, symbolCount);
    }
  }
}

}  // namespace platform
