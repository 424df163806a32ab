// Seeded random drawing: thousands of lines, bars, polygons, bevelled boxes
// and texts at random places, most of them far outside their viewport,
// checked for pixels written outside the clip rectangle; and a checksum of
// what they drew, so that any change in rasterisation shows.
//
// NOTE: a change of a checksum below means that some operation now puts
// different pixels on the page. When that change is intended, run the test,
// look at the page it wrote (the failure message names the PNG) and paste
// the checksum it printed in place of the old one.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "display/display.h"
#include "platform/raster/draw.h"
#include "platform/session/font_files.h"
#include "platform/raster/font.h"
#include "platform/gfx/gfx.h"
#include "platform/raster/page.h"
#include "platform/record/png_file.h"
#include "platform/raster/text.h"
#include "tests/support/headless.h"
#include "tests/support/run_armsim.h"
#include "tests/support/soak.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;
using platform::Rect;

constexpr uint32_t kSeed = 20240601;

// A random source that draws the same numbers with every compiler and
// library: the engine is fixed by the language, the ranges are our own.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // A whole number from lo to hi, both included.
  int In(int lo, int hi) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    return static_cast<int>(lo + static_cast<int64_t>(engine_() % span));
  }
  bool OneIn(int n) { return In(1, n) == 1; }
  // A coordinate relative to a viewport `size` pixels long: near it, at its
  // edges, or anywhere in the 16-bit range.
  int Coordinate(int size) {
    switch (In(0, 4)) {
      case 0:
      case 1: return In(-size, 2 * size);
      case 2: return In(-1, 1) + (OneIn(2) ? 0 : size - 1);
      case 3: return In(-3 * kScreenWidth, 3 * kScreenWidth);
      default: return In(-32768, 32767);
    }
  }
  // A viewport: whole screen, a single row or column, a single pixel, or any.
  Rect Viewport() {
    Rect r{};
    r.left = In(0, kScreenWidth - 1);
    r.top = In(0, kScreenHeight - 1);
    r.right = In(r.left, kScreenWidth - 1);
    r.bottom = In(r.top, kScreenHeight - 1);
    switch (In(0, 7)) {
      case 0: return {0, 0, kScreenWidth - 1, kScreenHeight - 1};
      case 1: r.bottom = r.top; break;
      case 2: r.right = r.left; break;
      case 3: r.right = r.left; r.bottom = r.top; break;
      default: break;
    }
    return r;
  }
  platform::Pattern AnyPattern() {
    if (OneIn(2)) return platform::FillPattern(In(0, platform::kPatternCount));
    platform::Pattern pattern{};
    for (uint8_t& row : pattern) row = static_cast<uint8_t>(In(0, 255));
    return pattern;
  }
  std::string Text() {
    std::string text;
    const int length = In(0, 12);
    for (int i = 0; i < length; ++i) text += static_cast<char>(OneIn(10) ? In(1, 255) : In(32, 126));
    return text;
  }

 private:
  std::mt19937 engine_;
};

struct Outside {
  bool found = false;
  int x = 0;
  int y = 0;
};

// The first pixel outside rectangle r for which changed(x, y) holds.
template <typename Changed>
Outside FirstOutside(const Rect& r, Changed changed) {
  for (int y = 0; y < kScreenHeight; ++y) {
    const bool rowOutside = y < r.top || y > r.bottom;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!rowOutside && x == r.left) x = r.right + 1;
      if (x < kScreenWidth && changed(x, y)) return {true, x, y};
    }
  }
  return {};
}

// Adds the bytes of rectangle r of a page to a running CRC-32.
uint32_t CrcOf(uint32_t crc, const uint8_t* page, const Rect& r) {
  for (int y = r.top; y <= r.bottom; ++y) {
    crc = static_cast<uint32_t>(
        crc32(crc, page + y * kScreenWidth + r.left, static_cast<uInt>(r.right - r.left + 1)));
  }
  return crc;
}

// Writes the page as a PNG for a look, bytes that are no colour as black.
std::string SavePage(const Page& page, const std::string& name) {
  auto shown = std::make_unique<Page>(page);
  for (uint8_t& pixel : *shown) pixel = pixel < platform::kColourCount ? pixel : 0;
  const std::string path = MakeTempFolder() + "/" + name;
  std::string error;
  if (!platform::WritePng(path, *shown, platform::kStandardPalette, error)) return "(not written: " + error + ")";
  return path;
}

// ---------------------------------------------------------------------------
// The rasterisers, straight into a page with guard bytes on both sides.

constexpr size_t kGuardSize = 4096;
constexpr uint8_t kGuard = 0xA5;
// What the bytes outside the clip rectangle hold during an operation: no
// colour index, so that any write there shows.
constexpr uint8_t kUntouchable = 0xE7;

struct GuardedPage {
  std::array<uint8_t, kGuardSize> before;
  Page page;
  std::array<uint8_t, kGuardSize> after;
};
static_assert(sizeof(GuardedPage) == 2 * kGuardSize + sizeof(Page), "the guards must touch the page");

