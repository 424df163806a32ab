// The program's event loop over any key codes: its own key dispatch and
// frames, from the start-up pose, with the end of the input as the keyboard
// gives it, an Escape. The pose must stay inside the joint limits, the flags
// two-valued.

#include "app/program.h"
#include "arm/state.h"
#include "fuzz_targets.h"
#include "platform/keys/keyqueue.h"

namespace {

// Only the first codes of an input are typed: what the keyboard queue holds.
constexpr size_t kKeyInputLimit = 1024;

bool Within(int16_t value, int16_t minimum, int16_t maximum) { return value >= minimum && value <= maximum; }

bool StateHolds() {
  return Within(a1theta, a1thetamin, a1thetamax) && Within(a2phi, a2phimin, a2phimax) &&
         Within(a3phi, a3phimin, a3phimax) && (cstat == 0 || cstat == 1) && (curpage == 0 || curpage == 1);
}

}  // namespace

bool KeyInputHolds(const uint8_t* data, size_t size) {
  StartHeadlessOnce();
  platform::ClearKeys();
  for (size_t i = 0; i < size && i < kKeyInputLimit; ++i) platform::PushKey(data[i]);
  platform::EndKeys();

  int16_t arm = 3;
  StartPose();
  EventLoop(arm);
  return StateHolds() && arm >= 1 && arm <= 3;
}
