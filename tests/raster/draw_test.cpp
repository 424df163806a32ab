// The rasterisers: lines, patterned rectangles and polygons. Each is checked
// pixel for pixel against a plain reference form of what it must draw,
// unclipped and clipped to viewports at every side of the screen, on a page
// that holds a colour of its own beforehand, so that any pixel written
// outside the clip shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/draw.h"
#include "platform/gfx/gfx.h"
#include "platform/raster/page.h"
#include "tests/support/headless.h"

namespace {

using namespace platform;

constexpr Rect kScreen = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
constexpr uint8_t kBefore = 11;  // what a page holds before drawing
constexpr uint8_t kInk = 5;

// Viewports whose clip rectangle meets each side of the screen, and some
// only one pixel wide or high.
struct Viewport {
  const char* name;
  Rect rect;
};
const std::vector<Viewport> kViewports = {
    {"whole screen", kScreen},
    {"work area", {145, 23, 636, 273}},
    {"control area", {4, 279, 636, 346}},
    {"small box", {300, 100, 340, 130}},
    {"one column", {320, 0, 320, 349}},
    {"one row", {0, 175, 639, 175}},
    {"one pixel", {320, 175, 320, 175}},
    {"top-left corner", {0, 0, 9, 9}},
    {"bottom-right corner", {630, 340, 639, 349}},
};

bool Contains(const Rect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// A page to draw on and the targets that draw into it.
class Canvas {
 public:
  explicit Canvas(uint8_t fill = kBefore) : page_(std::make_unique<Page>()) { page_->fill(fill); }

  // Drawing through a viewport: its top-left corner is the origin.
  Target Through(const Rect& viewport) { return {page_.get(), viewport.left, viewport.top, viewport}; }
  Target Whole() { return Through(kScreen); }

  // Sets a screen pixel; pixels off the page are ignored.
  void Set(int x, int y, uint8_t colour) {
    if (Contains(kScreen, x, y)) (*page_)[static_cast<size_t>(y * kScreenWidth + x)] = colour;
  }
  uint8_t At(int x, int y) const { return (*page_)[static_cast<size_t>(y * kScreenWidth + x)]; }
  const Page& page() const { return *page_; }

 private:
  std::unique_ptr<Page> page_;
};

// Names the first pixel that differs and how many do.
testing::AssertionResult SamePixels(const Canvas& expected, const Canvas& actual) {
  if (expected.page() == actual.page()) return testing::AssertionSuccess();
  int differing = 0;
  std::string first;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (expected.At(x, y) == actual.At(x, y)) continue;
      if (differing++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                std::to_string(actual.At(x, y)) + ", expected " + std::to_string(expected.At(x, y));
      }
    }
  }
  if (differing == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << differing << " pixels differ; first " << first;
}

// ---------------------------------------------------------------- lines

// The textbook Bresenham line, stepping from the first end point to the
// second without any clipping: the minor coordinate moves once the error
// reaches half a pixel. Calls plot(x, y) for every pixel, off-screen ones too.
template <typename Plot>
void TextbookLine(int x1, int y1, int x2, int y2, Plot plot) {
  const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
  const int64_t dy = std::abs(static_cast<int64_t>(y2) - y1);
  const int sx = x2 >= x1 ? 1 : -1;
  const int sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  int x = x1;
  int y = y1;
  int64_t decision = 2 * minor - major;
  for (int64_t k = 0; k <= major; ++k) {
    plot(x, y);
    if (decision >= 0) {
      (xMajor ? y : x) += xMajor ? sy : sx;
      decision -= 2 * major;
    }
    decision += 2 * minor;
    (xMajor ? x : y) += xMajor ? sx : sy;
  }
}

// The textbook line's pixels inside `clip`, in `colour`.
void ExpectedLine(Canvas& canvas, const Rect& clip, int x1, int y1, int x2, int y2, uint8_t colour) {
  TextbookLine(x1, y1, x2, y2, [&](int x, int y) {
    if (Contains(clip, x, y)) canvas.Set(x, y, colour);
  });
}

struct Line {
  int x1, y1, x2, y2;  // screen coordinates
};

std::string Describe(const Line& l) {
  return "line (" + std::to_string(l.x1) + ", " + std::to_string(l.y1) + ")-(" + std::to_string(l.x2) +
         ", " + std::to_string(l.y2) + ")";
}

// Lines on the screen: every octant from the centre, steep and shallow,
// diagonals, straight ones, single points, and slopes that meet a half pixel
// exactly (major span even).
std::vector<Line> OnScreenLines() {
  std::vector<Line> lines = {
      {320, 175, 520, 212}, {320, 175, 357, 325}, {320, 175, 283, 325}, {320, 175, 120, 212},
      {320, 175, 120, 138}, {320, 175, 283, 25},  {320, 175, 357, 25},  {320, 175, 520, 138},
      {320, 175, 420, 275}, {320, 175, 220, 75},  {320, 175, 420, 75},  {320, 175, 220, 275},
      {0, 0, 639, 349},     {639, 0, 0, 349},     {0, 175, 639, 175},   {320, 0, 320, 349},
      {639, 10, 0, 10},     {10, 349, 10, 0},     {17, 33, 17, 33},     {0, 0, 10, 5},
      {10, 5, 0, 0},        {0, 0, 5, 10},        {5, 10, 0, 0},        {600, 300, 602, 301},
  };
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> x(0, kScreenWidth - 1);
  std::uniform_int_distribution<int> y(0, kScreenHeight - 1);
  for (int i = 0; i < 300; ++i) lines.push_back({x(random), y(random), x(random), y(random)});
  return lines;
}

// Lines that start, end or lie wholly off the screen, out to the ends of the
// 16-bit range.
std::vector<Line> OffScreenLines() {
  std::vector<Line> lines = {
      {-50, 20, 100, 200},         {700, 10, 300, 340},        {200, -80, 260, 300},
      {400, 420, 100, 0},          {-1000, -500, 1500, 900},   {-100, -100, -10, 400},
      {-5, 100, 645, 101},         {320, -10, 321, 360},       {-32768, -32768, 32767, 32767},
      {-32768, 32767, 32767, -32768}, {32767, 100, -32768, 200}, {100, -32768, 300, 32767},
      {-32768, 0, 32767, 1},       {0, -32768, 1, 32767},      {-32768, 175, 32767, 175},
      {320, 32767, 320, -32768},   {32767, 32767, 32767, -32768}, {-32768, -32768, -32767, -32767},
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> near(-800, 1400);
  std::uniform_int_distribution<int> far(-32768, 32767);
  for (int i = 0; i < 200; ++i) lines.push_back({near(random), near(random), near(random), near(random)});
  for (int i = 0; i < 60; ++i) lines.push_back({far(random), far(random), far(random), far(random)});
  return lines;
}

TEST(DrawLine, IncludesBothEndPointsInEitherDirection) {
  struct Case {
    Line line;
    std::vector<std::pair<int, int>> pixels;
  };
  const std::vector<Case> cases = {
      {{10, 10, 13, 11}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {{13, 11, 10, 10}, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
      {{50, 20, 51, 25}, {{50, 20}, {50, 21}, {50, 22}, {51, 23}, {51, 24}, {51, 25}}},
      {{51, 25, 50, 20}, {{50, 20}, {50, 21}, {50, 22}, {51, 23}, {51, 24}, {51, 25}}},
      // Half way at the middle step: the pixel after it moves.
      {{50, 20, 51, 24}, {{50, 20}, {50, 21}, {51, 22}, {51, 23}, {51, 24}}},
      {{30, 30, 30, 30}, {{30, 30}}},
      {{40, 40, 43, 40}, {{40, 40}, {41, 40}, {42, 40}, {43, 40}}},
      {{60, 43, 60, 40}, {{60, 40}, {60, 41}, {60, 42}, {60, 43}}},
      {{70, 70, 67, 73}, {{70, 70}, {69, 71}, {68, 72}, {67, 73}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.line));
    Canvas expected;
    for (const auto& [x, y] : c.pixels) expected.Set(x, y, kInk);
    Canvas actual;
    DrawLine(actual.Whole(), c.line.x1, c.line.y1, c.line.x2, c.line.y2, kInk);
    EXPECT_TRUE(SamePixels(expected, actual));
  }
}

// On the whole screen a line is the textbook line, pixel for pixel; so the
// reference below is what drawing the same line without clipping gives.
TEST(DrawLine, UnclippedIsTheTextbookLine) {
  for (const Line& l : OnScreenLines()) {
    SCOPED_TRACE(Describe(l));
    Canvas expected;
    ExpectedLine(expected, kScreen, l.x1, l.y1, l.x2, l.y2, kInk);
    Canvas actual;
    DrawLine(actual.Whole(), l.x1, l.y1, l.x2, l.y2, kInk);
    ASSERT_TRUE(SamePixels(expected, actual));
  }
}

// Clipping keeps exactly the pixels of the unclipped line that lie inside the
// viewport, and writes nothing else, wherever the line starts.
TEST(DrawLine, ClippingKeepsExactlyTheUnclippedPixelsInside) {
  std::vector<Line> lines = OnScreenLines();
  const std::vector<Line> off = OffScreenLines();
  lines.insert(lines.end(), off.begin(), off.end());
  for (const Viewport& v : kViewports) {
    SCOPED_TRACE(v.name);
    for (const Line& l : lines) {
      SCOPED_TRACE(Describe(l));
      Canvas expected;
      ExpectedLine(expected, v.rect, l.x1, l.y1, l.x2, l.y2, kInk);
      Canvas actual;
      // Viewport coordinates: the same screen line.
      const int ox = v.rect.left;
      const int oy = v.rect.top;
      DrawLine(actual.Through(v.rect), l.x1 - ox, l.y1 - oy, l.x2 - ox, l.y2 - oy, kInk);
      ASSERT_TRUE(SamePixels(expected, actual));
    }
  }
}

// ---------------------------------------------------------------- bars

// Pixel (x, y) of the screen as a bar in `pattern` must show it.
uint8_t PatternPixel(const Pattern& pattern, int x, int y, uint8_t colour) {
  const bool set = (pattern[static_cast<size_t>(y % 8)] >> (7 - x % 8)) & 1;
  return set ? colour : 0;
}

struct Box {
  int left, top, right, bottom;  // screen coordinates, in any order
};

TEST(FillRect, FillsBothCornersClippedAtEverySide) {
  // Relative to a viewport (300, 100)-(340, 130): inside, across each side,
  // beyond each side, across all four, exactly on the edges, corners in
  // either order, single pixels, and the whole 16-bit range.
  const std::vector<Box> boxes = {
      {310, 105, 320, 110},      {320, 110, 310, 105},      {290, 105, 305, 110},
      {335, 105, 360, 110},      {310, 90, 320, 101},       {310, 125, 320, 200},
      {250, 105, 299, 110},      {341, 105, 400, 110},      {310, 20, 320, 99},
      {310, 131, 320, 349},      {200, 50, 500, 200},       {300, 100, 340, 130},
      {340, 130, 300, 100},      {315, 115, 315, 115},      {300, 130, 300, 130},
      {-32768, -32768, 32767, 32767}, {32767, 32767, -32768, -32768}, {-32768, 105, 305, 105},
      {0, 0, 639, 349},          {639, 349, 0, 0},          {0, 0, 0, 0},
  };
  const Pattern& solid = FillPattern(1);
  for (const Viewport& v : kViewports) {
    SCOPED_TRACE(v.name);
    for (const Box& b : boxes) {
      SCOPED_TRACE("box (" + std::to_string(b.left) + ", " + std::to_string(b.top) + ")-(" +
                   std::to_string(b.right) + ", " + std::to_string(b.bottom) + ")");
      const Rect inside = {std::max({std::min(b.left, b.right), v.rect.left}),
                           std::max({std::min(b.top, b.bottom), v.rect.top}),
                           std::min({std::max(b.left, b.right), v.rect.right}),
                           std::min({std::max(b.top, b.bottom), v.rect.bottom})};
      Canvas expected;
      for (int y = inside.top; y <= inside.bottom; ++y) {
        for (int x = inside.left; x <= inside.right; ++x) {
          expected.Set(x, y, kInk);
        }
      }
      Canvas actual;
      const int ox = v.rect.left;
      const int oy = v.rect.top;
      FillRect(actual.Through(v.rect), b.left - ox, b.top - oy, b.right - ox, b.bottom - oy, solid, kInk);
      ASSERT_TRUE(SamePixels(expected, actual));
    }
  }
}

// Every pattern sits on the screen's 8 x 8 grid whatever the viewport: the
// same bit at the same screen pixel. Clear cells are written with colour 0,
// not left as they were.
TEST(FillRect, PatternsAreAlignedToTheScreenAndClearCellsTakeColourZero) {
  // Viewport origins at every remainder of 8 across both axes.
  const std::vector<Rect> viewports = {
      kScreen, {3, 5, 639, 349}, {145, 23, 636, 273}, {4, 279, 636, 346}, {7, 1, 200, 300}, {1, 6, 639, 349},
  };
  const Box region = {150, 30, 181, 61};  // four cells each way, within every viewport but one
  constexpr uint8_t kFill = 3;
  for (int number = 0; number < kPatternCount; ++number) {
    SCOPED_TRACE("pattern " + std::to_string(number));
    const Pattern& pattern = FillPattern(number);
    for (const Rect& v : viewports) {
      SCOPED_TRACE("viewport from (" + std::to_string(v.left) + ", " + std::to_string(v.top) + ")");
      Canvas expected;
      for (int y = region.top; y <= region.bottom; ++y) {
        for (int x = region.left; x <= region.right; ++x) {
          if (Contains(v, x, y)) expected.Set(x, y, PatternPixel(pattern, x, y, kFill));
        }
      }
      Canvas actual;
      FillRect(actual.Through(v), region.left - v.left, region.top - v.top, region.right - v.left,
               region.bottom - v.top, pattern, kFill);
      ASSERT_TRUE(SamePixels(expected, actual));
    }
  }
}

TEST(FillRect, EmptySolidAndInterleavingPatterns) {
  const Box region = {100, 50, 139, 89};
  auto fill = [&](int number) {
    Canvas canvas;
    FillRect(canvas.Whole(), region.left, region.top, region.right, region.bottom, FillPattern(number), kInk);
    return canvas;
  };
  auto count = [&](const Canvas& canvas, int left, int top, int right, int bottom, uint8_t colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) n += canvas.At(x, y) == colour;
    }
    return n;
  };
  const int area = 40 * 40;

  // Pattern 0 paints the bar in colour 0 over what was there; 1 in the colour.
  EXPECT_EQ(count(fill(0), region.left, region.top, region.right, region.bottom, 0), area);
  EXPECT_EQ(count(fill(1), region.left, region.top, region.right, region.bottom, kInk), area);

  // Pattern 9: lines of the colour between lines of colour 0, both in every
  // row and every column, half each.
  const Canvas interleaved = fill(9);
  EXPECT_EQ(count(interleaved, region.left, region.top, region.right, region.bottom, kInk), area / 2);
  EXPECT_EQ(count(interleaved, region.left, region.top, region.right, region.bottom, 0), area / 2);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(count(interleaved, region.left, region.top + i, region.right, region.top + i, kInk), 20);
    EXPECT_EQ(count(interleaved, region.left + i, region.top, region.left + i, region.bottom, kInk), 20);
  }
}

// ---------------------------------------------------------------- polygons

struct Point {
  int x, y;
};
using Polygon = std::vector<Point>;

std::vector<int16_t> Packed(const Polygon& polygon) {
  std::vector<int16_t> packed;
  for (const Point& p : polygon) {
    packed.push_back(static_cast<int16_t>(p.x));
    packed.push_back(static_cast<int16_t>(p.y));
  }
  return packed;
}

std::string Describe(const Polygon& polygon) {
  std::string text = "polygon";
  for (const Point& p : polygon) text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  return text;
}

// Whether the centre of pixel (x, y) is inside: an odd number of edges cross
// the row through it at or left of it. An edge holds the rows from its upper
// end to just above its lower end, so that a shared vertex counts once.
bool Inside(const Polygon& polygon, int x, int y) {
  bool inside = false;
  for (size_t i = 0; i < polygon.size(); ++i) {
    Point a = polygon[i];
    Point b = polygon[(i + 1) % polygon.size()];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    if (y < a.y || y >= b.y) continue;
    // crossing x = a.x + (y - a.y) (b.x - a.x) / (b.y - a.y) <= x
    if (static_cast<int64_t>(x - a.x) * (b.y - a.y) >= static_cast<int64_t>(y - a.y) * (b.x - a.x)) {
      inside = !inside;
    }
  }
  return inside;
}

// The polygon's inside within `clip`, each pixel as `pattern` shows it.
void ExpectedFill(Canvas& canvas, const Rect& clip, const Polygon& polygon, const Pattern& pattern,
                  uint8_t colour) {
  for (int y = clip.top; y <= clip.bottom; ++y) {
    for (int x = clip.left; x <= clip.right; ++x) {
      if (Inside(polygon, x, y)) canvas.Set(x, y, PatternPixel(pattern, x, y, colour));
    }
  }
}

// What fillpoly draws of `polygon` (viewport coordinates) through the
// viewport `clip`: its inside, where it has three points or more, then its
// outline.
void ExpectedPolygon(Canvas& canvas, const Rect& clip, const Polygon& polygon, const Pattern& pattern,
                     uint8_t fill, uint8_t outline) {
  Polygon screen = polygon;
  for (Point& p : screen) p = {p.x + clip.left, p.y + clip.top};
  if (screen.size() >= 3) ExpectedFill(canvas, clip, screen, pattern, fill);
  for (size_t i = 0; i < screen.size(); ++i) {
    const Point& a = screen[i];
    const Point& b = screen[(i + 1) % screen.size()];
    ExpectedLine(canvas, clip, a.x, a.y, b.x, b.y, outline);
  }
}

TEST(FillPolygon, FillsThePixelsWhoseCentresAreInside) {
  struct Case {
    const char* name;
    Polygon polygon;
    std::vector<Point> pixels;
  };
  auto box = [](int left, int top, int right, int bottom) {
    std::vector<Point> pixels;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) pixels.push_back({x, y});
    }
    return pixels;
  };
  // Centres on the left and top edges are inside, on the right and bottom
  // edges outside, so that polygons sharing an edge never share a pixel.
  std::vector<Point> staircase;
  for (int y = 100; y <= 107; ++y) {
    for (int x = 100; x <= 107 - (y - 100); ++x) staircase.push_back({x, y});
  }
  const std::vector<Case> cases = {
      {"rectangle", {{10, 10}, {20, 10}, {20, 15}, {10, 15}}, box(10, 10, 19, 14)},
      {"same rectangle, other way round", {{10, 15}, {20, 15}, {20, 10}, {10, 10}}, box(10, 10, 19, 14)},
      {"right triangle", {{100, 100}, {108, 100}, {100, 108}}, staircase},
      // The slanted edge crosses rows 101, 103 and 105 half way between centres.
      {"slope of one half",
       {{300, 100}, {303, 106}, {300, 106}},
       {{300, 101}, {300, 102}, {300, 103}, {301, 103}, {300, 104}, {301, 104},
        {300, 105}, {301, 105}, {302, 105}}},
      // The outline crosses itself and goes twice round pixel (52, 52):
      // even-odd leaves it empty.
      {"self-crossing outline",
       {{50, 50}, {53, 50}, {53, 53}, {52, 53}, {52, 52}, {55, 52}, {55, 55}, {50, 55}},
       {{50, 50}, {51, 50}, {52, 50}, {50, 51}, {51, 51}, {52, 51}, {50, 52}, {51, 52}, {53, 52}, {54, 52},
        {50, 53}, {51, 53}, {52, 53}, {53, 53}, {54, 53}, {50, 54}, {51, 54}, {52, 54}, {53, 54}, {54, 54}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas expected;
    for (const Point& p : c.pixels) expected.Set(p.x, p.y, kInk);
    Canvas actual;
    const std::vector<int16_t> points = Packed(c.polygon);
    FillPolygon(actual.Whole(), static_cast<int>(c.polygon.size()), points.data(), FillPattern(1), kInk);
    EXPECT_TRUE(SamePixels(expected, actual));
  }
}

// Random polygons (convex, concave and self-crossing), many partly or wholly
// outside the viewport, some reaching the ends of the 16-bit range.
std::vector<Polygon> RandomPolygons() {
  std::vector<Polygon> polygons;
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> centreX(-60, 700);
  std::uniform_int_distribution<int> centreY(-60, 410);
  std::uniform_int_distribution<int> offset(-90, 90);
  std::uniform_int_distribution<int> corners(3, 8);
  std::uniform_int_distribution<int> far(-32768, 32767);
  for (int i = 0; i < 80; ++i) {
    const int cx = centreX(random);
    const int cy = centreY(random);
    Polygon polygon(static_cast<size_t>(corners(random)));
    for (Point& p : polygon) p = {cx + offset(random), cy + offset(random)};
    polygons.push_back(polygon);
  }
  for (int i = 0; i < 6; ++i) {
    Polygon polygon(static_cast<size_t>(corners(random)));
    for (Point& p : polygon) p = {far(random), far(random)};
    polygons.push_back(polygon);
  }
  polygons.push_back({{-32768, -32768}, {32767, -32768}, {0, 32767}});
  polygons.push_back({{-32768, 175}, {32767, 170}, {32767, 180}});
  return polygons;
}

TEST(FillPolygon, ClippingKeepsExactlyTheInsidePixelsWithinTheViewport) {
  const std::vector<Polygon> polygons = RandomPolygons();
  const Pattern& pattern = FillPattern(6);
  for (const Viewport& v : kViewports) {
    SCOPED_TRACE(v.name);
    for (const Polygon& polygon : polygons) {
      SCOPED_TRACE(Describe(polygon));
      Canvas expected;
      ExpectedFill(expected, v.rect, polygon, pattern, kInk);
      Polygon relative = polygon;
      for (Point& p : relative) p = {p.x - v.rect.left, p.y - v.rect.top};
      // Points relative to the viewport must still be 16-bit.
      auto beyond16Bits = [](const Point& p) { return p.x < -32768 || p.y < -32768; };
      if (std::any_of(relative.begin(), relative.end(), beyond16Bits)) continue;
      Canvas actual;
      const std::vector<int16_t> points = Packed(relative);
      FillPolygon(actual.Through(v.rect), static_cast<int>(relative.size()), points.data(), pattern, kInk);
      ASSERT_TRUE(SamePixels(expected, actual));
    }
  }
}

// ------------------------------------------------- the public calls

using PublicDrawing = HeadlessTest;

// The screen as the active page holds it.
Canvas Screen() {
  setviewport(0, 0, kScreenWidth - 1, kScreenHeight - 1, 1);
  Canvas screen(0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) screen.Set(x, y, static_cast<uint8_t>(getpixel(x, y)));
  }
  return screen;
}