// The first byte outside the clip rectangle that is no longer untouchable;
// row by row, as the check runs after every operation.
Outside FirstWritten(const Page& page, const Rect& clip) {
  static const std::array<uint8_t, kScreenWidth> untouchable = [] {
    std::array<uint8_t, kScreenWidth> row{};
    row.fill(kUntouchable);
    return row;
  }();
  auto check = [&](int y, int from, int to) -> Outside {  // columns from to to - 1
    const uint8_t* row = page.data() + y * kScreenWidth;
    if (from >= to || std::memcmp(row + from, untouchable.data(), static_cast<size_t>(to - from)) == 0) return {};
    for (int x = from; x < to; ++x) {
      if (row[x] != kUntouchable) return {true, x, y};
    }
    return {};
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    const bool rowInside = y >= clip.top && y <= clip.bottom;
    Outside found = rowInside ? check(y, 0, clip.left) : check(y, 0, kScreenWidth);
    if (!found.found && rowInside) found = check(y, clip.right + 1, kScreenWidth);
    if (found.found) return found;
  }
  return {};
}

struct Fonts {
  platform::Font triplex;
  platform::Font sansSerif;
};

TEST(RandomDrawing, RasterisersWriteOnlyInsideTheClipRectangle) {
  Fonts fonts;
  std::string error;
  ASSERT_TRUE(platform::LoadFont(std::string(platform::kSystemFontFolder) + "/rowmant.jhf", fonts.triplex, error)) << error;
  ASSERT_TRUE(platform::LoadFont(std::string(platform::kSystemFontFolder) + "/futural.jhf", fonts.sansSerif, error)) << error;

  std::array<uint8_t, kGuardSize> guards;
  guards.fill(kGuard);
  auto guarded = std::make_unique<GuardedPage>();
  guarded->before = guards;
  guarded->after = guards;
  guarded->page.fill(0);
  Page& page = guarded->page;
  Random random(kSeed);
  uint32_t crc = 0;
  // The checksum covers the first operations; `./build.sh soak` sets many
  // more, which are checked for the clip alone.
  constexpr int64_t kChecksummed = 20000;
  const int64_t operations = SoakCount("ARMSIM_TEST_PRIMITIVES", kChecksummed);
  ASSERT_GE(operations, kChecksummed) << "ARMSIM_TEST_PRIMITIVES must be a whole number of at least " << kChecksummed;
  std::vector<int16_t> points;

  for (int64_t op = 0; op < operations; ++op) {
    const Rect viewport = random.Viewport();
    const bool clipping = !random.OneIn(8);
    const Rect clip = clipping ? viewport : Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    const platform::Target target = {&page, viewport.left, viewport.top, clip};
    const int width = viewport.right - viewport.left + 1;
    const int height = viewport.bottom - viewport.top + 1;

    // Everything outside the clip rectangle is made untouchable.
    for (int y = 0; y < kScreenHeight; ++y) {
      uint8_t* row = page.data() + y * kScreenWidth;
      if (y < clip.top || y > clip.bottom) {
        std::fill(row, row + kScreenWidth, kUntouchable);
      } else {
        std::fill(row, row + clip.left, kUntouchable);
        std::fill(row + clip.right + 1, row + kScreenWidth, kUntouchable);
      }
    }

    const uint8_t colour = static_cast<uint8_t>(random.In(0, 15));
    const int kind = random.In(0, 3);
    switch (kind) {
      case 0:
        platform::DrawLine(target, random.Coordinate(width), random.Coordinate(height), random.Coordinate(width),
                           random.Coordinate(height), colour);
        break;
      case 1: {
        const platform::Pattern pattern = random.AnyPattern();
        platform::FillRect(target, random.Coordinate(width), random.Coordinate(height), random.Coordinate(width),
                           random.Coordinate(height), pattern, colour);
        break;
      }
      case 2: {
        const int count = random.In(3, 12);
        points.clear();
        // Coordinates are 16-bit, as fillpoly takes them.
        for (int i = 0; i < count; ++i) {
          points.push_back(static_cast<int16_t>(random.Coordinate(width)));
          points.push_back(static_cast<int16_t>(random.Coordinate(height)));
        }
        const platform::Pattern pattern = random.AnyPattern();
        platform::FillPolygon(target, count, points.data(), pattern, colour);
        break;
      }
      default: {
        const platform::Font& font = random.OneIn(2) ? fonts.triplex : fonts.sansSerif;
        const platform::TextLayout layout = {platform::TextScale(random.In(1, 4)), random.In(0, 1), random.In(0, 2),
                                             random.In(0, 2)};
        const std::string text = random.Text();
        // Mostly somewhere in the viewport: a text is small beside the
        // 16-bit range.
        const bool near = !random.OneIn(3);
        const int x = near ? random.In(0, width - 1) : random.Coordinate(width);
        const int y = near ? random.In(0, height - 1) : random.Coordinate(height);
        platform::DrawText(target, font, layout, x, y, text.c_str(), colour);
        break;
      }
    }

    ASSERT_EQ(guarded->before, guards) << "operation " << op << " (kind " << kind << ") wrote before the page";
    ASSERT_EQ(guarded->after, guards) << "operation " << op << " (kind " << kind << ") wrote after the page";
    const Outside written = FirstWritten(page, clip);
    ASSERT_FALSE(written.found) << "operation " << op << " (kind " << kind << ") wrote (" << written.x << ", "
                                << written.y << ") outside the clip (" << clip.left << ", " << clip.top << ")-("
                                << clip.right << ", " << clip.bottom << ")";
    if (op < kChecksummed) crc = CrcOf(crc, page.data(), clip);
    if (op == kChecksummed - 1) {
      constexpr uint32_t kExpected = 0x033884ef;
      EXPECT_EQ(crc, kExpected) << "rasterisation changed: new checksum 0x" << std::hex << crc
                                << "; last page written to " << SavePage(page, "rasterisers.png");
    }
  }
  std::cout << operations << " random primitives, the first " << kChecksummed << " checksummed\n";
}

