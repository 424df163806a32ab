// The arm scene: each bone's corners and rim, the work area cleared to its
// edges, the order in which the parts cover each other, and the stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/raster/draw.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"
#include "tests/support/headless.h"
#include "tests/support/pixels.h"

namespace {

constexpr int kBackground = 9;  // the work area's light blue
constexpr int kBlue = 1;
constexpr int kWhite = 15;
constexpr int kDarkGrey = 8;
constexpr int kEntryColour = 14;  // the drawing colour before a bone, seen nowhere after it

// The work area on the screen.
constexpr Box kWorkArea = {145, 23, 636, 273};

struct Point {
  int x, y;
};

class ArmScene : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::SetKeySource(nullptr);
    platform::ClearKeys();
    SetStartValues();
    Modify(0);
  }

  // The whole screen in one colour, the viewport left at the whole screen.
  static void FillScreen(int colour) {
    setviewport(0, 0, 639, 349, 1);
    setfillstyle(1, colour);
    bar(0, 0, 639, 349);
  }

  // The work area as the viewport, cleared to the scene's background; with
  // `clip` 0 the pixels around it show what reaches beyond it.
  static void WorkAreaViewport(int clip) {
    FillScreen(kBackground);
    setviewport(kWorkArea.x1, kWorkArea.y1, kWorkArea.x2, kWorkArea.y2, clip);
  }
};

// What the stand's pattern gives the work-area pixel (x, y): the pattern is
// aligned to the screen.
int StandPattern(int x, int y) {
  const int sx = x + kWorkArea.x1;
  const int sy = y + kWorkArea.y1;
  const uint8_t row = platform::FillPattern(9)[static_cast<size_t>(sy & 7)];
  return ((row >> (7 - (sx & 7))) & 1) ? 3 : 0;
}

// The stand in the start-up values: nested frames, each on the pixels d in
// from the rectangle's edge, over the cyan pattern.
int StandColour(int x, int y) {
  const int inset = std::min({x - 230, 260 - x, y - 230, 250 - y});
  for (const auto& [d, type] : {std::array{0, 1}, std::array{1, 0}, std::array{4, 1}, std::array{7, 0}}) {
    if (inset == d) return BevelColour({230 + d, 230 + d, 260 - d, 250 - d}, type, x, y);
  }
  return StandPattern(x, y);
}

struct BoneCase {
  std::string name;
  int16_t x1, y1, x2, y2, width;
  std::array<Point, 4> corners;  // base right, base left, far left, far right
  bool axisAligned;
  Point white, dark;  // a pixel on each long side, away from the corners
};

// Bones checked with the viewport at the work area's origin and clipping
// off, so that corners above the work area show too.
const std::vector<BoneCase> kBones = {
    {"link 1, initial pose", 245, 230, 245, 105, 10,
     {{{250, 230}, {240, 230}, {240, 105}, {250, 105}}}, true, {240, 170}, {250, 170}},
    {"link 2, initial pose", 245, 105, 345, 105, 8,
     {{{245, 109}, {245, 101}, {345, 101}, {345, 109}}}, true, {300, 101}, {300, 109}},
    // Offsets of -1.0606602: 13.94 gives 13 and -1.06 gives -1, toward zero.
    {"claw segment 3, initial pose", 359, 15, 344, 0, 3,
     {{{360, 13}, {357, 16}, {342, 1}, {345, -1}}}, false, {350, 9}, {352, 6}},
    // 106.99314 gives 106 and 19.99314 gives 19.
    {"link 2 at -60 degrees", 245, 105, 295, 18, 8,
     {{{248, 106}, {241, 103}, {291, 16}, {298, 19}}}, false, {266, 60}, {273, 63}},
    {"pointing right", 100, 100, 140, 100, 10,
     {{{100, 105}, {100, 95}, {140, 95}, {140, 105}}}, true, {120, 95}, {120, 105}},
    {"pointing up", 100, 140, 100, 100, 10,
     {{{105, 140}, {95, 140}, {95, 100}, {105, 100}}}, true, {95, 120}, {105, 120}},
    {"pointing left", 140, 100, 100, 100, 10,
     {{{140, 95}, {140, 105}, {100, 105}, {100, 95}}}, true, {120, 105}, {120, 95}},
    {"pointing down", 100, 100, 100, 140, 10,
     {{{95, 100}, {105, 100}, {105, 140}, {95, 140}}}, true, {105, 120}, {95, 120}},
    // An odd width: 98.5 and 101.5 truncate to 98 and 101, four rows across.
    {"width 3 pointing right", 100, 100, 140, 100, 3,
     {{{100, 101}, {100, 98}, {140, 98}, {140, 101}}}, true, {120, 98}, {120, 101}},
    // On row 0 the upper side lies at -1.5, truncated to -1: three rows.
    {"width 3 pointing right along row 0", 100, 0, 140, 0, 3,
     {{{100, 1}, {100, -1}, {140, -1}, {140, 1}}}, true, {120, -1}, {120, 1}},
    // Likewise across column 0: -1.5 gives -1, not -2.
    {"width 3 pointing up along column 0", 0, 40, 0, 10, 3,
     {{{1, 40}, {-1, 40}, {-1, 10}, {1, 10}}}, true, {-1, 25}, {1, 25}},
};