// fillpoly fills first, with the fill style, then draws the closed outline
// with line in the current colour, all clipped to the viewport.
TEST_F(PublicDrawing, FillpolyFillsThenOutlinesInTheCurrentColour) {
  struct Case {
    const char* name;
    Polygon polygon;  // viewport coordinates
  };
  const std::vector<Case> cases = {
      {"quadrilateral across the top and left", {{-20, 100}, {200, -40}, {520, 120}, {250, 300}}},
      {"bone at an angle", {{248, 106}, {241, 103}, {291, 16}, {298, 19}}},
      {"triangle inside", {{10, 10}, {60, 30}, {20, 70}}},
      {"concave, across the right and bottom", {{400, 200}, {600, 180}, {450, 230}, {560, 400}}},
      {"outline only: two points", {{30, 30}, {90, 60}}},
      {"outline only: one point", {{40, 40}}},
      {"all points equal", {{50, 50}, {50, 50}, {50, 50}, {50, 50}}},
      {"collinear", {{10, 100}, {60, 120}, {110, 140}}},
      {"huge", {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}}},
      {"huge spike", {{-32768, 125}, {32767, 100}, {32767, 150}}},
  };
  const Rect workArea = {145, 23, 636, 273};
  constexpr uint8_t kFill = 3;
  constexpr uint8_t kOutline = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cleardevice();
    setviewport(workArea.left, workArea.top, workArea.right, workArea.bottom, 1);
    setfillstyle(9, kFill);
    setcolor(kOutline);
    const std::vector<int16_t> points = Packed(c.polygon);
    fillpoly(static_cast<int>(c.polygon.size()), points.data());

    Canvas expected(0);
    ExpectedPolygon(expected, workArea, c.polygon, FillPattern(9), kFill, kOutline);
    EXPECT_TRUE(SamePixels(expected, Screen()));
  }
}

