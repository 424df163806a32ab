// The graphics mode's pages, viewport and drawing state.

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "tests/support/headless.h"

namespace {

using Graphics = HeadlessTest;

// Blankness is sampled on a grid, every fifth column of every seventh row. The rest shows that
// drawing and cleardevice reach only the active page: the pixel on page 1 survives the clearing of
// page 0.
TEST_F(Graphics, BothPagesStartBlankAndAreDrawnSeparately) {
  for (int page : {0, 1}) {
    setactivepage(page);
    for (int y = 0; y < 350; y += 7) {
      for (int x = 0; x < 640; x += 5) ASSERT_EQ(getpixel(x, y), 0u);
    }
  }
  setactivepage(1);
  setcolor(14);
  line(10, 10, 10, 10);
  EXPECT_EQ(getpixel(10, 10), 14u);
  setactivepage(0);
  EXPECT_EQ(getpixel(10, 10), 0u);
  setcolor(3);
  line(0, 0, 639, 0);
  cleardevice();
  EXPECT_EQ(getpixel(0, 0), 0u);
  setactivepage(1);
  EXPECT_EQ(getpixel(10, 10), 14u);
}

// getpixel counts from the viewport's origin as well, so column 99 here is screen column 199. The
// readings under the full-screen viewport confirm that the line stopped at both edges.
TEST_F(Graphics, ViewportOffsetsAndClipsDrawing) {
  setviewport(100, 50, 199, 99, 1);
  setcolor(5);
  line(-10, 0, 200, 0);
  EXPECT_EQ(getpixel(0, 0), 5u);
  EXPECT_EQ(getpixel(99, 0), 5u);
  EXPECT_EQ(getpixel(-1, 0), 0u);
  EXPECT_EQ(getpixel(100, 0), 0u);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_EQ(getpixel(100, 50), 5u);
  EXPECT_EQ(getpixel(199, 50), 5u);
  EXPECT_EQ(getpixel(99, 50), 0u);
  EXPECT_EQ(getpixel(200, 50), 0u);
}

TEST_F(Graphics, WithoutClippingOnlyTheScreenBounds) {
  setviewport(100, 50, 199, 99, 0);
  setcolor(6);
  // Runs from screen column 0 to 700, so the right end is cut at 639, far beyond the viewport's
  // own edge at 199.
  line(-100, 0, 600, 0);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_EQ(getpixel(0, 50), 6u);
  EXPECT_EQ(getpixel(639, 50), 6u);
}

// The three refused calls have left beyond right, a negative left, and a right edge one past 639.
// Each must keep the viewport before it, so (0, 0) still lands on screen pixel (10, 10).
TEST_F(Graphics, ABadViewportIsRefused) {
  setviewport(10, 10, 20, 20, 1);
  setviewport(30, 10, 20, 20, 1);
  setviewport(-1, 0, 20, 20, 1);
  setviewport(0, 0, 640, 20, 1);
  setcolor(2);
  line(0, 0, 0, 0);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_EQ(getpixel(10, 10), 2u);
}

// 17 becomes 1, while 15, the highest index, stays as it is.
TEST_F(Graphics, ColourIndicesWrapIntoTheSixteen) {
  setcolor(17);
  EXPECT_EQ(getcolor(), 1);
  setcolor(15);
  EXPECT_EQ(getcolor(), 15);
}

}  // namespace