Box CornerBounds(const std::array<Point, 4>& corners) {
  Box box = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    box.x1 = std::min(box.x1, p.x);
    box.y1 = std::min(box.y1, p.y);
    box.x2 = std::max(box.x2, p.x);
    box.y2 = std::max(box.y2, p.y);
  }
  return box;
}

bool OnSegment(Point a, Point b, int x, int y) {
  return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
         y <= std::max(a.y, b.y);
}

// An axis-aligned bone: blue inside, the base end and the left-hand side
// white, the far end and the right-hand side dark grey, the dark grey drawn
// last.
int AxisAlignedBone(const std::array<Point, 4>& c, int x, int y) {
  if (OnSegment(c[2], c[3], x, y) || OnSegment(c[3], c[0], x, y)) return kDarkGrey;
  if (OnSegment(c[0], c[1], x, y) || OnSegment(c[1], c[2], x, y)) return kWhite;
  const Box box = CornerBounds(c);
  return box.Contains(x, y) ? kBlue : kBackground;
}

// A slanted bone drawn from its expected corners: the blue polygon, then the
// rim in its two colours.
void DrawExpectedBone(const std::array<Point, 4>& c) {
  int16_t points[8];
  for (int i = 0; i < 4; ++i) {
    points[2 * i] = static_cast<int16_t>(c[static_cast<size_t>(i)].x);
    points[2 * i + 1] = static_cast<int16_t>(c[static_cast<size_t>(i)].y);
  }
  setfillstyle(1, kBlue);
  setcolor(kWhite);
  fillpoly(4, points);
  line(c[0].x, c[0].y, c[1].x, c[1].y);
  line(c[1].x, c[1].y, c[2].x, c[2].y);
  setcolor(kDarkGrey);
  line(c[2].x, c[2].y, c[3].x, c[3].y);
  line(c[3].x, c[3].y, c[0].x, c[0].y);
}

TEST_F(ArmScene, BonesHaveTheirCornersAndRim) {
  for (const BoneCase& c : kBones) {
    SCOPED_TRACE(c.name);
    WorkAreaViewport(0);
    setcolor(kEntryColour);
    DrawBone(c.x1, c.y1, c.x2, c.y2, c.width);
    EXPECT_EQ(getcolor(), kDarkGrey);

    // Corner 2 stays white; the dark grey lines, drawn last, own the others.
    EXPECT_EQ(getpixel(c.corners[0].x, c.corners[0].y), unsigned{kDarkGrey}) << "corner 1";
    EXPECT_EQ(getpixel(c.corners[1].x, c.corners[1].y), unsigned{kWhite}) << "corner 2";
    EXPECT_EQ(getpixel(c.corners[2].x, c.corners[2].y), unsigned{kDarkGrey}) << "corner 3";
    EXPECT_EQ(getpixel(c.corners[3].x, c.corners[3].y), unsigned{kDarkGrey}) << "corner 4";
    EXPECT_EQ(getpixel(c.white.x, c.white.y), unsigned{kWhite}) << "left-hand side";
    EXPECT_EQ(getpixel(c.dark.x, c.dark.y), unsigned{kDarkGrey}) << "right-hand side";

    const Box bounds = CornerBounds(c.corners);
    const Box around = {bounds.x1 - 3, bounds.y1 - 3, bounds.x2 + 3, bounds.y2 + 3};
    if (c.axisAligned) {
      EXPECT_TRUE(PixelsAre(around, [&](int x, int y) { return AxisAlignedBone(c.corners, x, y); }));
      continue;
    }
    // Nothing outside the corners' bounds, and no trace of the entry colour.
    EXPECT_TRUE(PixelsAre(around, [&](int x, int y) {
      return bounds.Contains(x, y) ? kAnyColour : kBackground;
    }));
    const std::vector<unsigned> drawn = Snapshot(around);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), unsigned{kEntryColour}), 0);
    // And exactly the polygon through the four corners with its rim.
    WorkAreaViewport(0);
    DrawExpectedBone(c.corners);
    EXPECT_EQ(drawn, Snapshot(around));
  }
}

