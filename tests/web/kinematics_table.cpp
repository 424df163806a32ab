// The kinematics as text, for holding the browser build to the native one:
// Deg2Rad's bits at every angle, and a digest of everything Modify computes
// for every reachable pose. Both builds print it (tests/CMakeLists.txt and
// tests/web/CMakeLists.txt); precision.test.js compares the two.
//
//   kinematics_table [PART COUNT]
//
// prints only the poses of every COUNT-th value of a1theta, starting with
// number PART (0 1, all of them, by default), so that the table can be made
// in parallel. The Deg2Rad lines come with part 0.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "arm/kinematics.h"
#include "arm/state.h"

namespace {

// Wider than every absolute angle that the joint limits allow (-555 to 375).
constexpr int kWidestAngle = 720;

uint64_t Bits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// FNV-1a over 16-bit values.
struct Digest {
  uint64_t value = 14695981039346656037u;
  void Add(int16_t v) {
    value ^= static_cast<uint16_t>(v);
    value *= 1099511628211u;
  }
};

// Every output of Modify.
void AddPose(Digest& digest) {
  for (int16_t v : {a1xb, a1yb, a1xf, a1yf, a2theta, a2xb, a2yb, a2xf, a2yf, a3theta, a3xb, a3yb, a3xf, a3yf}) {
    digest.Add(v);
  }
  for (int i = 0; i < 4; ++i) {
    for (int16_t v : {cphi[i], ctheta[i], cxb[i], cyb[i], cxf[i], cyf[i]}) digest.Add(v);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int part = argc == 3 ? std::atoi(argv[1]) : 0;
  const int count = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc != 1 && (argc != 3 || count < 1 || part < 0 || part >= count)) {
    std::fprintf(stderr, "usage: kinematics_table [PART COUNT]\n");
    return 2;
  }

  if (part == 0) {
    for (int theta = -kWidestAngle; theta <= kWidestAngle; ++theta) {
      std::printf("deg2rad %d %016" PRIx64 "\n", theta, Bits(Deg2Rad(static_cast<int16_t>(theta))));
    }
  }

  // One line for each (cstat, a1theta, a2phi): a digest over every a3phi.
  SetStartValues();
  int index = 0;
  for (int16_t a1 = a1thetamin; a1 <= a1thetamax; a1 = static_cast<int16_t>(a1 + step), ++index) {
    if (index % count != part) continue;
    for (int16_t clamp = 0; clamp <= 1; ++clamp) {
      for (int16_t a2 = a2phimin; a2 <= a2phimax; a2 = static_cast<int16_t>(a2 + step)) {
        Digest digest;
        for (int16_t a3 = a3phimin; a3 <= a3phimax; a3 = static_cast<int16_t>(a3 + step)) {
          a1theta = a1;
          a2phi = a2;
          a3phi = a3;
          cstat = clamp;
          Modify(0);
          AddPose(digest);
        }
        std::printf("pose %d %d %d %016" PRIx64 "\n", clamp, a1, a2, digest.value);
      }
    }
  }
  return 0;
}
