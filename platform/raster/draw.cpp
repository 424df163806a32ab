// Every pixel that drawing puts on a page is written here, and only after
// clipping, so no operation can write outside its clip rectangle whatever
// coordinates it is given. Each operation clips once, before it writes:
// a rectangle or a polygon to the rows and spans inside, a line to the steps
// inside; the writing loops then test nothing.

#include "platform/raster/draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Division rounded down and up; the divisor is positive. In the narrowest
// type that holds the operands: a division of 64 bits takes several times as
// long as one of 32 on many processors.
template <typename Integer>
Integer FloorDiv(Integer a, Integer b) {
  const Integer q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// Sets `count` bytes (at least one) from `to` on. A polygon's rows are mostly
// a few pixels long: those take a few overlapping stores, which cost less
// than the call to memset.
[[gnu::always_inline]] inline void SetBytes(uint8_t* to, uint8_t value, int count) {
  if (count > 16) {
    std::memset(to, value, static_cast<size_t>(count));
    return;
  }
  const uint64_t eight = 0x0101010101010101u * value;
  if (count >= 8) {
    std::memcpy(to, &eight, 8);
    std::memcpy(to + count - 8, &eight, 8);
  } else if (count >= 4) {
    const auto four = static_cast<uint32_t>(eight);
    std::memcpy(to, &four, 4);
    std::memcpy(to + count - 4, &four, 4);
  } else {
    to[0] = value;
    to[count / 2] = value;
    to[count - 1] = value;
  }
}

// A row of a pattern as the pixels from one column on: set bits take the
// colour, clear bits colour 0. Twice over, so that the eight pixels from any
// column on lie side by side in it.
struct PatternRow {
  std::array<uint8_t, 16> pixels;

  // The eight pixels from `offset` columns on.
  uint64_t EightFrom(int offset) const {
    uint64_t eight = 0;
    std::memcpy(&eight, pixels.data() + (offset & 7), sizeof eight);
    return eight;
  }
};

// Row y of a pattern from column x0 on.
PatternRow PatternRowAt(const Pattern& pattern, int y, int x0, uint8_t colour) {
  const uint8_t bits = pattern[static_cast<size_t>(y & 7)];
  PatternRow row;
  for (int i = 0; i < 16; ++i) {
    row.pixels[static_cast<size_t>(i)] = ((bits >> (7 - ((x0 + i) & 7))) & 1) ? colour : 0;
  }
  return row;
}

// Writes the pattern's row, as it falls from column x0 on, from column x0 to
// x1 of `row`: eight pixels a store, the last eight ending at x1.
void WritePatternSpan(uint8_t* row, int x0, int x1, const PatternRow& pattern) {
  if (x1 - x0 < 7) {
    for (int x = x0; x <= x1; ++x) row[x] = pattern.pixels[static_cast<size_t>(x - x0)];
    return;
  }
  const uint64_t eight = pattern.EightFrom(0);
  int x = x0;
  for (; x + 7 <= x1; x += 8) std::memcpy(row + x, &eight, sizeof eight);
  if (x <= x1) {
    const uint64_t last = pattern.EightFrom(x1 - 7 - x0);
    std::memcpy(row + x1 - 7, &last, sizeof last);
  }
}

// Writes screen row y, which starts at `row`, from column x0 to x1 (both
// included, already clipped) with one row of the pattern.
[[gnu::always_inline]] inline void WriteSpan(uint8_t* row, int y, int x0, int x1, const Pattern& pattern, uint8_t colour,
                                            bool solid) {
  if (solid) {
    SetBytes(row + x0, colour, x1 - x0 + 1);
  } else {
    WritePatternSpan(row, x0, x1, PatternRowAt(pattern, y, x0, colour));
  }
}

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Horizontal and vertical lines, and single points, as one clipped run.
void StraightLine(const Target& t, int x1, int y1, int x2, int y2, uint8_t colour) {
  const Rect& c = t.clip;
  if (y1 == y2) {
    if (y1 < c.top || y1 > c.bottom) return;
    const int left = std::max(std::min(x1, x2), c.left);
    const int right = std::min(std::max(x1, x2), c.right);
    if (left > right) return;
    SetBytes(t.page->data() + y1 * kScreenWidth + left, colour, right - left + 1);
    return;
  }
  if (x1 < c.left || x1 > c.right) return;
  const int top = std::max(std::min(y1, y2), c.top);
  const int bottom = std::min(std::max(y1, y2), c.bottom);
  uint8_t* pixel = t.page->data() + top * kScreenWidth + x1;
  for (int y = top; y <= bottom; ++y, pixel += kScreenWidth) *pixel = colour;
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
// pixels, the exact line rounded to the nearest pixel. Stepped along, the
// remainder of that division starts at `major` for k = 0 and grows by
// 2 * minor a step; each time it reaches 2 * major, f moves on by one.

namespace {

// The steps of a line from `pixel` on, the remainder at `error`.
void Steps(uint8_t* pixel, int64_t count, int64_t error, int64_t minorSpan, int64_t majorSpan,
           ptrdiff_t majorStride, ptrdiff_t minorStride, uint8_t colour) {
  const int64_t rise = 2 * minorSpan;
  const int64_t denominator = 2 * majorSpan;
  for (int64_t k = 0; k < count; ++k) {
    *pixel = colour;
    pixel += majorStride;
    error += rise;
    if (error >= denominator) {
      error -= denominator;
      pixel += minorStride;
    }
  }
}

// A slanted line that leaves the clip rectangle. f never decreases, so the
// steps whose minor coordinate lies inside are one run, found by solving
// f(k) >= a and f(k) <= b for k; together with the steps whose major
// coordinate lies inside, that gives the one run of steps to draw.
// Out of line: DrawLine, which most lines take to the end, stays small.
[[gnu::noinline]] void ClippedLine(const Target& t, int x1, int y1, int x2, int y2, uint8_t colour) {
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
  // And along the minor axis, f(k) from a to b.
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
  const int x = xMajor ? major : minor;
  const int y = xMajor ? minor : major;
  const ptrdiff_t majorStride = xMajor ? majorStep : majorStep * kScreenWidth;
  const ptrdiff_t minorStride = xMajor ? minorStep * kScreenWidth : minorStep;
  Steps(t.page->data() + y * kScreenWidth + x, kLast - kFirst + 1, numerator % denominator, minorSpan, majorSpan,
        majorStride, minorStride, colour);
}

}  // namespace

void DrawLine(const Target& t, int x1, int y1, int x2, int y2, uint8_t colour) {
  x1 += t.originX;
  x2 += t.originX;
  y1 += t.originY;
  y2 += t.originY;
  if (x1 == x2 || y1 == y2) {
    StraightLine(t, x1, y1, x2, y2, colour);
    return;
  }
  if (!Inside(t.clip, x1, y1) || !Inside(t.clip, x2, y2)) {
    ClippedLine(t, x1, y1, x2, y2, colour);
    return;
  }
  // Both ends inside, as most lines are: every step, from f(0) = 0.
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const ptrdiff_t xStride = x2 > x1 ? 1 : -1;
  const ptrdiff_t yStride = y2 > y1 ? kScreenWidth : -kScreenWidth;
  uint8_t* pixel = t.page->data() + y1 * kScreenWidth + x1;
  if (dx >= dy) {
    Steps(pixel, dx + 1, dx, dy, dx, xStride, yStride, colour);
  } else {
    Steps(pixel, dy + 1, dy, dx, dy, yStride, xStride, colour);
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
  uint8_t* row = t.page->data() + top * kScreenWidth;
  if (IsSolid(pattern)) {
    for (int y = top; y <= bottom; ++y, row += kScreenWidth) SetBytes(row + left, colour, right - left + 1);
    return;
  }
  // Every row starts at the same column: the pattern's rows, as they fall
  // from there, are made once and then repeat every eighth row.
  std::array<PatternRow, 8> rows;
  for (int y = top; y <= std::min(bottom, top + 7); ++y) {
    rows[static_cast<size_t>(y & 7)] = PatternRowAt(pattern, y, left, colour);
  }
  for (int y = top; y <= bottom; ++y, row += kScreenWidth) {
    WritePatternSpan(row, left, right, rows[static_cast<size_t>(y & 7)]);
  }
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
  // The crossing `rows` rows further down.
  int CrossingAfter(int rows) const {
    const int64_t moved = remainder + int64_t{rows} * remainderStep;
    const int64_t at = whole + int64_t{rows} * wholeStep + moved / dy;
    return static_cast<int>(at + (moved % dy > 0 ? 1 : 0));
  }
  // Without a branch: whether the remainder carries follows the slope.
  void NextRow() {
    remainder += remainderStep;
    const int carry = remainder >= dy ? 1 : 0;
    whole += wholeStep + carry;
    remainder -= dy & -carry;
  }
};

// Polygons have few edges, and rows rarely more than four crossings: sorted
// by insertion, which costs less there than std::sort's set-up.
template <typename Iterator, typename Less>
void InsertionSort(Iterator first, Iterator last, Less less) {
  for (Iterator i = first; i != last; ++i) {
    auto value = *i;
    Iterator j = i;
    for (; j != first && less(value, *(j - 1)); --j) *j = *(j - 1);
    *j = value;
  }
}

// 3. Where the spans of a polygon go. Copied out of the target and the fill:
// the compiler cannot tell the pixels written from them, and would read them
// again after every pixel.
struct Spans {
  uint8_t* pixels;
  int originX;
  int originY;
  int clipLeft;   // relative to the origin, as the crossings are
  int clipRight;
  const Pattern* pattern;
  uint8_t colour;
  bool solid;

  // The span of row y from crossing a up to the pixel before crossing b.
  void Write(int y, int a, int b) const {
    const int left = std::max(a, clipLeft);
    const int right = std::min(b - 1, clipRight);
    if (left > right) return;
    WriteSpan(pixels + (y + originY) * kScreenWidth, y + originY, left + originX, right + originX, *pattern, colour,
              solid);
  }
};

// Rows y to last between two edges, the band that most polygons are made
// of, and the edges moved on past it. The loop moves copies, which it keeps
// in registers.
[[gnu::noinline]] void FillBand(Edge& firstEdge, Edge& secondEdge, int y, int last, const Spans& spans) {
  Edge first = firstEdge;
  Edge second = secondEdge;
  // A solid band inside the clip columns, as a bone of the arm mostly is,
  // needs no clipping row by row: each edge's crossings move one way only,
  // so the ones of the band's first and last rows bound them all.
  if (spans.solid && first.CrossingAfter(0) >= spans.clipLeft && second.CrossingAfter(0) >= spans.clipLeft &&
      first.CrossingAfter(last - y) >= spans.clipLeft && second.CrossingAfter(last - y) >= spans.clipLeft &&
      first.CrossingAfter(0) <= spans.clipRight + 1 && second.CrossingAfter(0) <= spans.clipRight + 1 &&
      first.CrossingAfter(last - y) <= spans.clipRight + 1 && second.CrossingAfter(last - y) <= spans.clipRight + 1) {
    uint8_t* row = spans.pixels + (y + spans.originY) * kScreenWidth + spans.originX;
    const uint8_t colour = spans.colour;
    for (; y <= last; ++y, row += kScreenWidth) {
      const int a = first.Crossing();
      const int b = second.Crossing();
      first.NextRow();
      second.NextRow();
      const int left = std::min(a, b);
      const int count = std::max(a, b) - left;
      if (count > 0) SetBytes(row + left, colour, count);
    }
    firstEdge = first;
    secondEdge = second;
    return;
  }
  for (; y <= last; ++y) {
    const int a = first.Crossing();
    const int b = second.Crossing();
    first.NextRow();
    second.NextRow();
    spans.Write(y, std::min(a, b), std::max(a, b));
  }
  firstEdge = first;
  secondEdge = second;
}

}  // namespace

// Scanline fill of a polygon, by pixel centres: pixel (x, y) is inside when
// the row through its centre crosses the outline an odd number of times to
// its left. Three phases:
//   1. the edges, clipped to the rows inside the clip rectangle, each with
//      its crossing of its first row; sorted by that row;
//   2. band by band (the rows up to the next at which an edge comes in or
//      leaves), the edges that count for the band, and in each of its rows
//      their crossings, each rounded up to the first pixel centre at or
//      right of it, sorted;
//   3. the spans between pairs of crossings, clipped, written.
// An edge counts for the rows from its upper end to just above its lower end,
// so a vertex shared by two edges is counted once and flat edges never.
// Most bands have two edges, whose crossings need no sorting.
void FillPolygon(const Target& t, int count, const int16_t* points, const Pattern& pattern,
                 uint8_t colour) {
  if (count < 3) return;
  // Reused from call to call: filling allocates only when a polygon has more
  // edges than any before it.
  static std::vector<Edge> edges;
  static std::vector<Edge> active;  // the edges that count for the band
  static std::vector<int> crossings;
  edges.clear();
  active.clear();
  if (crossings.size() < static_cast<size_t>(count)) crossings.resize(static_cast<size_t>(count));

  // 1. Edges.
  const int clipTop = t.clip.top - t.originY;
  const int clipBottom = t.clip.bottom - t.originY;
  for (int i = 0; i < count; ++i) {
    const int j = i + 1 < count ? i + 1 : 0;
    int xa = points[2 * i], ya = points[2 * i + 1];
    int xb = points[2 * j], yb = points[2 * j + 1];
    if (ya == yb) continue;
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    const int firstRow = std::max(ya, clipTop);
    const int lastRow = std::min(yb - 1, clipBottom);
    if (firstRow > lastRow) continue;
    // Made in place: an edge put together on the side and then copied is
    // read back before its parts have reached memory, which stalls.
    Edge& edge = edges.emplace_back();
    edge.firstRow = firstRow;
    edge.lastRow = lastRow;
    edge.dy = yb - ya;
    const int dx = xb - xa;
    // Only an edge that starts above the clip rectangle starts part way.
    const int64_t along = static_cast<int64_t>(edge.firstRow - ya) * dx;
    const int64_t whole = along == 0 ? 0 : FloorDiv<int64_t>(along, edge.dy);
    edge.whole = xa + static_cast<int>(whole);
    edge.remainder = static_cast<int>(along - whole * edge.dy);
    // A steep edge, as most are, moves less than a pixel a row: no division.
    edge.wholeStep = dx >= 0 && dx < edge.dy ? 0 : dx < 0 && -dx <= edge.dy ? -1 : FloorDiv(dx, edge.dy);
    edge.remainderStep = dx - edge.wholeStep * edge.dy;
  }
  if (edges.empty()) return;
  InsertionSort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });

  const Spans spans = {t.page->data(), t.originX, t.originY, t.clip.left - t.originX, t.clip.right - t.originX,
                       &pattern, colour, IsSolid(pattern)};

  size_t next = 0;  // the first edge not yet counted
  int y = edges.front().firstRow;
  while (next < edges.size() || !active.empty()) {
    // 2. Edges come in at their first row, leave after their last.
    if (active.empty()) y = edges[next].firstRow;
    while (next < edges.size() && edges[next].firstRow == y) active.push_back(edges[next++]);
    int last = next < edges.size() ? edges[next].firstRow - 1 : clipBottom;
    for (const Edge& edge : active) last = std::min(last, edge.lastRow);

    if (active.size() == 2) {
      FillBand(active[0], active[1], y, last, spans);
      y = last + 1;
    } else {
      for (; y <= last; ++y) {
        int found = 0;
        for (Edge& edge : active) {
          crossings[static_cast<size_t>(found++)] = edge.Crossing();
          edge.NextRow();
        }
        InsertionSort(crossings.begin(), crossings.begin() + found, std::less<int>());
        for (int i = 0; i + 1 < found; i += 2) {
          spans.Write(y, crossings[static_cast<size_t>(i)], crossings[static_cast<size_t>(i + 1)]);
        }
      }
    }
    std::erase_if(active, [y](const Edge& edge) { return edge.lastRow < y; });
  }
}

