#pragma once
// Pixel expectations for the drawing tests: the outline that a bevelled box
// gives, and a region of the picture held against an expected picture.

#include <functional>
#include <gtest/gtest.h>

// A rectangle of pixels, both corners included.
struct Box {
  int x1, y1, x2, y2;
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

constexpr int kAnyColour = -1;
constexpr int kNotOnOutline = -1;

// The colour that the outline of `box` gives (x, y): raised (type 0) white
// above and to the left, dark grey below and to the right; sunken the other
// way round. The top-right corner goes with the top edge, the bottom-left
// corner with the bottom edge. kNotOnOutline for pixels off the outline.
int BevelColour(const Box& box, int type, int x, int y);

using PixelReader = std::function<unsigned(int x, int y)>;
using Expectation = std::function<int(int x, int y)>;

// The active page through getpixel, relative to the viewport in force.
PixelReader ActivePage();

// Holds every pixel of `area` against expected(x, y), which may answer
// kAnyColour. On failure names the number of pixels that differ and the
// first few of them.
testing::AssertionResult PixelsAre(const Box& area, const Expectation& expected,
                                   const PixelReader& actual = ActivePage());

// Every pixel of `area`, row by row, through `actual`.
std::vector<unsigned> Snapshot(const Box& area, const PixelReader& actual = ActivePage());
