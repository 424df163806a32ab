// What changed between two pages shown, as the graphics service hands it to
// the screens and the recorders.

#include <gtest/gtest.h>

#include <memory>

#include "platform/raster/changes.h"

namespace {

using platform::Changes;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;
using platform::Rect;
using platform::ShownPages;

// Pixels lie row by row, so (639, 349) is index 349 * 640 + 639 = 223999, the last one. Nothing
// checks the range: x and y must be on the page.
void Set(Page& page, int x, int y, uint8_t colour) { page[static_cast<size_t>(y * kScreenWidth + x)] = colour; }

TEST(Changes, TheFirstPageIsAllChangedWithNoPageBefore) {
  auto shown = std::make_unique<ShownPages>();
  auto page = std::make_unique<Page>();
  const Changes& changes = shown->Show(*page, platform::kStandardPalette);
  // make_unique zeroes the page, so even a page wholly of colour 0 must count as changed in every
  // row when nothing came before it.
  EXPECT_TRUE(changes.first);
  EXPECT_TRUE(changes.all());
  EXPECT_FALSE(changes.none());
  EXPECT_EQ(changes.before, nullptr);
  EXPECT_TRUE(changes.RowChanged(200));
}

// Pixels set at the edges of rows and of the screen, where a word-wise scan
// could miss them.
TEST(Changes, TheSmallestRectangleAndEachRowsColumnsOfWhatDiffers) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 2>> pixels;
    // Edges are inclusive: a single pixel has left equal to right and top equal to bottom.
    Rect box;
  };
  const Case cases[] = {
      {"one pixel at the top-left", {{0, 0}}, {0, 0, 0, 0}},
      {"one pixel at the bottom-right", {{639, 349}}, {639, 349, 639, 349}},
      {"a row's two ends", {{0, 100}, {639, 100}}, {0, 100, 639, 100}},
      {"inside one word, apart", {{9, 5}, {14, 7}}, {9, 5, 14, 7}},
      {"far apart", {{300, 20}, {5, 300}, {633, 40}}, {5, 20, 633, 300}},
  };
  for (const Case& c : cases) {
    auto shown = std::make_unique<ShownPages>();
    auto page = std::make_unique<Page>();
    // Shows the blank page first, as the one to compare with; without it the next Show would be a
    // first page and report everything as changed.
    shown->Show(*page, platform::kStandardPalette);
    for (const auto& [x, y] : c.pixels) Set(*page, x, y, 9);
    // The same Page object is altered in place and shown again, so the difference can only be
    // found against a copy kept from the earlier call.
    const Changes& changes = shown->Show(*page, platform::kStandardPalette);
    EXPECT_FALSE(changes.all()) << c.what;
    EXPECT_EQ(changes.box, c.box) << c.what;
    for (int y = 0; y < kScreenHeight; ++y) {
      // These starting values stand for an empty span: last stays -1 in a row without pixels. For
      // "far apart", row 20 gives 300 to 300, although the box runs from 5 to 633.
      int first = kScreenWidth;
      int last = -1;
      for (const auto& [px, py] : c.pixels) {
        if (py != y) continue;
        first = std::min(first, px);
        last = std::max(last, px);
      }
      const platform::ColumnSpan span = changes.rows[static_cast<size_t>(y)];
      // Rows inside the box can be empty too, such as row 100 of "far apart".
      if (last < 0) {
        EXPECT_TRUE(span.empty()) << c.what << ", row " << y;
      } else {
        EXPECT_EQ(span.first, first) << c.what << ", row " << y;
        EXPECT_EQ(span.last, last) << c.what << ", row " << y;
      }
    }
  }
}

// The copies are kept by the rows that changed: after pages that change
// different rows in turn, `before` and `now` must still be exactly the pages
// shown.
TEST(Changes, ThePagesHandedOutAreThePagesShownWhateverChangedBefore) {
  auto shown = std::make_unique<ShownPages>();
  std::vector<std::unique_ptr<Page>> history;
  auto page = std::make_unique<Page>();
  for (int step = 0; step < 12; ++step) {
    // Each step changes a few rows, some of them those of the step before.
    for (int k = 0; k < 3; ++k) Set(*page, (step * 37 + k) % kScreenWidth, (step * 5 + k * 60) % kScreenHeight,
                                    static_cast<uint8_t>(step % 15 + 1));
    const Changes& changes = shown->Show(*page, platform::kStandardPalette);
    EXPECT_EQ(shown->now(), *page) << "step " << step;
    // At step 0 there is no page before and history is still empty, so back() must not be called.
    if (step > 0) {
      ASSERT_NE(changes.before, nullptr);
      EXPECT_EQ(*changes.before, *history.back()) << "step " << step;
    }
    // Stored after the checks, so that back() is the previous step's page, and as a copy, because
    // the next step alters the page in place.
    history.push_back(std::make_unique<Page>(*page));
  }
}

TEST(Changes, TheSamePageChangesNothingAndAnotherPaletteChangesAll) {
  auto shown = std::make_unique<ShownPages>();
  auto page = std::make_unique<Page>();
  Set(*page, 10, 10, 4);
  shown->Show(*page, platform::kStandardPalette);
  EXPECT_TRUE(shown->Show(*page, platform::kStandardPalette).none());
  platform::Palette grey = platform::kStandardPalette;
  // One changed entry is enough: the page's bytes stay the same, yet all of it counts as changed.
  grey[0] = grey[7];
  const Changes& changes = shown->Show(*page, grey);
  EXPECT_TRUE(changes.paletteChanged);
  EXPECT_TRUE(changes.all());
  EXPECT_FALSE(changes.none());
  shown->Reset();
  EXPECT_TRUE(shown->Show(*page, grey).first);
}

TEST(Changes, EachPageShownHasItsNumberFromTheFirstOn) {
  auto shown = std::make_unique<ShownPages>();
  auto page = std::make_unique<Page>();
  for (int64_t number = 1; number <= 3; ++number) {
    Set(*page, 0, 0, static_cast<uint8_t>(number));
    EXPECT_EQ(shown->Show(*page, platform::kStandardPalette).number, number);
  }
  // The number counts calls to Show, not differences.
  EXPECT_EQ(shown->Show(*page, platform::kStandardPalette).number, 4) << "a page that changed nothing";
  shown->Reset();
  EXPECT_EQ(shown->Show(*page, platform::kStandardPalette).number, 1);
}

}  // namespace