TEST_F(PublicDrawing, FillpolyWithoutPointsDrawsNothing) {
  setcolor(15);
  setfillstyle(1, 15);
  const int16_t points[] = {10, 10, 50, 10, 30, 40};
  fillpoly(3, nullptr);
  fillpoly(0, points);
  fillpoly(-3, points);
  EXPECT_TRUE(SamePixels(Canvas(0), Screen()));
}

// Lines drawn after fillpoly land over its outline in the order they were
// drawn, whether they run along its edges (as a bevelled shape's rim does),
// only some of them, out of order, backwards or through another viewport,
// and whether the page is read back in between or not.
TEST_F(PublicDrawing, LinesAfterFillpolyLieOverItsOutline) {
  // A step after the fillpoly: a line in `colour` through `viewport`; a
  // read of the page (colour kRead); or another fillpoly of `polygon`
  // (colour kPolygon) in the work area.
  constexpr int kRead = -1;
  constexpr int kPolygon = -2;
  struct Step {
    int colour;
    Line line;  // viewport coordinates
    Rect viewport;
    Polygon polygon;
  };
  const Rect workArea = {145, 23, 636, 273};
  const Rect screen = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  auto edge = [&](int colour, int x1, int y1, int x2, int y2) { return Step{colour, {x1, y1, x2, y2}, workArea, {}}; };
  const Step read = {kRead, {}, workArea, {}};
  const Polygon bone = {{248, 106}, {241, 103}, {291, 16}, {298, 19}};
  const Polygon acrossTheCorner = {{-20, 100}, {200, -40}, {250, 60}, {30, 120}};
  const Polygon nine = {{100, 20}, {140, 30}, {160, 60}, {150, 100}, {120, 130},
                        {80, 120}, {50, 90}, {45, 50}, {70, 25}};

  struct Case {
    const char* name;
    Polygon polygon;  // work-area coordinates
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"a rim in two colours along every edge",
       bone,
       {edge(15, 248, 106, 241, 103), edge(15, 241, 103, 291, 16), edge(8, 291, 16, 298, 19),
        edge(8, 298, 19, 248, 106)}},
      {"every edge, read back before the last",
       bone,
       {edge(15, 248, 106, 241, 103), edge(15, 241, 103, 291, 16), edge(8, 291, 16, 298, 19), read,
        edge(8, 298, 19, 248, 106)}},
      {"two edges, then a line elsewhere",
       bone,
       {edge(15, 248, 106, 241, 103), edge(15, 241, 103, 291, 16), edge(4, 10, 10, 300, 60)}},
      {"three edges, then a line elsewhere",
       bone,
       {edge(15, 248, 106, 241, 103), edge(15, 241, 103, 291, 16), edge(8, 291, 16, 298, 19),
        edge(4, 10, 10, 300, 60)}},
      {"the second edge first", bone, {edge(15, 241, 103, 291, 16), edge(8, 248, 106, 241, 103)}},
      {"the first edge backwards", bone, {edge(15, 241, 103, 248, 106), edge(8, 241, 103, 291, 16)}},
      {"the same numbers through the whole screen",
       bone,
       {Step{15, {248, 106, 241, 103}, screen, {}}, edge(8, 241, 103, 291, 16)}},
      {"every edge, then the first again",
       bone,
       {edge(15, 248, 106, 241, 103), edge(15, 241, 103, 291, 16), edge(8, 291, 16, 298, 19),
        edge(8, 298, 19, 248, 106), edge(2, 248, 106, 241, 103)}},
      {"another fillpoly, then its edges",
       bone,
       {Step{kPolygon, {}, workArea, {{260, 60}, {300, 110}, {230, 90}}}, edge(14, 260, 60, 300, 110),
        edge(14, 300, 110, 230, 90), edge(14, 230, 90, 260, 60)}},
      {"clipped by the viewport, every edge",
       acrossTheCorner,
       {edge(15, -20, 100, 200, -40), edge(15, 200, -40, 250, 60), edge(8, 250, 60, 30, 120),
        edge(8, 30, 120, -20, 100)}},
      {"a single point and the line on it", {{40, 40}}, {edge(15, 40, 40, 40, 40)}},
      {"nine points, the first two edges",
       nine,
       {edge(15, 100, 20, 140, 30), edge(15, 140, 30, 160, 60)}},
  };
  constexpr uint8_t kFill = 1;
  constexpr uint8_t kOutline = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cleardevice();
    Canvas expected(0);
    auto polygonBoth = [&](const Polygon& polygon) {
      setviewport(workArea.left, workArea.top, workArea.right, workArea.bottom, 1);
      setfillstyle(1, kFill);
      setcolor(kOutline);
      const std::vector<int16_t> points = Packed(polygon);
      fillpoly(static_cast<int>(polygon.size()), points.data());
      ExpectedPolygon(expected, workArea, polygon, FillPattern(1), kFill, kOutline);
    };
    polygonBoth(c.polygon);
    for (const Step& step : c.steps) {
      if (step.colour == kRead) {
        getpixel(0, 0);
      } else if (step.colour == kPolygon) {
        polygonBoth(step.polygon);
      } else {
        const Rect& v = step.viewport;
        setviewport(v.left, v.top, v.right, v.bottom, 1);
        setcolor(step.colour);
        line(step.line.x1, step.line.y1, step.line.x2, step.line.y2);
        ExpectedLine(expected, v, step.line.x1 + v.left, step.line.y1 + v.top, step.line.x2 + v.left,
                     step.line.y2 + v.top, static_cast<uint8_t>(step.colour));
      }
    }
    EXPECT_TRUE(SamePixels(expected, Screen()));
  }
}

// bar takes the fill style; a pattern number without a pattern of its own
// fills solid.
TEST_F(PublicDrawing, BarUsesTheFillStyleThroughTheViewport) {
  const Rect control = {4, 279, 636, 346};
  struct Case {
    int pattern;
    const Pattern& shown;
  };
  const std::vector<Case> cases = {{9, FillPattern(9)}, {0, FillPattern(0)}, {1, FillPattern(1)},
                                   {12, FillPattern(1)}, {-1, FillPattern(1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + std::to_string(c.pattern));
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(1, 7);
    bar(0, 0, 639, 349);
    setviewport(control.left, control.top, control.right, control.bottom, 1);
    setfillstyle(c.pattern, 14);
    bar(-10, 20, 1000, 30);
    Canvas expected(7);
    for (int y = control.top + 20; y <= control.top + 30; ++y) {
      for (int x = control.left; x <= control.right; ++x) expected.Set(x, y, PatternPixel(c.shown, x, y, 14));
    }
    EXPECT_TRUE(SamePixels(expected, Screen()));
  }
}

}  // namespace
