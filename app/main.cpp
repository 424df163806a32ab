// The program: start-up, the event loop with page flipping and key
// dispatch, and shutdown.

#include <cstdint>

#include "app/program.h"
#include "platform/gfx/gfx.h"

int main() {
  int16_t arm = 3;

  SetMode();
  DrawStaticPages();
  StartPose();
  EventLoop(arm);

  closegraph();
  return 0;
}