// ---------------------------------------------------------------------------
// The drawing calls, through the graphics mode's viewport, both pages.

using GraphicsCalls = HeadlessTest;

// What the test knows of both pages: read back after each operation.
struct Pages {
  std::array<std::vector<uint8_t>, 2> pixels{std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0),
                                             std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0)};
};

TEST_F(GraphicsCalls, DrawOnlyInsideTheViewport) {
  Random random(kSeed + 1);
  Pages known;
  int active = 0;
  Rect viewport = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  bool clipping = true;
  uint32_t crc = 0;
  std::vector<uint8_t> now(kScreenWidth * kScreenHeight);
  std::vector<int16_t> points;
  constexpr int kOperations = 1500;

  // The active page as it is now, read through the viewport in force.
  auto readPage = [&]() {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        now[static_cast<size_t>(y * kScreenWidth + x)] =
            static_cast<uint8_t>(getpixel(x - viewport.left, y - viewport.top));
      }
    }
  };

  for (int op = 0; op < kOperations; ++op) {
    // Now and then another page, another viewport (some of them refused) or
    // other text settings.
    if (random.OneIn(40)) {
      active = 1 - active;
      setactivepage(active);
      readPage();
      ASSERT_EQ(now, known.pixels[static_cast<size_t>(active)]) << "page " << active << " changed out of sight";
    }
    if (random.OneIn(3)) {
      if (random.OneIn(10)) {
        // Corners the wrong way round, or off the screen: refused, and the
        // viewport stays.
        const int left = random.In(1, kScreenWidth - 1);
        const int top = random.In(0, kScreenHeight - 1);
        if (random.OneIn(2)) {
          setviewport(left, top, random.In(0, left - 1), random.In(top, kScreenHeight - 1), 1);
        } else {
          setviewport(random.In(-32768, -1), top, left, random.In(kScreenHeight, 32767), 1);
        }
      } else {
        viewport = random.Viewport();
        clipping = !random.OneIn(8);
        setviewport(viewport.left, viewport.top, viewport.right, viewport.bottom, clipping ? 1 : 0);
      }
    }
    const int width = viewport.right - viewport.left + 1;
    const int height = viewport.bottom - viewport.top + 1;
    auto x = [&]() { return static_cast<int16_t>(random.Coordinate(width)); };
    auto y = [&]() { return static_cast<int16_t>(random.Coordinate(height)); };

    setcolor(random.In(0, 15));
    const int kind = random.In(0, 4);
    switch (kind) {
      case 0:
        line(x(), y(), x(), y());
        break;
      case 1:
        setfillstyle(random.In(0, 13), random.In(0, 15));
        bar(x(), y(), x(), y());
        break;
      case 2: {
        const int count = random.In(3, 10);
        points.clear();
        for (int i = 0; i < count; ++i) {
          points.push_back(x());
          points.push_back(y());
        }
        setfillstyle(random.In(0, 13), random.In(0, 15));
        fillpoly(count, points.data());
        break;
      }
      case 3:
        ButtonBox(x(), y(), x(), y(), static_cast<int16_t>(random.In(0, 1)));
        break;
      default: {
        settextstyle(random.OneIn(2) ? 1 : 3, 0, random.In(1, 4));
        settextjustify(random.In(0, 2), random.In(0, 2));
        const std::string text = random.Text();
        outtextxy(x(), y(), text.c_str());
        break;
      }
    }

    readPage();
    std::vector<uint8_t>& before = known.pixels[static_cast<size_t>(active)];
    const Rect clip = clipping ? viewport : Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1};
    const Outside written = FirstOutside(clip, [&](int px, int py) {
      const size_t at = static_cast<size_t>(py * kScreenWidth + px);
      return now[at] != before[at];
    });
    ASSERT_FALSE(written.found) << "operation " << op << " (kind " << kind << ") wrote (" << written.x << ", "
                                << written.y << ") outside the viewport (" << clip.left << ", " << clip.top << ")-("
                                << clip.right << ", " << clip.bottom << ")";
    before = now;
    crc = CrcOf(crc, now.data(), clip);
  }

  constexpr uint32_t kExpected = 0xaf2545ca;
  EXPECT_EQ(crc, kExpected) << "drawing changed: new checksum 0x" << std::hex << crc;
}

}  // namespace
