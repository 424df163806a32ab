#include "display/display.h"

#include "arm/state.h"
#include "platform/gfx/gfx.h"

namespace {

// A thumb's offset in its trough: 0 at the lower limit, 140 at the upper.
float ThumbOffset(int16_t value, int16_t minimum, int16_t maximum) {
  const int16_t done = static_cast<int16_t>(value - minimum);
  const int16_t range = static_cast<int16_t>(maximum - minimum);
  return static_cast<float>(done * 140.0 / range);
}

// The raised thumb, 9 pixels wide, centred on `centre` + `offset`.
void Thumb(int centre, float offset) {
  ButtonBox(static_cast<int16_t>(centre + static_cast<double>(offset) - 4), 12,
            static_cast<int16_t>(centre + static_cast<double>(offset) + 4), 28, 0);
}

}  // namespace

void DrawControls() {
  setviewport(ctsx, ctsy, ctex, ctey, 1);
  setfillstyle(1, 7);

  // Troughs, refilled so that no earlier thumb is left in them.
  ButtonBox(40, 10, 190, 30, 1);
  ButtonBox(240, 10, 390, 30, 1);
  ButtonBox(440, 10, 590, 30, 1);
  bar(41, 11, 189, 29);
  bar(241, 11, 389, 29);
  bar(441, 11, 589, 29);

  const float p1 = ThumbOffset(a1theta, a1thetamin, a1thetamax);
  const float p2 = ThumbOffset(a2phi, a2phimin, a2phimax);
  const float p3 = ThumbOffset(a3phi, a3phimin, a3phimax);
  Thumb(45, p1);
  Thumb(245, p2);
  Thumb(445, p3);

  // Raised while the clamp is closed. NOTE: the label takes the colour the
  // button left: dark grey when raised, white when sunken.
  ButtonBox(40, 40, 590, 60, cstat != 0 ? 0 : 1);
  outtextxy(320, 46, "Clamp Status");
}
