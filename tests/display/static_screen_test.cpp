// The static screen: its frames, fills, the striped title bar with its
// small square, the title texts, and the drawing state it leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "tests/support/headless.h"
#include "tests/support/pixels.h"

namespace {

// Corners are inclusive screen coordinates, as getpixel reads them under the full-screen viewport.
// The title fill stays inside its frame unevenly: columns 2, 138 and 139 and row 2 remain colour
// 0, while at the bottom the fill's row 274 touches the frame's row 275.
constexpr Box kScreen = {0, 0, 639, 349};
constexpr Box kTitlePanel = {1, 1, 140, 275};
constexpr Box kTitleFill = {3, 3, 137, 274};
constexpr Box kTitleBar = {143, 2, 638, 19};
constexpr Box kSquare = {600, 4, 620, 16};
constexpr Box kSquareFill = {602, 6, 619, 15};
constexpr Box kWorkFrame = {143, 21, 638, 275};
constexpr Box kControlFrame = {2, 277, 638, 348};
constexpr Box kControlFill = {4, 279, 636, 346};

// Rows 5 to 15 odd white, 6 to 16 even in colour 0.
int Stripe(int y) { return y % 2 != 0 ? 15 : 0; }

// Works from the top layer down and returns at the first match, so the order of the tests is the
// drawing order reversed. The square must come before the rim: its top edge lies on row 4, where
// the rim would otherwise give yellow.
int TitleBar(int x, int y) {
  if (const int bevel = BevelColour(kTitleBar, 0, x, y); bevel != kNotOnOutline) return bevel;
  if (kSquare.Contains(x, y)) {
    if (const int bevel = BevelColour(kSquare, 1, x, y); bevel != kNotOnOutline) return bevel;
    // The white fill starts one column and one row inside the square's edge, so column 601 and row
    // 5 still show the stripes: (601, 6) gives 0 and (601, 7) gives 15, while (602, 6) is already
    // fill.
    return kSquareFill.Contains(x, y) ? 15 : Stripe(y);
  }
  // Between the bevel and the yellow lies a gap one pixel wide, columns 144 and 637 and rows 3 and
  // 18, that stays colour 0.
  if (!Box{145, 4, 636, 17}.Contains(x, y)) return 0;
  // What the stripes leave of the yellow: a one-pixel rim.
  return Box{146, 5, 635, 16}.Contains(x, y) ? Stripe(y) : 14;
}

// Every pixel of the static screen on a cleared page. The title texts lie
// somewhere on the title panel's fill, but clear of its sides and of its
// bottom row.
int StaticPicture(int x, int y) {
  if (kTitlePanel.Contains(x, y)) {
    if (const int bevel = BevelColour(kTitlePanel, 0, x, y); bevel != kNotOnOutline) return bevel;
    if (!kTitleFill.Contains(x, y)) return 0;
    // Only the two sides and the bottom row are held to white. The top row is left open with the
    // rest, because no claim is made that the texts keep clear of it.
    return x == kTitleFill.x1 || x == kTitleFill.x2 || y == kTitleFill.y2 ? 15 : kAnyColour;
  }
  if (kTitleBar.Contains(x, y)) return TitleBar(x, y);
  // BevelColour gives kNotOnOutline inside a frame as well as outside it, so a pixel within the
  // work area falls through both frame tests and ends as 0 on the last line.
  if (const int bevel = BevelColour(kWorkFrame, 0, x, y); bevel != kNotOnOutline) return bevel;
  if (const int bevel = BevelColour(kControlFrame, 0, x, y); bevel != kNotOnOutline) return bevel;
  return kControlFill.Contains(x, y) ? 9 : 0;
}

class StaticScreen : public HeadlessTest {
 protected:
  // The background colour is set before the page is cleared, yet untouched pixels are still
  // expected to read as index 0, not 7.
  void SetUp() override {
    HeadlessTest::SetUp();
    setbkcolor(7);
    cleardevice();
  }
};

TEST_F(StaticScreen, FramesFillsAndStripes) {
  DrawInterface();
  EXPECT_TRUE(PixelsAre(kScreen, StaticPicture));
}

TEST_F(StaticScreen, EdgesOfTheFillsAndTheSmallSquare) {
  DrawInterface();
  struct Landmark {
    const char* name;
    int x, y;
    unsigned colour;
  };
  // These expectations are written out as numbers and don't go through StaticPicture, so a slip in
  // its boxes or in the order of its tests can't hide here. Most points sit where two layers meet,
  // such as (610, 4), where the square's edge covers the yellow rim.
  const Landmark landmarks[] = {
      {"title panel: column 2, left of the fill", 2, 100, 0},
      {"title panel: row 2, above the fill", 70, 2, 0},
      {"title panel: column 138, right of the fill", 138, 100, 0},
      {"title panel: column 139, right of the fill", 139, 100, 0},
      {"title panel: the fill's bottom row", 70, 274, 15},
      {"title panel: the frame's bottom edge", 70, 275, 8},
      {"title bar: yellow rim left of the square", 599, 4, 14},
      {"title bar: the square's top edge over the rim", 610, 4, 8},
      {"title bar: yellow rim right of the square", 621, 4, 14},
      {"title bar: yellow rim at the bottom", 610, 17, 14},
      {"title bar: yellow rim at the left end", 145, 10, 14},
      {"title bar: yellow rim at the right end", 636, 10, 14},
      {"square: row 5 keeps its white stripe", 610, 5, 15},
      {"square: column 601 on row 6", 601, 6, 0},
      {"square: column 601 on row 7", 601, 7, 15},
      {"square: column 601 on row 14", 601, 14, 0},
      {"square: column 601 on row 15", 601, 15, 15},
      {"square: its white fill", 602, 6, 15},
      {"square: its dark grey left edge", 600, 10, 8},
      {"square: its white right edge", 620, 10, 15},
      {"square: its white bottom edge", 610, 16, 15},
      {"control area: the fill's top-left corner", 4, 279, 9},
      {"control area: the fill's bottom-right corner", 636, 346, 9},
      {"control area: the rim left of the fill", 3, 300, 0},
      {"control area: the rim below the fill", 300, 347, 0},
      {"work area frame: column 144 inside it", 144, 100, 0},
      {"work area frame: column 637 inside it", 637, 100, 0},
  };
  for (const Landmark& l : landmarks) EXPECT_EQ(getpixel(l.x, l.y), l.colour) << l.name;
}

// x and y are the centre of the text, since the test draws each copy with centred justification. A
// shadow is the same text moved by a pixel or two: "Robotic" in 8 at (71, 51), then in 7 at (70,
// 50).
struct TextCopy {
  int font, magnification, colour, x, y;
  const char* text;
};

// The title texts, in the order they are drawn: shadows first, the bottom
// line between a dark and a light copy.
const std::vector<TextCopy> kTitleTexts = {
    {1, 3, 8, 71, 16, "Zuvi's"},      {1, 3, 7, 69, 14, "Zuvi's"},
    {3, 3, 8, 71, 51, "Robotic"},     {3, 3, 8, 71, 71, "Arm"},
    {3, 3, 8, 71, 91, "Simulator"},   {3, 3, 7, 70, 50, "Robotic"},
    {3, 3, 7, 70, 70, "Arm"},         {3, 3, 7, 70, 90, "Simulator"},
    {3, 1, 8, 70, 250, "- Vostrels -"}, {3, 1, 7, 72, 252, "- Vostrels -"},
    {3, 1, 15, 71, 251, "- Vostrels -"},
};

TEST_F(StaticScreen, TitleTextsAreTheCopiesInTheirOrder) {
  DrawInterface();
  const std::vector<unsigned> panel = Snapshot(kTitleFill);
  EXPECT_GT(std::count(panel.begin(), panel.end(), 7u), 0) << "no light grey text";
  EXPECT_GT(std::count(panel.begin(), panel.end(), 8u), 0) << "no dark grey text";
  // The three counts must add up to the whole fill, so no fourth colour may appear. White is the
  // fill's own colour too, so this can't show that the white copy of the bottom line was drawn;
  // the comparison at the end does.
  EXPECT_EQ(std::count(panel.begin(), panel.end(), 7u) + std::count(panel.begin(), panel.end(), 8u) +
                std::count(panel.begin(), panel.end(), 15u),
            static_cast<long>(panel.size()));

  // Rebuilds the fill and texts from the table on a cleared page. Copies overlap and the later one
  // wins, so a changed order alters the pixels even when each text and position is right.
  cleardevice();
  setfillstyle(1, 15);
  bar(kTitleFill.x1, kTitleFill.y1, kTitleFill.x2, kTitleFill.y2);
  settextjustify(1, 1);
  for (const TextCopy& t : kTitleTexts) {
    settextstyle(t.font, 0, t.magnification);
    setcolor(t.colour);
    outtextxy(t.x, t.y, t.text);
  }
  EXPECT_EQ(panel, Snapshot(kTitleFill));
}

// The clamp label relies on what the static screen leaves: the sans-serif
// font at magnification 1, centred both ways.
TEST_F(StaticScreen, LeavesTheLabelTextSettingsAndDarkGrey) {
  // No text setting may be touched between this call and the first outtextxy, or the test would no
  // longer measure what DrawInterface left. The colour set to 15 below stays in force for the
  // later copies.
  DrawInterface();
  EXPECT_EQ(getcolor(), 8);
  setactivepage(1);
  const Box area = {200, 150, 440, 250};
  setcolor(15);
  outtextxy(320, 200, "Clamp Status");
  const std::vector<unsigned> inherited = Snapshot(area);
  EXPECT_GT(std::count(inherited.begin(), inherited.end(), 15u), 0);

  cleardevice();
  settextstyle(3, 0, 1);
  settextjustify(1, 1);
  outtextxy(320, 200, "Clamp Status");
  EXPECT_EQ(inherited, Snapshot(area));

  // A counter-check: with other justification the same call must give different pixels, otherwise
  // the equality above would prove nothing about centring.
  cleardevice();
  settextjustify(0, 2);
  outtextxy(320, 200, "Clamp Status");
  EXPECT_NE(inherited, Snapshot(area)) << "justification makes no difference here";
}

TEST_F(StaticScreen, DependsOnNoEarlierDrawingState) {
  DrawInterface();
  const std::vector<unsigned> plain = Snapshot(kScreen);
  // The second drawing goes to the other page, still blank, after colour, fill, font and
  // justification have all been changed. Comparing whole screens also covers the title texts,
  // which StaticPicture leaves open.
  setactivepage(1);
  setcolor(4);
  setfillstyle(9, 12);
  settextstyle(1, 0, 7);
  settextjustify(2, 0);
  DrawInterface();
  EXPECT_EQ(plain, Snapshot(kScreen));
}

}  // namespace
