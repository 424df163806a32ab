#pragma once
// What differs between the page shown and the page shown before it. The
// graphics service works it out once, at each page shown, and hands it to the
// screen and the recorders with the page, so that none of them keeps a copy
// of its own to find out.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/raster/page.h"

namespace platform {

// The changed columns of one row, first to last; none where first > last.
struct ColumnSpan {
  int first = 0;
  int last = -1;
  bool empty() const { return first > last; }
};

struct Changes {
  // There is no page before (the first shown): every pixel counts as changed.
  bool first = true;
  // The palette differs from the one before: every pixel shows another colour.
  bool paletteChanged = false;
  // The smallest rectangle that holds every pixel whose colour index differs
  // from the page before; top > bottom where none does (or where `first`).
  Rect box = {0, 0, -1, -1};
  // Each row's changed columns, within box.
  std::array<ColumnSpan, kScreenHeight> rows = {};
  // The page shown before, valid until the next page is shown; null where
  // `first`.
  const Page* before = nullptr;
  // The place of this page among those shown, 1 for the first: a recorder
  // that takes only some of them can tell whether `before` is the last
  // page it took.
  int64_t number = 0;

  // Every pixel is to be drawn anew.
  bool all() const { return first || paletteChanged; }
  // Nothing is to be drawn anew.
  bool none() const { return !all() && box.top > box.bottom; }
  // Whether page row `y` is to be drawn anew.
  bool RowChanged(int y) const { return all() || !rows[static_cast<size_t>(y)].empty(); }
};

// The pages shown, as copies: the last and the one before it, which the
// Changes hand out. Copying costs only the rows that changed.
class ShownPages {
 public:
  // Takes the page now shown and works out what differs from the one shown
  // before. The result and the pages it points to stay valid until the next
  // call.
  const Changes& Show(const Page& page, const Palette& palette);
  // Forgets every page: the next one shown is the first.
  void Reset();

  // The page last shown and its palette; blank before the first.
  const Page& now() const { return copies_[now_]; }
  const Palette& palette() const { return palette_; }
  const Changes& changes() const { return changes_; }

 private:
  int64_t shown_ = 0;  // pages shown since the last Reset
  std::array<Page, 2> copies_ = {};
  size_t now_ = 0;
  Palette palette_ = kStandardPalette;
  Changes changes_;
  // The rows in which the copy that is not `now` differs from `now`: those
  // that changed at the last Show (all of them after the first).
  std::array<bool, kScreenHeight> stale_ = {};
};

// The changes from `before` to `page`, as ShownPages works them out, into
// `changes` (its `before` and flags left as they are).
void FindChanges(const Page& before, const Page& page, Changes& changes);

}  // namespace platform
