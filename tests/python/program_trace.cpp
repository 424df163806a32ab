// The program as main runs it, with the settings of the environment (so
// ARMSIM_PLAY plays a session file into it), printing the program's globals
// each time getch delivers a code: for a code that starts a pass, that is
// the state the keys before it left. The Python tests hold the module's
// pose to these lines.
//
//   CODE NAME=VALUE NAME=VALUE ... (an array as V,V,V,V)

#include <cstdio>

#include "app/program.h"
#include "arm/state.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/keyboard.h"
#include "python/program_globals.h"

namespace {

void PrintGlobals(int code) {
  pyarmsim::GlobalValues values{};
  pyarmsim::SaveGlobals(values);
  std::printf("%d", code);
  for (const pyarmsim::ScalarGlobal& scalar : pyarmsim::ScalarGlobals()) {
    std::printf(" %s=%d", scalar.name, values.*scalar.value);
  }
  for (const pyarmsim::ArrayGlobal& array : pyarmsim::ArrayGlobals()) {
    const auto& four = values.*array.value;
    std::printf(" %s=%d,%d,%d,%d", array.name, four[0], four[1], four[2], four[3]);
  }
  std::printf("\n");
}

}  // namespace

int main() {
  int16_t arm = 3;
  platform::SetKeyObserver(PrintGlobals);
  SetMode();
  DrawStaticPages();
  StartPose();
  EventLoop(arm);
  closegraph();
  return 0;
}
