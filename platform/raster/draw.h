#pragma once
// The rasterisers: lines, patterned rectangles and polygons, written into one
// page through a clip rectangle. Every operation takes the target and its
// colours as arguments; none reads the drawing state.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/raster/page.h"

namespace platform {

// An 8 x 8 fill pattern, one byte a row, the high bit leftmost. Aligned to
// screen coordinates: screen pixel (x, y) uses bit 7 - x % 8 of row y % 8.
using Pattern = std::array<uint8_t, 8>;

constexpr int kPatternCount = 12;
// Pattern 0 is empty, 1 solid, 9 interleaving lines; numbers outside 0 to 11
// give the solid pattern.
const Pattern& FillPattern(int number);

// Coordinates of these three are relative to the target's origin.
void DrawLine(const Target& target, int x1, int y1, int x2, int y2, uint8_t colour);
// Both corners included; the corners may come in either order.
void FillRect(const Target& target, int left, int top, int right, int bottom,
              const Pattern& pattern, uint8_t colour);
// The inside only (pixel centres, even-odd rule); no outline.
void FillPolygon(const Target& target, int count, const int16_t* points,
                 const Pattern& pattern, uint8_t colour);

// A line, as DrawLine takes it.
struct Line {
  int x1, y1, x2, y2;
};

// Pixels of a page, as offsets from its first pixel.
using PagePixels = std::vector<uint32_t>;

// Draws the lines one after the other, as DrawLine draws them, and puts the
// pixels they covered into `covered`: drawn again through the same origin and
// clip rectangle, the same lines cover the same pixels, whatever the colour.
void DrawLinesKeepingPixels(const Target& target, const std::vector<Line>& lines, uint8_t colour,
                            PagePixels& covered);
// Writes the colour at each of the pixels.
void WritePixels(Page& page, const PagePixels& pixels, uint8_t colour);

}  // namespace platform
