/*
 * Builds a set of arm poses once and replays them for drawing. Each pose is worked out in the
 * global arm state and copied out; drawing copies it back into the same globals, so no kinematics
 * run in a drawn frame. DrawPose leaves its pose in those globals.
 */
#include "bench/sweep.h"

#include "app/program.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/gfx/gfx.h"

namespace {

Pose Save() {
  return {{{a1xb, a1yb, a1xf, a1yf}, {a2xb, a2yb, a2xf, a2yf}, {a3xb, a3yb, a3xf, a3yf}},
          {a1theta, a2phi, a3phi},
          {{cxb[0], cyb[0], cxf[0], cyf[0]},
           {cxb[1], cyb[1], cxf[1], cyf[1]},
           {cxb[2], cyb[2], cxf[2], cyf[2]},
           {cxb[3], cyb[3], cxf[3], cyf[3]}},
          cstat};
}

void Restore(const Pose& pose) {
  // Same order as in Save, which stores the values by position.
  int16_t* links[3][4] = {{&a1xb, &a1yb, &a1xf, &a1yf}, {&a2xb, &a2yb, &a2xf, &a2yf}, {&a3xb, &a3yb, &a3xf, &a3yf}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) *links[i][j] = pose.link[i][j];
  }
  a1theta = pose.joint[0];
  a2phi = pose.joint[1];
  a3phi = pose.joint[2];
  for (int i = 0; i < 4; ++i) {
    cxb[i] = pose.claw[i][0];
    cyb[i] = pose.claw[i][1];
    cxf[i] = pose.claw[i][2];
    cyf[i] = pose.claw[i][3];
  }
  cstat = pose.clamp;
}

}  // namespace

const std::vector<Pose>& Sweep() {
  static const std::vector<Pose> poses = [] {
    StartHeadlessOnce();
    SetStartValues();
    std::vector<Pose> sweep;
    constexpr int kPoses = 64;
    for (int i = 0; i < kPoses; ++i) {
      // The offset is rounded down to even: a range of 100 at i = 10 gives 1000 / 63 = 15, then
      // 14.
      a1theta = static_cast<int16_t>(a1thetamin + (a1thetamax - a1thetamin) * i / (kPoses - 1) / 2 * 2);
      // 3 and 5 share no factor with 64, so each step from 0 to 63 still comes up once.
      a2phi = static_cast<int16_t>(a2phimax - (a2phimax - a2phimin) * ((i * 3) % kPoses) / (kPoses - 1) / 2 * 2);
      a3phi = static_cast<int16_t>(a3phimin + (a3phimax - a3phimin) * ((i * 5) % kPoses) / (kPoses - 1) / 2 * 2);
      cstat = static_cast<int16_t>(i / 4 % 2);
      Modify(0);
      sweep.push_back(Save());
    }
    SetStartValues();
    Modify(0);
    return sweep;
  }();
  return poses;
}

void DrawPose(const Pose& pose, int page) {
  Restore(pose);
  setactivepage(page);
  DrawArm();
  DrawControls();
}
