// Every pixel that drawing puts on a page is written here, and only after
// clipping, so no operation can write outside its clip rectangle whatever
// coordinates it is given. Each operation clips once, before it writes:
// a rectangle or a polygon to the rows and spans inside, a line to the steps
// inside; the writing loops then test nothing.

#include "platform/draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr std::array<Pattern, kPatternCount> kPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 thin slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // 4 thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // 5 thick backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // 6 thin backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleaving lines
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
}};

bool IsSolid(const Pattern& pattern) {
  return std::all_of(pattern.begin(), pattern.end(), [](uint8_t row) { return row == 0xFF; });
}

// Division rounded down and up; the divisor is positive.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Writes screen row y from column x0 to x1 (both included, already clipped)
// with one row of the pattern: set bits take the colour, clear bits colour 0.
void WriteSpan(Page& page, int y, int x0, int x1, const Pattern& pattern, uint8_t colour,
               bool solid) {
  uint8_t* row = page.data() + y * kScreenWidth;
  if (solid) {
    std::memset(row + x0, colour, static_cast<size_t>(x1 - x0 + 1));
    return;
  }
  // The pattern's row as eight pixels, for columns 0 to 7 modulo 8.
  const uint8_t bits = pattern[static_cast<size_t>(y & 7)];
  std::array<uint8_t, 8> pixels;
  for (int i = 0; i < 8; ++i) pixels[static_cast<size_t>(i)] = ((bits >> (7 - i)) & 1) ? colour : 0;
  for (int x = x0; x <= x1; ++x) row[x] = pixels[static_cast<size_t>(x & 7)];
}

// Horizontal and vertical lines, and single points, as one clipped run.
void StraightLine(const Target& t, int x1, int y1, int x2, int y2, uint8_t colour) {
  const Rect& c = t.clip;
  if (y1 == y2) {
    if (y1 < c.top || y1 > c.bottom) return;
    const int left = std::max(std::min(x1, x2), c.left);
    const int right = std::min(std::max(x1, x2), c.right);
    if (left > right) return;
    std::memset(t.page->data() + y1 * kScreenWidth + left, colour, static_cast<size_t>(right - left + 1));
    return;
  }
  if (x1 < c.left || x1 > c.right) return;
  const int top = std::max(std::min(y1, y2), c.top);
  const int bottom = std::min(std::max(y1, y2), c.bottom);
  for (int y = top; y <= bottom; ++y) (*t.page)[static_cast<size_t>(y * kScreenWidth + x1)] = colour;
}

}  // namespace

const Pattern& FillPattern(int number) {
  if (number < 0 || number >= kPatternCount) return kPatterns[1];
  return kPatterns[static_cast<size_t>(number)];
}

