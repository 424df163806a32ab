#include "display/display.h"

#include "platform/gfx/gfx.h"

// The top and left edges in one colour, the bottom and right in the other:
//
//   c1 c1 c1 c1 c1      raised: c1 white, c2 dark grey
//   c1          c2      sunken: the other way round
//   c2 c2 c2 c2 c2
//
// The top-right corner belongs to the top edge, the bottom-left corner to the
// bottom edge. NOTE: leaves c2 as the drawing colour, which the clamp
// button's label takes.
void ButtonBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type) {
  const int16_t c1 = type == 0 ? 15 : 8;
  const int16_t c2 = type == 0 ? 8 : 15;
  setcolor(c1);
  line(x1, y1, x2, y1);
  line(x1, y1, x1, y2);
  setcolor(c2);
  line(x1, y2, x2, y2);
  line(x2, y1 + 1, x2, y2);
}