TEST_F(ArmScene, ABoneLeavesTheBlueSolidFill) {
  WorkAreaViewport(1);
  DrawBone(245, 105, 295, 18, 8);
  bar(400, 200, 401, 201);
  EXPECT_EQ(getpixel(400, 200), unsigned{kBlue});
  EXPECT_EQ(getpixel(401, 201), unsigned{kBlue});
}

// The two ends at one point give no direction; the bone is then taken to
// point right and shrinks to a dark grey stroke across it.
TEST_F(ArmScene, ABoneWithoutLengthIsAStrokeAcross) {
  WorkAreaViewport(1);
  setcolor(kEntryColour);
  DrawBone(100, 100, 100, 100, 6);
  EXPECT_EQ(getcolor(), kDarkGrey);
  EXPECT_TRUE(PixelsAre({95, 94, 105, 106}, [](int x, int y) {
    return x == 100 && y >= 97 && y <= 103 ? kDarkGrey : kBackground;
  }));
}

TEST_F(ArmScene, ClipsWhatReachesAboveTheWorkArea) {
  WorkAreaViewport(1);
  DrawBone(359, 15, 344, 0, 3);
  setviewport(0, 0, 639, 349, 1);
  // Corner 4 lies at work-area row -1, screen row 22.
  EXPECT_TRUE(PixelsAre({kWorkArea.x1 - 1, kWorkArea.y1 - 1, kWorkArea.x2 + 1, kWorkArea.y1 - 1},
                        [](int, int) { return kBackground; }));
  EXPECT_EQ(getpixel(345 + kWorkArea.x1, kWorkArea.y1), unsigned{kBlue});
}

TEST_F(ArmScene, ClearsExactlyTheWorkArea) {
  constexpr int kOutside = 5;
  FillScreen(kOutside);
  DrawArm();
  setviewport(0, 0, 639, 349, 1);
  const Box ring = {kWorkArea.x1 - 1, kWorkArea.y1 - 1, kWorkArea.x2 + 1, kWorkArea.y2 + 1};
  EXPECT_TRUE(PixelsAre(ring, [&](int x, int y) { return kWorkArea.Contains(x, y) ? kAnyColour : kOutside; }));
  const std::vector<unsigned> inside = Snapshot(kWorkArea);
  EXPECT_EQ(std::count(inside.begin(), inside.end(), unsigned{kOutside}), 0);
  for (const Point corner : {Point{145, 23}, Point{636, 23}, Point{145, 273}, Point{636, 273}}) {
    EXPECT_EQ(getpixel(corner.x, corner.y), unsigned{kBackground}) << corner.x << ", " << corner.y;
  }
}