// Bresenham's line, in closed form so that clipping can start and stop it
// anywhere: at step k along the major axis the minor coordinate has moved
//
//   f(k) = floor((2k * minor + major) / (2 * major))
//
// pixels, the exact line rounded to the nearest pixel. f never decreases, so
// the steps whose minor coordinate lies inside the clip rectangle are one
// run, found by solving f(k) >= a and f(k) <= b for k; together with the
// steps whose major coordinate lies inside, that gives the one run of steps
// to draw.
void DrawLine(const Target& t, int x1, int y1, int x2, int y2, uint8_t colour) {
  x1 += t.originX;
  x2 += t.originX;
  y1 += t.originY;
  y2 += t.originY;
  if (x1 == x2 || y1 == y2) {
    StraightLine(t, x1, y1, x2, y2, colour);
    return;
  }
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  const int major0 = xMajor ? x1 : y1;
  const int minor0 = xMajor ? y1 : x1;
  const int64_t majorSpan = std::abs(xMajor ? x2 - x1 : y2 - y1);
  const int64_t minorSpan = std::abs(xMajor ? y2 - y1 : x2 - x1);
  const int majorStep = (xMajor ? x2 > x1 : y2 > y1) ? 1 : -1;
  const int minorStep = (xMajor ? y2 > y1 : x2 > x1) ? 1 : -1;
  const int majorLo = xMajor ? t.clip.left : t.clip.top;
  const int majorHi = xMajor ? t.clip.right : t.clip.bottom;
  const int minorLo = xMajor ? t.clip.top : t.clip.left;
  const int minorHi = xMajor ? t.clip.bottom : t.clip.right;

  // The steps inside along the major axis.
  int64_t kFirst = std::max(majorStep > 0 ? majorLo - major0 : major0 - majorHi, 0);
  int64_t kLast = std::min<int64_t>(majorStep > 0 ? majorHi - major0 : major0 - majorLo, majorSpan);
  // And along the minor axis, f(k) from a to b, unless both ends are inside
  // (as most lines are): a <= 0 <= f(k) <= minor <= b.
  const int64_t a = minorStep > 0 ? minorLo - minor0 : minor0 - minorHi;
  const int64_t b = minorStep > 0 ? minorHi - minor0 : minor0 - minorLo;
  // f(k) >= a  <=>  2k * minor + major >= 2a * major
  if (a > 0) kFirst = std::max(kFirst, CeilDiv(2 * a * majorSpan - majorSpan, 2 * minorSpan));
  // f(k) <= b  <=>  2k * minor + major < 2(b + 1) * major
  if (b < minorSpan) kLast = std::min(kLast, CeilDiv(2 * (b + 1) * majorSpan - majorSpan, 2 * minorSpan) - 1);
  if (kFirst > kLast) return;

  const int64_t denominator = 2 * majorSpan;
  const int64_t numerator = 2 * kFirst * minorSpan + majorSpan;
  const int major = major0 + majorStep * static_cast<int>(kFirst);
  const int minor = minor0 + minorStep * static_cast<int>(numerator / denominator);
  int64_t error = numerator % denominator;
  const int x = xMajor ? major : minor;
  const int y = xMajor ? minor : major;
  uint8_t* pixel = t.page->data() + y * kScreenWidth + x;
  const ptrdiff_t majorStride = xMajor ? majorStep : majorStep * kScreenWidth;
  const ptrdiff_t minorStride = xMajor ? minorStep * kScreenWidth : minorStep;
  for (int64_t k = kFirst; k <= kLast; ++k) {
    *pixel = colour;
    pixel += majorStride;
    error += 2 * minorSpan;
    if (error >= denominator) {
      error -= denominator;
      pixel += minorStride;
    }
  }
}

void FillRect(const Target& t, int left, int top, int right, int bottom, const Pattern& pattern,
              uint8_t colour) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = std::max(left + t.originX, t.clip.left);
  right = std::min(right + t.originX, t.clip.right);
  top = std::max(top + t.originY, t.clip.top);
  bottom = std::min(bottom + t.originY, t.clip.bottom);
  if (left > right || top > bottom) return;
  const bool solid = IsSolid(pattern);
  for (int y = top; y <= bottom; ++y) WriteSpan(*t.page, y, left, right, pattern, colour, solid);
}

namespace {

// A polygon edge as the rows it counts for see it: from its upper end to
// just above its lower end, clipped. Its crossing of row y is
// xa + ceil((y - ya) * dx / dy), kept as a whole part and a remainder and
// moved on by one row at a time.
struct Edge {
  int firstRow;
  int lastRow;
  int whole;      // xa + floor((y - ya) * dx / dy)
  int remainder;  // what that floor left, 0 to dy - 1
  int dy;
  int wholeStep;  // floor(dx / dy)
  int remainderStep;

  int Crossing() const { return whole + (remainder > 0 ? 1 : 0); }
  void NextRow() {
    whole += wholeStep;
    remainder += remainderStep;
    if (remainder >= dy) {
      remainder -= dy;
      ++whole;
    }
  }
};

}  // namespace

