#include "platform/raster/changes.h"

#include <cstring>

namespace platform {

namespace {

const uint8_t* Row(const Page& page, int y) { return page.data() + static_cast<size_t>(y) * kScreenWidth; }

// The first and last column at which two rows that differ somewhere differ.
ColumnSpan DifferingColumns(const uint8_t* a, const uint8_t* b) {
  ColumnSpan span{0, kScreenWidth - 1};
  // Eight bytes at a time up to the first word that differs, then by byte.
  constexpr int kWord = sizeof(uint64_t);
  uint64_t x = 0;
  uint64_t y = 0;
  while (span.first + kWord <= kScreenWidth) {
    std::memcpy(&x, a + span.first, kWord);
    std::memcpy(&y, b + span.first, kWord);
    if (x != y) break;
    span.first += kWord;
  }
  while (a[span.first] == b[span.first]) ++span.first;
  while (span.last - kWord + 1 > span.first) {
    std::memcpy(&x, a + span.last - kWord + 1, kWord);
    std::memcpy(&y, b + span.last - kWord + 1, kWord);
    if (x != y) break;
    span.last -= kWord;
  }
  while (a[span.last] == b[span.last]) --span.last;
  return span;
}

}  // namespace

void FindChanges(const Page& before, const Page& page, Changes& changes) {
  changes.box = {kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    ColumnSpan& span = changes.rows[static_cast<size_t>(y)];
    if (std::memcmp(Row(before, y), Row(page, y), kScreenWidth) == 0) {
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
  if (!shown_) {
    shown_ = true;
    copies_[now_] = page;
    palette_ = palette;
    changes_ = Changes{};
    stale_.fill(true);
    return changes_;
  }
  FindChanges(copies_[now_], page, changes_);
  changes_.first = false;
  changes_.paletteChanged = palette != palette_;
  // The other copy becomes the page shown: it differs from it at most where
  // it differed from the page shown last, and where that differs from this.
  const size_t other = 1 - now_;
  for (int y = 0; y < kScreenHeight; ++y) {
    const bool changed = !changes_.rows[static_cast<size_t>(y)].empty();
    if (stale_[static_cast<size_t>(y)] || changed) {
      std::memcpy(copies_[other].data() + static_cast<size_t>(y) * kScreenWidth, Row(page, y), kScreenWidth);
    }
    stale_[static_cast<size_t>(y)] = changed;
  }
  now_ = other;
  changes_.before = &copies_[1 - now_];
  palette_ = palette;
  return changes_;
}

void ShownPages::Reset() {
  shown_ = false;
  changes_ = Changes{};
}

}  // namespace platform
