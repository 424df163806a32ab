// The program: start-up, the event loop with page flipping and key
// dispatch, and shutdown.

#include <cstdint>

#include "app/dispatch.h"
#include "app/startup.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

void SetMode() {
  int16_t gdriver = 9;  // VGA
  int16_t gmode = 1;    // 640 x 350, 16 colours, two pages
  initgraph(&gdriver, &gmode, "");
}

}  // namespace

int main() {
  int16_t arm = 3;
  int16_t refresh = 0;
  int16_t done = 0;
  signed char key = 0;

  SetMode();
  DrawStaticPages();
  SetStartValues();
  setactivepage(0);
  curpage = 0;
  Modify(0);
  done = 0;
  refresh = 1;

  while (!done) {
    // Draw on the page out of sight, then show it. The first frame is the
    // exception: page 0 is on view while it is drawn.
    if (refresh) {
      DrawArm();
      DrawControls();
      setvisualpage(curpage);
      curpage = static_cast<int16_t>(1 - curpage);
      setactivepage(curpage);
      refresh = 0;
    }
    // At most one key a pass; codes 128 to 255 turn negative and match none.
    if (kbhit()) {
      key = static_cast<signed char>(getch() & 0xFF);
      if (DispatchKey(key, arm, done)) refresh = 1;
    }
  }

  closegraph();
  return 0;
}
