// The window's picture made from the page: held against a box filter worked
// out here in floating point, and made again row by row as the page changes.

#include "platform/raster/stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace platform;

PixelTable TableOf(const Palette& palette) {
  PixelTable table;
  for (size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | palette[i];
  return table;
}

// Runs of colours, a few pixels long, in no order, as on a real screen but
// with more edges.
Page RandomPage(unsigned seed) {
  std::mt19937 random(seed);
  Page page;
  for (size_t at = 0; at < page.size();) {
    const auto colour = static_cast<uint8_t>(random() % kColourCount);
    for (size_t run = 1 + random() % 5; run > 0 && at < page.size(); --run) page[at++] = colour;
  }
  return page;
}

// How much of picture interval [i, i + 1) page cell c covers, each of the
// `count` cells being size / count picture units long.
double Overlap(int i, int c, int size, int count) {
  const double cell = static_cast<double>(size) / count;
  return std::max(0.0, std::min(i + 1.0, (c + 1) * cell) - std::max<double>(i, c * cell));
}

// The picture as a box filter gives it: every picture pixel the average of
// the page pixels under it, weighed by the area each covers.
std::vector<uint32_t> Reference(const Page& page, const Palette& palette, int width, int height) {
  std::vector<uint32_t> picture(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    const int top = y * kScreenHeight / height;
    for (int x = 0; x < width; ++x) {
      const int left = x * kScreenWidth / width;
      double sum[3] = {0, 0, 0};
      for (int py = std::max(top - 1, 0); py <= std::min(top + 2, kScreenHeight - 1); ++py) {
        const double dy = Overlap(y, py, height, kScreenHeight);
        for (int px = std::max(left - 1, 0); px <= std::min(left + 2, kScreenWidth - 1); ++px) {
          const double area = dy * Overlap(x, px, width, kScreenWidth);
          const uint32_t rgb = palette[page[static_cast<size_t>(py * kScreenWidth + px)]];
          for (int channel = 0; channel < 3; ++channel) sum[channel] += area * ((rgb >> (16 - 8 * channel)) & 0xFF);
        }
      }
      uint32_t rgb = 0;
      for (int channel = 0; channel < 3; ++channel) {
        rgb |= static_cast<uint32_t>(std::lround(sum[channel])) << (16 - 8 * channel);
      }
      picture[static_cast<size_t>(y * width + x)] = 0xFF000000u | rgb;
    }
  }
  return picture;
}

// The whole picture of the page last updated.
std::vector<uint32_t> Picture(const Stretch& stretch) {
  std::vector<uint32_t> picture(static_cast<size_t>(stretch.width() * stretch.height()));
  stretch.MakeRows({0, stretch.height() - 1}, picture.data(), stretch.width());
  return picture;
}

// The first pixel that differs from the reference by more than `tolerance` in
// a channel, "" where none does.
std::string Difference(const Stretch& stretch, const std::vector<uint32_t>& expected, int tolerance) {
  const std::vector<uint32_t> picture = Picture(stretch);
  for (int y = 0; y < stretch.height(); ++y) {
    for (int x = 0; x < stretch.width(); ++x) {
      const size_t at = static_cast<size_t>(y * stretch.width() + x);
      const uint32_t got = picture[at];
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((expected[at] >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
          char text[96];
          std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, not %08X", x, y, got, expected[at]);
          return text;
        }
      }
    }
  }
  return "";
}

TEST(Taps, EveryPageRowGetsTheSameShareOfThePicture) {
  for (int size : {350, 351, 480, 700, 960, 1080, 1920}) {
    SCOPED_TRACE(size);
    const std::vector<Tap> taps = Taps(size, kScreenHeight);
    ASSERT_EQ(taps.size(), static_cast<size_t>(size));
    std::vector<int> share(kScreenHeight, 0);
    int last = 0;
    for (const Tap& tap : taps) {
      ASSERT_GE(tap.first, last);
      ASSERT_GE(tap.weight, 0);
      ASSERT_LT(tap.weight, kFullWeight);
      ASSERT_LT(tap.first + (tap.weight > 0 ? 1 : 0), kScreenHeight);
      share[static_cast<size_t>(tap.first)] += kFullWeight - tap.weight;
      if (tap.weight > 0) share[static_cast<size_t>(tap.first + 1)] += tap.weight;
      last = tap.first;
    }
    // size / 350 picture rows each, but for the rounding of the two weights
    // at either edge.
    const double expected = kFullWeight * static_cast<double>(size) / kScreenHeight;
    for (int row = 0; row < kScreenHeight; ++row) EXPECT_NEAR(share[static_cast<size_t>(row)], expected, 1.0) << row;
  }
}

TEST(Stretch, IsTheBoxFilteredPageWithinOneUnit) {
  struct Size {
    int width, height;
    int tolerance;  // a width that is no whole multiple of 640 blends twice
  };
  const std::vector<Size> sizes = {{640, 350, 0}, {640, 480, 1}, {1280, 960, 1}, {1920, 1440, 1}, {2560, 1920, 1},
                                   {800, 600, 2},  {1440, 1080, 2}, {645, 484, 2}};
  Palette palette = kStandardPalette;
  palette[0] = kStandardPalette[7];
  const Page page = RandomPage(1);
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    Stretch stretch(size.width, size.height);
    const RowSpan made = stretch.Update(page, TableOf(palette));
    EXPECT_EQ(made.first, 0);
    EXPECT_EQ(made.last, size.height - 1);
    EXPECT_EQ(Difference(stretch, Reference(page, palette, size.width, size.height), size.tolerance), "");
  }
}

