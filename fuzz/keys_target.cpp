// The program's key dispatch and frames over any key codes.

#include <cstdlib>

#include "app/dispatch.h"
#include "app/startup.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "fuzz/targets.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/keyqueue.h"

namespace {

// The program's start-up, once: the headless graphics mode, both pages with
// the static screen. The keys come from the queue alone: with no key source,
// an empty queue is the end of the input.
void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("ARMSIM_VIDEO", "headless", 1);
  unsetenv("ARMSIM_RECORD");
  unsetenv("ARMSIM_SCREENSHOT");
  int16_t driver = 9;
  int16_t mode = 1;
  initgraph(&driver, &mode, "");
  platform::SetKeySource(nullptr);
  DrawStaticPages();
}

bool Within(int16_t value, int16_t minimum, int16_t maximum) { return value >= minimum && value <= maximum; }

// The pose stays inside the joint limits, the flags two-valued.
bool StateHolds() {
  return Within(a1theta, a1thetamin, a1thetamax) && Within(a2phi, a2phimin, a2phimax) &&
         Within(a3phi, a3phimin, a3phimax) && (cstat == 0 || cstat == 1) && (curpage == 0 || curpage == 1);
}

}  // namespace

bool KeyInputHolds(const uint8_t* data, size_t size) {
  StartOnce();
  platform::ClearKeys();
  for (size_t i = 0; i < size && i < kKeyInputLimit; ++i) platform::PushKey(data[i]);

  // As main sets up the loop.
  int16_t arm = 3;
  int16_t done = 0;
  int16_t refresh = 1;
  SetStartValues();
  setactivepage(0);
  curpage = 0;
  Modify(0);

  // As main's loop, but for the end of the input, where the headless
  // keyboard would deliver an Escape.
  while (!done) {
    if (refresh) {
      DrawArm();
      DrawControls();
      setvisualpage(curpage);
      curpage = static_cast<int16_t>(1 - curpage);
      setactivepage(curpage);
      refresh = 0;
      if (!StateHolds()) return false;
    }
    if (!kbhit()) break;
    const signed char key = static_cast<signed char>(getch() & 0xFF);
    if (DispatchKey(key, arm, done)) refresh = 1;
    if (arm < 1 || arm > 3) return false;
  }
  return StateHolds();
}