// The seven bones of the initial pose, fingers first, then the links from
// the far end inwards: whatever is drawn later lies on top.
TEST_F(ArmScene, DrawsTheBonesFromTheClawInwards) {
  FillScreen(0);
  DrawArm();
  const Box area = {0, 0, 491, 250};
  const std::vector<unsigned> scene = Snapshot(area);

  WorkAreaViewport(1);
  const int16_t bones[][5] = {
      {345, 30, 359, 15, 3},  {359, 15, 344, 0, 3},    {345, 30, 330, 15, 3},  {330, 15, 344, 0, 3},
      {345, 105, 345, 30, 6}, {245, 105, 345, 105, 8}, {245, 230, 245, 105, 10},
  };
  for (const auto& b : bones) DrawBone(b[0], b[1], b[2], b[3], b[4]);
  const Box stand = {230, 230, 260, 250};
  EXPECT_TRUE(PixelsAre(area, [&](int x, int y) {
    return stand.Contains(x, y) ? kAnyColour : static_cast<int>(scene[static_cast<size_t>(y * 492 + x)]);
  }));

  // Where they meet: link 1 over link 2 at the elbow, link 2 over link 3 at
  // the wrist, link 3 over the roots of the fingers.
  struct Overlap {
    const char* name;
    Point at;
    int colour;
  };
  const Overlap overlaps[] = {
      {"link 1's inside over link 2's lower side", {246, 109}, kBlue},
      {"link 2's base end above link 1", {245, 104}, kWhite},
      {"link 2's far end over link 3's inside", {345, 103}, kDarkGrey},
      {"link 2's upper side over link 3's inside", {343, 101}, kWhite},
      {"link 3's inside over segment 2's base corner", {346, 31}, kBlue},
  };
  for (const Overlap& o : overlaps) {
    EXPECT_EQ(scene[static_cast<size_t>(o.at.y * 492 + o.at.x)], unsigned(o.colour)) << o.name;
  }
}

TEST_F(ArmScene, StandIsNestedFramesOverItsPattern) {
  DrawArm();
  EXPECT_TRUE(PixelsAre({230, 230, 260, 250}, StandColour));
  // The pattern shows in both its colours in the field inside the fourth
  // frame, columns 238 to 252 and rows 238 to 242.
  const std::vector<unsigned> field = Snapshot({238, 238, 252, 242});
  EXPECT_GT(std::count(field.begin(), field.end(), 3u), 0);
  EXPECT_GT(std::count(field.begin(), field.end(), 0u), 0);
  EXPECT_EQ(std::count(field.begin(), field.end(), 3u) + std::count(field.begin(), field.end(), 0u), 15 * 5);
}

// Link 1's base end lies on the stand's top edge, which covers it: the link
// rises out of the stand.
TEST_F(ArmScene, Link1RisesOutOfTheStand) {
  DrawArm();
  EXPECT_TRUE(PixelsAre({238, 228, 252, 230}, [](int x, int y) {
    if (y == 230) return kDarkGrey;  // the outer, sunken frame's top edge
    if (x == 240) return kWhite;
    if (x == 250) return kDarkGrey;
    return x > 240 && x < 250 ? kBlue : kBackground;
  }));
}

// With the clamp open the finger tips end at row -5; their strokes run up to
// row 0 and stop there.
TEST_F(ArmScene, OpenFingersAreCutOffAtTheTop) {
  cstat = 0;
  Modify(0);
  FillScreen(5);
  DrawArm();
  EXPECT_TRUE(PixelsAre({326, 0, 362, 0}, [](int x, int) {
    if (x == 328 || x == 357) return kWhite;
    if (x == 331 || x == 360) return kDarkGrey;
    return (x > 328 && x < 331) || (x > 357 && x < 360) ? kBlue : kBackground;
  }));
  setviewport(0, 0, 639, 349, 1);
  EXPECT_TRUE(PixelsAre({kWorkArea.x1, kWorkArea.y1 - 1, kWorkArea.x2, kWorkArea.y1 - 1},
                        [](int, int) { return 5; }));
}

TEST_F(ArmScene, LeavesTheWorkAreaViewportAndTheStandFill) {
  FillScreen(5);
  DrawArm();
  EXPECT_EQ(getcolor(), kDarkGrey);
  bar(-5, -5, 20, 20);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_TRUE(PixelsAre({140, 18, 165, 43}, [](int x, int y) {
    if (x < kWorkArea.x1 || y < kWorkArea.y1) return 5;
    return StandPattern(x - kWorkArea.x1, y - kWorkArea.y1);
  }));
}

// Each repaint draws the current pose only: after the arm has moved and the
// clamp opened, the picture is the one a fresh page gets.
TEST_F(ArmScene, RepaintLeavesNothingOfThePreviousPose) {
  DrawArm();
  for (int i = 0; i < 3; ++i) {
    platform::PushKey(75);
    Modify(1);
  }
  cstat = 0;
  Modify(0);
  DrawArm();
  const std::vector<unsigned> repainted = Snapshot({0, 0, 491, 250});
  FillScreen(0);
  DrawArm();
  EXPECT_EQ(repainted, Snapshot({0, 0, 491, 250}));
  EXPECT_EQ(a1theta, -96);
}

}  // namespace
