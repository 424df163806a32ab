// The pose for the page around the browser build (web/program.js), which
// hands it to a page that embeds armsim and asks for it: the joint
// selected, the clamp, and each joint's angle, its limits and the far end
// of its link in the work area's pixels.

#include <emscripten.h>

#include <cstdint>

#include "app/hints.h"
#include "arm/state.h"

// `out` has room for kPoseValues values, written in this order:
//   selected joint, clamp (1 closed, 0 open),
//   then for joints 1, 2, 3: angle, lowest, highest, far end x, far end y.
constexpr int kPoseValues = 17;

extern "C" EMSCRIPTEN_KEEPALIVE int armsim_pose(int16_t* out) {
  const int16_t values[kPoseValues] = {
      SelectedJoint(), cstat,
      a1theta, a1thetamin, a1thetamax, a1xf, a1yf,
      a2phi, a2phimin, a2phimax, a2xf, a2yf,
      a3phi, a3phimin, a3phimax, a3xf, a3yf,
  };
  for (int i = 0; i < kPoseValues; ++i) out[i] = values[i];
  return kPoseValues;
}
