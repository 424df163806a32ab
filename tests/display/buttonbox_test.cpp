// The bevelled box: which pixels its outline takes, in which colour, what it
// leaves untouched, and the drawing colour it leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "tests/support/headless.h"
#include "tests/support/pixels.h"

namespace {

// The boxes are drawn in a viewport whose origin is the screen pixel
// (20, 10), over a field in which no two neighbours share a colour and none
// is white or dark grey, so that a pixel the box should not touch shows.
constexpr int kLeft = 20;
constexpr int kTop = 10;

int FieldColour(int screenX, int screenY) { return 1 + (screenX * 2 + screenY * 3) % 6; }

void PaintField(const Box& screenArea) {
  setviewport(0, 0, 639, 349, 1);
  for (int y = screenArea.y1; y <= screenArea.y2; ++y) {
    for (int x = screenArea.x1; x <= screenArea.x2; ++x) {
      setcolor(FieldColour(x, y));
      line(x, y, x, y);
    }
  }
}

struct BoxCase {
  std::string name;
  Box box;
  int16_t type;
  std::vector<int16_t> drawnBefore;  // types of boxes drawn first at the same corners
  int expectedType;                  // 0 raised, 1 sunken
  int colourLeft;
};

using ButtonBoxTest = HeadlessTest;

TEST_F(ButtonBoxTest, OutlineTakesExactlyTheBevelPixels) {
  const std::vector<BoxCase> cases = {
      {"raised", {0, 0, 10, 5}, 0, {}, 0, 8},
      {"sunken, type 1", {0, 0, 10, 5}, 1, {}, 1, 15},
      {"sunken, type 2", {0, 0, 10, 5}, 2, {}, 1, 15},
      {"sunken, type -1", {0, 0, 10, 5}, -1, {}, 1, 15},
      {"raised, two by two", {3, 2, 4, 3}, 0, {}, 0, 8},
      {"sunken, two by two", {3, 2, 4, 3}, 1, {}, 1, 15},
      {"raised over sunken", {0, 0, 10, 5}, 0, {1}, 0, 8},
      {"sunken over raised", {0, 0, 10, 5}, 1, {0}, 1, 15},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Box around = {c.box.x1 - 2, c.box.y1 - 2, c.box.x2 + 2, c.box.y2 + 2};
    PaintField({around.x1 + kLeft, around.y1 + kTop, around.x2 + kLeft, around.y2 + kTop});
    setviewport(kLeft, kTop, 639, 349, 1);
    for (int16_t before : c.drawnBefore) {
      ButtonBox(static_cast<int16_t>(c.box.x1), static_cast<int16_t>(c.box.y1),
                static_cast<int16_t>(c.box.x2), static_cast<int16_t>(c.box.y2), before);
    }
    setcolor(14);
    ButtonBox(static_cast<int16_t>(c.box.x1), static_cast<int16_t>(c.box.y1),
              static_cast<int16_t>(c.box.x2), static_cast<int16_t>(c.box.y2), c.type);
    EXPECT_EQ(getcolor(), c.colourLeft);
    EXPECT_TRUE(PixelsAre(around, [&](int x, int y) {
      const int bevel = BevelColour(c.box, c.expectedType, x, y);
      return bevel != kNotOnOutline ? bevel : FieldColour(x + kLeft, y + kTop);
    }));
  }
}

// The worked box, pixel by pixel as the bevel's rows and columns.
TEST_F(ButtonBoxTest, RaisedBoxRowsAndColumns) {
  ButtonBox(0, 0, 10, 5, 0);
  for (int x = 0; x <= 10; ++x) {
    EXPECT_EQ(getpixel(x, 0), 15u) << "top row, column " << x;
    EXPECT_EQ(getpixel(x, 5), 8u) << "bottom row, column " << x;
  }
  for (int y = 1; y <= 4; ++y) EXPECT_EQ(getpixel(0, y), 15u) << "left column, row " << y;
  for (int y = 1; y <= 5; ++y) EXPECT_EQ(getpixel(10, y), 8u) << "right column, row " << y;
  for (int y = 1; y <= 4; ++y) {
    for (int x = 1; x <= 9; ++x) EXPECT_EQ(getpixel(x, y), 0u) << "inside (" << x << ", " << y << ")";
  }
}

TEST_F(ButtonBoxTest, LeavesViewportAndFillStyleAlone) {
  setviewport(50, 40, 300, 200, 1);
  setfillstyle(1, 4);
  ButtonBox(0, 0, 10, 5, 1);
  bar(20, 20, 21, 21);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_EQ(getpixel(50, 40), 8u);
  EXPECT_EQ(getpixel(70, 60), 4u);
  EXPECT_EQ(getpixel(71, 61), 4u);
}

}  // namespace
