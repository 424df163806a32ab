/*
 * Regroups a simulator's saved globals into a Pose by joint, link and claw segment, and recomputes
 * a segment's end without the truncation to pixels. ReadPose takes the stored ends as they are;
 * Unrounded works from a segment's start, length and angle instead.
 */
#include "python/pose.h"

#include <cmath>

#include "arm/kinematics.h"

namespace pyarmsim {

namespace {

Segment Bone(int16_t xb, int16_t yb, int16_t xf, int16_t yf, int16_t theta, int16_t len, int16_t width) {
  return {xb, yb, xf, yf, theta, len, width};
}

}  // namespace

// NOTE: as Calculate (arm/kinematics.cpp) forms the end before truncating it.
Point Unrounded(int16_t xb, int16_t yb, int16_t len, int16_t theta) {
  // Narrowing the cosine and sine to float before the products is part of the result; as doubles
  // they would change its low digits. From (245, 230), length 125 at 0 degrees ends at (370, 230).
  const float cost = static_cast<float>(std::cos(Deg2Rad(theta)));
  const float sint = static_cast<float>(std::sin(Deg2Rad(theta)));
  return {static_cast<double>(static_cast<long double>(xb) + static_cast<long double>(len) * cost),
          static_cast<double>(static_cast<long double>(yb) + static_cast<long double>(len) * sint)};
}

Pose ReadPose(const GlobalValues& v, int16_t selected) {
  Pose pose = {};
  pose.selected = selected;
  pose.joints = {v.a1theta, v.a2phi, v.a3phi};
  pose.minimums = {v.a1thetamin, v.a2phimin, v.a3phimin};
  pose.maximums = {v.a1thetamax, v.a2phimax, v.a3phimax};
  pose.cstat = v.cstat;
  pose.links = {Bone(v.a1xb, v.a1yb, v.a1xf, v.a1yf, v.a1theta, v.a1len, v.a1width),
                Bone(v.a2xb, v.a2yb, v.a2xf, v.a2yf, v.a2theta, v.a2len, v.a2width),
                Bone(v.a3xb, v.a3yb, v.a3xf, v.a3yf, v.a3theta, v.a3len, v.a3width)};
  // The four claw segments share one length and one width.
  for (size_t i = 0; i < 4; ++i) {
    pose.claw[i] = Bone(v.cxb[i], v.cyb[i], v.cxf[i], v.cyf[i], v.ctheta[i], v.clen, v.cwidth);
  }
  pose.origin = {v.wasx, v.wasy};
  return pose;
}

}  // namespace pyarmsim
