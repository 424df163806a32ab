/*
 * Holds a picture against expected colours pixel by pixel, or copies a region out of it. Pixels
 * come through a PixelReader and wanted colours through an Expectation, and both loops walk a Box
 * row by row, its last row and column included.
 */
#include "tests/support/pixels.h"

#include <sstream>

#include "platform/gfx/gfx.h"

int BevelColour(const Box& box, int type, int x, int y) {
  const int light = type == 0 ? 15 : 8;
  const int dark = type == 0 ? 8 : 15;
  if (!box.Contains(x, y)) return kNotOnOutline;
  // The order of these tests settles the corners: with Box {0, 0, 9, 9} and type 0, (0, 9) gives 8
  // and (9, 0) gives 15.
  if (y == box.y2) return dark;
  if (y == box.y1 || x == box.x1) return light;
  if (x == box.x2) return dark;
  return kNotOnOutline;
}

PixelReader ActivePage() {
  return [](int x, int y) { return getpixel(x, y); };
}

testing::AssertionResult PixelsAre(const Box& area, const Expectation& expected,
                                   const PixelReader& actual) {
  constexpr int kNamed = 10;
  int wrong = 0;
  std::ostringstream named;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) {
      const int want = expected(x, y);
      // BevelColour's kNotOnOutline is the same -1, so pixels off an outline are skipped here too.
      if (want == kAnyColour) continue;
      const unsigned got = actual(x, y);
      if (got == static_cast<unsigned>(want)) continue;
      if (wrong < kNamed) named << "\n  (" << x << ", " << y << ") is " << got << ", expected " << want;
      ++wrong;
    }
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " pixels differ in (" << area.x1 << ", " << area.y1
                                     << ")-(" << area.x2 << ", " << area.y2 << "):" << named.str();
}

std::vector<unsigned> Snapshot(const Box& area, const PixelReader& actual) {
  std::vector<unsigned> pixels;
  for (int y = area.y1; y <= area.y2; ++y) {
    for (int x = area.x1; x <= area.x2; ++x) pixels.push_back(actual(x, y));
  }
  return pixels;
}
