// The program: start-up, the event loop with page flipping and key
// dispatch, and shutdown.

#include <cstdint>

#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"

namespace {

// What a key does to the loop's locals.
using KeyAction = void (*)(int16_t& arm, int16_t& done);

struct KeyEntry {
  int16_t code;
  KeyAction action;
  int16_t redraw;  // non-zero: the key gets a frame of its own
};

// The 0 that starts an extended key: Modify reads the scan code itself.
void ExtendedKey(int16_t& arm, int16_t&) { Modify(arm); }
void Escape(int16_t&, int16_t& done) { done = 1; }
void ToggleClamp(int16_t&, int16_t&) {
  cstat = static_cast<int16_t>(1 - cstat);
  Modify(0);
}
void SelectJoint1(int16_t& arm, int16_t&) { arm = 1; }
void SelectJoint2(int16_t& arm, int16_t&) { arm = 2; }
void SelectJoint3(int16_t& arm, int16_t&) { arm = 3; }

constexpr KeyEntry kKeys[] = {
    {0, ExtendedKey, 1},  {27, Escape, 0},       {32, ToggleClamp, 1},
    {49, SelectJoint1, 0}, {50, SelectJoint2, 0}, {51, SelectJoint3, 0},
};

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
  setbkcolor(7);
  cleardevice();
  // Both pages carry the static screen: frames redraw only the work area and
  // the control panel.
  setactivepage(1);
  DrawInterface();
  setactivepage(0);
  DrawInterface();
  setcolor(15);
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
      const int16_t code = key;
      for (const KeyEntry& entry : kKeys) {
        if (entry.code != code) continue;
        entry.action(arm, done);
        if (entry.redraw) refresh = 1;
        break;
      }
    }
  }

  closegraph();
  return 0;
}
