#include "app/startup.h"

#include "display/display.h"
#include "platform/graphics.h"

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
