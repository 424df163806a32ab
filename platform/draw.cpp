// Every pixel that drawing puts on a page goes through WriteSpan or PutPixel
// below, and only after clipping, so no operation can write outside its clip
// rectangle whatever coordinates it is given.

#include "platform/draw.h"

#include <algorithm>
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

// Writes screen row y from column x0 to x1 (both included, already clipped)
// with one row of the pattern: set bits take the colour, clear bits colour 0.
void WriteSpan(Page& page, int y, int x0, int x1, const Pattern& pattern, uint8_t colour,
               bool solid) {
  uint8_t* row = page.data() + y * kScreenWidth;
  if (solid) {
    std::memset(row + x0, colour, static_cast<size_t>(x1 - x0 + 1));
    return;
  }
  const uint8_t bits = pattern[static_cast<size_t>(y & 7)];
  for (int x = x0; x <= x1; ++x) {
    row[x] = ((bits >> (7 - (x & 7))) & 1) ? colour : 0;
  }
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

// Bresenham's line, in closed form so that clipping can start it anywhere:
// at step k along the major axis the minor coordinate has moved
// floor((2k * minor + major) / (2 * major)) pixels, the exact line rounded to
// the nearest pixel. The steps whose major coordinate lies inside the clip
// rectangle are found once; only the minor coordinate is tested per pixel.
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
  const int majorSpan = std::abs(xMajor ? x2 - x1 : y2 - y1);
  const int minorSpan = std::abs(xMajor ? y2 - y1 : x2 - x1);
  const int majorStep = (xMajor ? x2 > x1 : y2 > y1) ? 1 : -1;
  const int minorStep = (xMajor ? y2 > y1 : x2 > x1) ? 1 : -1;
  const int majorLo = xMajor ? t.clip.left : t.clip.top;
  const int majorHi = xMajor ? t.clip.right : t.clip.bottom;
  const int minorLo = xMajor ? t.clip.top : t.clip.left;
  const int minorHi = xMajor ? t.clip.bottom : t.clip.right;

  int kFirst = majorStep > 0 ? majorLo - major0 : major0 - majorHi;
  int kLast = majorStep > 0 ? majorHi - major0 : major0 - majorLo;
  kFirst = std::max(kFirst, 0);
  kLast = std::min(kLast, majorSpan);
  if (kFirst > kLast) return;

  const int64_t denominator = 2 * static_cast<int64_t>(majorSpan);
  const int64_t numerator = 2 * static_cast<int64_t>(kFirst) * minorSpan + majorSpan;
  int minor = minor0 + minorStep * static_cast<int>(numerator / denominator);
  int64_t error = numerator % denominator;
  int major = major0 + majorStep * kFirst;
  for (int k = kFirst; k <= kLast; ++k) {
    if (minor >= minorLo && minor <= minorHi) {
      const int x = xMajor ? major : minor;
      const int y = xMajor ? minor : major;
      (*t.page)[static_cast<size_t>(y * kScreenWidth + x)] = colour;
    } else if ((minorStep > 0 && minor > minorHi) || (minorStep < 0 && minor < minorLo)) {
      return;  // past the clip rectangle for good
    }
    major += majorStep;
    error += 2 * static_cast<int64_t>(minorSpan);
    if (error >= denominator) {
      error -= denominator;
      minor += minorStep;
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

// Scanline fill of a polygon, by pixel centres: pixel (x, y) is inside when
// the row through its centre crosses the outline an odd number of times to
// its left. Three phases:
//   1. the rows to fill: the polygon's height, clipped;
//   2. per row, where each edge crosses it, rounded up to the first pixel
//      centre at or right of the crossing, sorted;
//   3. the spans between pairs of crossings, clipped, written.
// An edge counts for the rows from its upper end to just above its lower end,
// so a vertex shared by two edges is counted once and flat edges never.
void FillPolygon(const Target& t, int count, const int16_t* points, const Pattern& pattern,
                 uint8_t colour) {
  if (count < 3) return;
  // Reused from call to call: filling allocates only when a polygon has more
  // edges than any before it.
  static std::vector<int> crossings;
  if (crossings.size() < static_cast<size_t>(count)) crossings.resize(static_cast<size_t>(count));

  // 1. Rows.
  int top = points[1];
  int bottom = points[1];
  for (int i = 1; i < count; ++i) {
    top = std::min<int>(top, points[2 * i + 1]);
    bottom = std::max<int>(bottom, points[2 * i + 1]);
  }
  const int firstRow = std::max(top, t.clip.top - t.originY);
  const int lastRow = std::min(bottom, t.clip.bottom - t.originY);
  const int clipLeft = t.clip.left - t.originX;
  const int clipRight = t.clip.right - t.originX;
  const bool solid = IsSolid(pattern);

  for (int y = firstRow; y <= lastRow; ++y) {
    // 2. Crossings.
    int found = 0;
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      int xa = points[2 * i], ya = points[2 * i + 1];
      int xb = points[2 * j], yb = points[2 * j + 1];
      if (ya == yb) continue;
      if (ya > yb) {
        std::swap(xa, xb);
        std::swap(ya, yb);
      }
      if (y < ya || y >= yb) continue;
      // x = xa + (y - ya) * (xb - xa) / (yb - ya), rounded up.
      const int64_t num = static_cast<int64_t>(y - ya) * (xb - xa);
      const int64_t den = yb - ya;
      int64_t quotient = num / den;
      if (num % den != 0 && num > 0) ++quotient;
      crossings[static_cast<size_t>(found++)] = xa + static_cast<int>(quotient);
    }
    std::sort(crossings.begin(), crossings.begin() + found);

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