// The lines are drawn on a page of their own, all 0 but while they are on it,
// and the pixels they set there are then read back inside the rectangle that
// their ends span: no step of a line leaves that rectangle.
void DrawLinesKeepingPixels(const Target& target, const std::vector<Line>& lines, uint8_t colour,
                            PagePixels& covered) {
  static Page scratch;
  covered.clear();
  if (lines.empty()) return;
  Target onScratch = target;
  onScratch.page = &scratch;
  Rect span = {lines[0].x1, lines[0].y1, lines[0].x1, lines[0].y1};
  for (const Line& line : lines) {
    DrawLine(onScratch, line.x1, line.y1, line.x2, line.y2, 1);
    span.left = std::min({span.left, line.x1, line.x2});
    span.right = std::max({span.right, line.x1, line.x2});
    span.top = std::min({span.top, line.y1, line.y2});
    span.bottom = std::max({span.bottom, line.y1, line.y2});
  }
  const int left = std::max(span.left + target.originX, target.clip.left);
  const int right = std::min(span.right + target.originX, target.clip.right);
  const int top = std::max(span.top + target.originY, target.clip.top);
  const int bottom = std::min(span.bottom + target.originY, target.clip.bottom);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      uint8_t& pixel = scratch[static_cast<size_t>(y * kScreenWidth + x)];
      if (pixel == 0) continue;
      covered.push_back(static_cast<uint32_t>(y * kScreenWidth + x));
      pixel = 0;
    }
  }
  WritePixels(*target.page, covered, colour);
}

void WritePixels(Page& page, const PagePixels& pixels, uint8_t colour) {
  uint8_t* const first = page.data();
  for (const uint32_t offset : pixels) first[offset] = colour;
}

}  // namespace platform
