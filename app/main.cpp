// The program: start-up, the event loop with page flipping and key
// dispatch, and shutdown.

#include <cstdint>

#include "app/hints.h"
#include "app/program.h"
#include "platform/gfx/gfx.h"

int main() {
  int16_t arm = 3;

  // The keys and the selected joint beside the screen, for the screens
  // that have room: the program's own screen shows neither.
  StartHints(arm);
  SetMode();
  DrawStaticPages();
  StartPose();
  EventLoop(arm);

  closegraph();
  return 0;
}