// Scanline fill of a polygon, by pixel centres: pixel (x, y) is inside when
// the row through its centre crosses the outline an odd number of times to
// its left. Three phases:
//   1. the edges, clipped to the rows inside the clip rectangle, each with
//      its crossing of its first row; sorted by that row;
//   2. row by row, the crossings of the edges that count for the row, each
//      rounded up to the first pixel centre at or right of it, sorted;
//   3. the spans between pairs of crossings, clipped, written.
// An edge counts for the rows from its upper end to just above its lower end,
// so a vertex shared by two edges is counted once and flat edges never.
void FillPolygon(const Target& t, int count, const int16_t* points, const Pattern& pattern,
                 uint8_t colour) {
  if (count < 3) return;
  // Reused from call to call: filling allocates only when a polygon has more
  // edges than any before it.
  static std::vector<Edge> edges;
  static std::vector<int> active;  // indices into edges
  static std::vector<int> crossings;
  edges.clear();
  active.clear();
  if (crossings.size() < static_cast<size_t>(count)) crossings.resize(static_cast<size_t>(count));

  // 1. Edges.
  const int clipTop = t.clip.top - t.originY;
  const int clipBottom = t.clip.bottom - t.originY;
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    int xa = points[2 * i], ya = points[2 * i + 1];
    int xb = points[2 * j], yb = points[2 * j + 1];
    if (ya == yb) continue;
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    Edge edge{};
    edge.firstRow = std::max(ya, clipTop);
    edge.lastRow = std::min(yb - 1, clipBottom);
    if (edge.firstRow > edge.lastRow) continue;
    edge.dy = yb - ya;
    const int64_t dx = xb - xa;
    const int64_t along = static_cast<int64_t>(edge.firstRow - ya) * dx;
    const int64_t whole = FloorDiv(along, edge.dy);
    edge.whole = xa + static_cast<int>(whole);
    edge.remainder = static_cast<int>(along - whole * edge.dy);
    edge.wholeStep = static_cast<int>(FloorDiv(dx, edge.dy));
    edge.remainderStep = static_cast<int>(dx - static_cast<int64_t>(edge.wholeStep) * edge.dy);
    edges.push_back(edge);
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });

  const int clipLeft = t.clip.left - t.originX;
  const int clipRight = t.clip.right - t.originX;
  const bool solid = IsSolid(pattern);
  size_t next = 0;  // the first edge not yet counted
  for (int y = edges.front().firstRow; next < edges.size() || !active.empty(); ++y) {
    // 2. Crossings: edges come in at their first row, leave after their last.
    while (next < edges.size() && edges[next].firstRow == y) active.push_back(static_cast<int>(next++));
    int found = 0;
    for (size_t i = 0; i < active.size();) {
      Edge& edge = edges[static_cast<size_t>(active[i])];
      if (edge.lastRow < y) {
        active[i] = active.back();
        active.pop_back();
        continue;
      }
      crossings[static_cast<size_t>(found++)] = edge.Crossing();
      edge.NextRow();
      ++i;
    }
    // Mostly two, rarely more than four: insertion sort.
    for (int i = 1; i < found; ++i) {
      const int crossing = crossings[static_cast<size_t>(i)];
      int j = i;
      for (; j > 0 && crossings[static_cast<size_t>(j - 1)] > crossing; --j) {
        crossings[static_cast<size_t>(j)] = crossings[static_cast<size_t>(j - 1)];
      }
      crossings[static_cast<size_t>(j)] = crossing;
    }

    // 3. Spans: from one crossing up to the pixel before the next.
    for (int i = 0; i + 1 < found; i += 2) {
      const int left = std::max(crossings[static_cast<size_t>(i)], clipLeft);
      const int right = std::min(crossings[static_cast<size_t>(i + 1)] - 1, clipRight);
      if (left > right) continue;
      WriteSpan(*t.page, y + t.originY, left + t.originX, right + t.originX, pattern, colour, solid);
    }
  }
}

}  // namespace platform
