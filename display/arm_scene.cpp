#include "display/display.h"

#include <cmath>
#include <initializer_list>

#include "arm/state.h"
#include "platform/gfx/gfx.h"

namespace {

// One corner of a bone: the end point moved half the width to one side.
// `side` is +1 for the left-hand side (seen from the base towards the far
// end), -1 for the right-hand side.
int16_t CornerX(int16_t x, int16_t width, float sint, int side) {
  return static_cast<int16_t>(x + side * (width * static_cast<double>(sint) / 2));
}
int16_t CornerY(int16_t y, int16_t width, float cost, int side) {
  return static_cast<int16_t>(y - side * (width * static_cast<double>(cost) / 2));
}

}  // namespace

// A blue bar from the base (x1, y1) to the far end (x2, y2):
//
//        2 ------white------ 3
//  base  white             dark grey  far end
//        1 ----dark grey---- 4
//
// The rim is drawn after the fill, over the same edges, so the dark grey
// lines, drawn last, own corners 1, 3 and 4.
void DrawBone(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width) {
  const int32_t dx = static_cast<int16_t>(x2 - x1);
  const int32_t dy = static_cast<int16_t>(y2 - y1);
  // The sum of squares stays within 32 bits for any coordinates the pose
  // yields; unsigned, it is defined for all others too.
  const uint32_t squares = static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
  const float hyp = static_cast<float>(std::sqrt(static_cast<double>(squares)));
  // Two ends at one point give no direction (the pose never yields one):
  // the bone is then taken to point right, which leaves a stroke across it
  // instead of corners from 0 / 0.
  const float cost = hyp > 0 ? static_cast<float>(dx / static_cast<double>(hyp)) : 1.0f;
  const float sint = hyp > 0 ? static_cast<float>(dy / static_cast<double>(hyp)) : 0.0f;

  int16_t p[8] = {
      CornerX(x1, width, sint, -1), CornerY(y1, width, cost, -1),
      CornerX(x1, width, sint, 1),  CornerY(y1, width, cost, 1),
      CornerX(x2, width, sint, 1),  CornerY(y2, width, cost, 1),
      CornerX(x2, width, sint, -1), CornerY(y2, width, cost, -1),
  };
  setfillstyle(1, 1);
  fillpoly(4, p);

  const int16_t xb1 = CornerX(x1, width, sint, -1);
  const int16_t yb1 = CornerY(y1, width, cost, -1);
  const int16_t xb2 = CornerX(x1, width, sint, 1);
  const int16_t yb2 = CornerY(y1, width, cost, 1);
  const int16_t xb3 = CornerX(x2, width, sint, 1);
  const int16_t yb3 = CornerY(y2, width, cost, 1);
  const int16_t xb4 = CornerX(x2, width, sint, -1);
  const int16_t yb4 = CornerY(y2, width, cost, -1);
  setcolor(15);
  line(xb1, yb1, xb2, yb2);
  line(xb2, yb2, xb3, yb3);
  setcolor(8);
  line(xb3, yb3, xb4, yb4);
  line(xb4, yb4, xb1, yb1);
}

void DrawArm() {
  setviewport(wasx, wasy, waex, waey, 1);
  // One column wider than the work area: clipping trims it to the edge.
  setfillstyle(1, 9);
  bar(0, 0, 492, 250);

  // Far end inwards, so each part lies over the one it carries.
  for (int i : {2, 3, 0, 1}) DrawBone(cxb[i], cyb[i], cxf[i], cyf[i], cwidth);
  DrawBone(a3xb, a3yb, a3xf, a3yf, a3width);
  DrawBone(a2xb, a2yb, a2xf, a2yf, a2width);
  DrawBone(a1xb, a1yb, a1xf, a1yf, a1width);

  // The stand, over the base of link 1: a patterned block in nested frames.
  setfillstyle(9, 3);
  bar(stx1, sty1, stx2, sty2);
  constexpr int16_t kFrames[][2] = {{0, 1}, {1, 0}, {4, 1}, {7, 0}};  // inset, type
  for (const auto& [d, type] : kFrames) {
    ButtonBox(static_cast<int16_t>(stx1 + d), static_cast<int16_t>(sty1 + d),
              static_cast<int16_t>(stx2 - d), static_cast<int16_t>(sty2 - d), type);
  }
}
