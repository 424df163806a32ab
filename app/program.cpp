#include "app/program.h"

#include "app/dispatch.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/keyboard.h"
#include "platform/session/settings.h"

void SetMode() {
  int16_t gdriver = 9;  // VGA
  int16_t gmode = 1;    // 640 x 350, 16 colours, two pages
  initgraph(&gdriver, &gmode, "");
}

void DrawStaticPages() {
  setbkcolor(7);
  cleardevice();
  // Both pages carry the static screen: frames redraw only the work area and
  // the control panel.
  setactivepage(1);
  DrawInterface();
  setactivepage(0);
  DrawInterface();
  setcolor(15);
}

void StartPose() {
  SetStartValues();
  setactivepage(0);
  curpage = 0;
  Modify(0);
}

// Draw on the page out of sight, then show it. The first frame is the
// exception: page 0 is on view while it is drawn.
void ShowFrame() {
  DrawArm();
  DrawControls();
  setvisualpage(curpage);
  curpage = static_cast<int16_t>(1 - curpage);
  setactivepage(curpage);
}

// Codes 128 to 255 turn negative and match no key.
int16_t ReadKey(int16_t& arm, int16_t& done) {
  const signed char key = static_cast<signed char>(getch() & 0xFF);
  return DispatchKey(key, arm, done);
}

void EventLoop(int16_t& arm) {
  int16_t done = 0;
  int16_t refresh = 1;
  while (!done) {
    if (refresh) {
      ShowFrame();
      refresh = 0;
    }
    // At most one key a pass.
    if (kbhit()) {
      if (ReadKey(arm, done)) refresh = 1;
    }
  }
}

void StartHeadlessOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  platform::Settings settings;
  settings.video = platform::Video::kHeadless;
  settings.keysFromQueueOnly = true;
  platform::UseSettings(settings);
  SetMode();
  DrawStaticPages();
}
