#include "platform/raster/changes.h"

#include <bit>
#include <cstring>

namespace platform {

namespace {

constexpr int kWordBytes = sizeof(uint64_t);
constexpr int kRowWords = kScreenWidth / kWordBytes;
static_assert(kScreenWidth % kWordBytes == 0);

const uint8_t* Row(const Page& page, int y) { return page.data() + static_cast<size_t>(y) * kScreenWidth; }

uint64_t Word(const uint8_t* row, int w) {
  uint64_t word = 0;
  std::memcpy(&word, row + w * kWordBytes, kWordBytes);
  return word;
}

// Whether two rows differ: every word of both read, with no early way out,
// so that the compiler makes vector code of it.
// Four words a step, into four sums, so that the loads of one step do not
// wait for the sums of the step before.
bool RowsDiffer(const uint8_t* a, const uint8_t* b) {
  static_assert(kRowWords % 4 == 0);
  uint64_t differ[4] = {};
  for (int w = 0; w < kRowWords; w += 4) {
    for (int k = 0; k < 4; ++k) differ[k] |= Word(a, w + k) ^ Word(b, w + k);
  }
  return (differ[0] | differ[1] | differ[2] | differ[3]) != 0;
}

// The first and last column at which two rows that differ somewhere differ:
// the first and last differing word, then the byte within each (the pages
// are little-endian in memory: the first byte is the word's lowest).
ColumnSpan DifferingColumns(const uint8_t* a, const uint8_t* b) {
  int first = 0;
  while (Word(a, first) == Word(b, first)) ++first;
  int last = kRowWords - 1;
  while (Word(a, last) == Word(b, last)) --last;
  const uint64_t low = Word(a, first) ^ Word(b, first);
  const uint64_t high = Word(a, last) ^ Word(b, last);
  return {first * kWordBytes + std::countr_zero(low) / 8, last * kWordBytes + (63 - std::countl_zero(high)) / 8};
}

}  // namespace

void FindChanges(const Page& before, const Page& page, Changes& changes) {
  changes.box = {kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    ColumnSpan& span = changes.rows[static_cast<size_t>(y)];
    if (!RowsDiffer(Row(before, y), Row(page, y))) {
      span = ColumnSpan{};
      continue;
    }
    span = DifferingColumns(Row(before, y), Row(page, y));
    if (changes.box.top > y) changes.box.top = y;
    changes.box.bottom = y;
    if (span.first < changes.box.left) changes.box.left = span.first;
    if (span.last > changes.box.right) changes.box.right = span.last;
  }
  if (changes.box.bottom < 0) changes.box = {0, 0, -1, -1};
}

const Changes& ShownPages::Show(const Page& page, const Palette& palette) {
  if (shown_++ == 0) {
    copies_[now_] = page;
    palette_ = palette;
    changes_ = Changes{};
    changes_.number = shown_;
    stale_.fill(true);
    return changes_;
  }
  changes_.number = shown_;
  FindChanges(copies_[now_], page, changes_);
  changes_.first = false;
  changes_.paletteChanged = palette != palette_;
  // The other copy becomes the page shown: it differs from it at most where
  // it differed from the page shown last, and where that differs from this.
  // Runs of such rows are copied whole: the rows follow one another in
  // memory.
  const size_t other = 1 - now_;
  int run = -1;  // the first row of the run being gathered
  for (int y = 0; y <= kScreenHeight; ++y) {
    bool copy = false;
    if (y < kScreenHeight) {
      const bool changed = !changes_.rows[static_cast<size_t>(y)].empty();
      copy = stale_[static_cast<size_t>(y)] || changed;
      stale_[static_cast<size_t>(y)] = changed;
    }
    if (copy && run < 0) run = y;
    if (!copy && run >= 0) {
      std::memcpy(copies_[other].data() + static_cast<size_t>(run) * kScreenWidth, Row(page, run),
                  static_cast<size_t>(y - run) * kScreenWidth);
      run = -1;
    }
  }
  now_ = other;
  changes_.before = &copies_[1 - now_];
  palette_ = palette;
  return changes_;
}

void ShownPages::Reset() {
  shown_ = 0;
  changes_ = Changes{};
}

}  // namespace platform