TEST(Stretch, SmallerThanThePageStillShowsEachColourWhole) {
  // Below 640 x 350 a picture row blends two page rows and skips others; a
  // page of one colour stays that colour.
  Page page;
  page.fill(9);
  Stretch stretch(160, 120);
  stretch.Update(page, TableOf(kStandardPalette));
  const std::vector<uint32_t> picture = Picture(stretch);
  for (int i = 0; i < 160 * 120; ++i) ASSERT_EQ(picture[static_cast<size_t>(i)], 0xFF000000u | kStandardPalette[9]) << i;
}

// After any change, told as the graphics service works it out for the page
// shown, the picture with the rows that the update names made again is the
// one made from scratch, and those rows are the ones that show a page row
// that changed.
TEST(Stretch, MakesAgainWhatChangedAndNothingElse) {
  struct Change {
    const char* name;
    std::vector<int> rows;  // page rows given other colours
    bool background;        // the background colour changes
  };
  const std::vector<Change> changes = {
      {"nothing", {}, false},          {"one row", {100}, false},      {"the first row", {0}, false},
      {"the last row", {349}, false},  {"far apart", {5, 300}, false}, {"a band", {120, 121, 122, 123}, false},
      {"the background", {}, true},
  };
  for (const auto& [width, height] : {std::pair{1280, 960}, std::pair{700, 525}}) {
    Stretch stretch(width, height);
    ShownPages shown;
    Page page = RandomPage(2);
    Palette palette = kStandardPalette;
    stretch.MarkChanged(shown.Show(page, palette));
    stretch.Update(shown.now(), TableOf(palette));
    std::vector<uint32_t> picture = Picture(stretch);
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) + " at " + std::to_string(width));
      const std::vector<uint32_t> before = picture;
      for (int row : change.rows) {
        for (int x = 0; x < kScreenWidth; x += 3) {
          uint8_t& pixel = page[static_cast<size_t>(row * kScreenWidth + x)];
          pixel = static_cast<uint8_t>((pixel + 5) % kColourCount);
        }
      }
      if (change.background) palette[0] = palette[0] == 0 ? kStandardPalette[7] : 0;
      stretch.MarkChanged(shown.Show(page, palette));
      const RowSpan made = stretch.Update(shown.now(), TableOf(palette));
      if (!made.empty()) stretch.MakeRows(made, picture.data() + made.first * width, width);

      Stretch fresh(width, height);
      fresh.Update(page, TableOf(palette));
      ASSERT_TRUE(picture == Picture(fresh));
      // The rows outside the span were left as they were, and needed no change.
      std::vector<bool> differs(static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        differs[static_cast<size_t>(y)] = !std::equal(before.begin() + y * width, before.begin() + (y + 1) * width,
                                                      picture.begin() + y * width);
      }
      const auto first = std::find(differs.begin(), differs.end(), true);
      if (first == differs.end()) {
        EXPECT_TRUE(made.empty());
        continue;
      }
      const int firstRow = static_cast<int>(first - differs.begin());
      const int lastRow = static_cast<int>(differs.rend() - std::find(differs.rbegin(), differs.rend(), true)) - 1;
      // The span reaches no further than the picture rows that show the
      // changed page rows: one more on either side at most, a blended row
      // whose colours happen to come out the same.
      EXPECT_LE(made.first, firstRow);
      EXPECT_GE(made.last, lastRow);
      EXPECT_GE(made.first, firstRow - 1);
      EXPECT_LE(made.last, lastRow + 1);
    }
  }
}

// Pages shown while the picture is not made (a minimised window): what each
// changed adds up, and the next update makes every row that any of them
// changed, whichever page changed it.
TEST(Stretch, ChangesMarkedBetweenUpdatesAddUp) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 960;
  Stretch stretch(kWidth, kHeight);
  ShownPages shown;
  Page page = RandomPage(3);
  stretch.MarkChanged(shown.Show(page, kStandardPalette));
  stretch.Update(shown.now(), TableOf(kStandardPalette));
  std::vector<uint32_t> picture = Picture(stretch);
  // Three pages shown, the first two changing rows that the last leaves.
  for (const int row : {40, 200, 310}) {
    for (int x = 0; x < kScreenWidth; x += 2) {
      uint8_t& pixel = page[static_cast<size_t>(row * kScreenWidth + x)];
      pixel = static_cast<uint8_t>((pixel + 3) % kColourCount);
    }
    stretch.MarkChanged(shown.Show(page, kStandardPalette));
  }
  const RowSpan made = stretch.Update(shown.now(), TableOf(kStandardPalette));
  ASSERT_FALSE(made.empty());
  EXPECT_LE(made.first, 40 * kHeight / kScreenHeight);
  EXPECT_GE(made.last, 310 * kHeight / kScreenHeight);
  stretch.MakeRows(made, picture.data() + made.first * kWidth, kWidth);
  Stretch fresh(kWidth, kHeight);
  fresh.Update(page, TableOf(kStandardPalette));
  EXPECT_TRUE(picture == Picture(fresh));
  // And nothing is left over for the update after.
  EXPECT_TRUE(stretch.Update(shown.now(), TableOf(kStandardPalette)).empty());
}

}  // namespace
