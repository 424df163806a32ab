#include "arm/kinematics.h"

#include <cmath>

#include "arm/state.h"
#include "platform/keys/keyboard.h"

namespace {

constexpr int kLeftArrow = 75;
constexpr int kRightArrow = 77;

// Turns one joint value by `step` toward the key's direction unless it is
// already at that limit. The test is on the value before the step.
void TurnJoint(int16_t& value, int16_t minimum, int16_t maximum, int key) {
  if (key == kLeftArrow && value > minimum) value = static_cast<int16_t>(value - step);
  if (key == kRightArrow && value < maximum) value = static_cast<int16_t>(value + step);
}

}  // namespace

// NOTE: the product and the quotient are carried in the extended format, as
// the pose depends on it: 180 is the single-precision constant.
double Deg2Rad(int16_t Theta) {
  const long double pi = 3.141592653589793;
  const long double degrees = 180.0f;
  return static_cast<double>(static_cast<long double>(Theta) * pi / degrees);
}

// The sum is formed in the extended format before truncation. At multiples of
// 90 degrees the component that would be 0 is a tiny residue (the cosine of
// -90 is about 6.1e-17), and the extended format keeps it: 230 - 1.5e-14
// truncates to 229, where a double-precision sum would round it back to 230.
void Calculate(int16_t xb, int16_t yb, int16_t& xf, int16_t& yf, int16_t len, int16_t theta) {
  const float cost = static_cast<float>(std::cos(Deg2Rad(theta)));
  const float sint = static_cast<float>(std::sin(Deg2Rad(theta)));
  xf = static_cast<int16_t>(static_cast<long double>(xb) + static_cast<long double>(len) * cost);
  yf = static_cast<int16_t>(static_cast<long double>(yb) + static_cast<long double>(len) * sint);
}

void Modify(int16_t arm) {
  if (arm != 0) {
    const unsigned char key = static_cast<unsigned char>(getch());
    if (arm == 1) {
      TurnJoint(a1theta, a1thetamin, a1thetamax, key);
    } else if (arm == 2) {
      TurnJoint(a2phi, a2phimin, a2phimax, key);
    } else {
      TurnJoint(a3phi, a3phimin, a3phimax, key);
    }
  }

  // Link 1 rises from the middle of the stand's top edge.
  a1xb = 245;
  a1yb = 230;
  Calculate(a1xb, a1yb, a1xf, a1yf, a1len, a1theta);

  a2theta = static_cast<int16_t>(a2phi + a1theta);
  a2xb = a1xf;
  a2yb = a1yf;
  Calculate(a2xb, a2yb, a2xf, a2yf, a2len, a2theta);

  a3theta = static_cast<int16_t>(a3phi + a2theta);
  a3xb = a2xf;
  a3yb = a2yf;
  Calculate(a3xb, a3yb, a3xf, a3yf, a3len, a3theta);

  // The fingers: open, the tip segments run parallel to link 3; closed, they
  // turn inwards until the tips meet on its line.
  cphi[0] = -45;
  cphi[2] = 45;
  if (cstat == 0) {
    cphi[1] = 45;
    cphi[3] = -45;
  } else {
    cphi[1] = 90;
    cphi[3] = -90;
  }
  ctheta[0] = static_cast<int16_t>(a3theta + cphi[0]);
  ctheta[1] = static_cast<int16_t>(ctheta[0] + cphi[1]);
  ctheta[2] = static_cast<int16_t>(a3theta + cphi[2]);
  ctheta[3] = static_cast<int16_t>(ctheta[2] + cphi[3]);

  // Each segment starts where the one it hangs from ends: 0 and 2 at the end
  // of link 3, 1 and 3 at the ends of 0 and 2.
  for (int i = 0; i < 4; ++i) {
    const bool root = i == 0 || i == 2;
    cxb[i] = root ? a3xf : cxf[i - 1];
    cyb[i] = root ? a3yf : cyf[i - 1];
    Calculate(cxb[i], cyb[i], cxf[i], cyf[i], clen, ctheta[i]);
  }
}
