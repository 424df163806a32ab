#pragma once
// The pose as the program holds it, read out of a simulator's copy of the
// globals: the joint values and their limits, the clamp, every link's and
// claw segment's start and end in the pixels the program draws, and each end
// as Calculate had it before truncating it to a pixel.

#include <array>
#include <cstdint>

#include "python/program_globals.h"

namespace pyarmsim {

struct Point {
  double x;
  double y;
};

struct Segment {
  int16_t xb, yb, xf, yf;  // start and end, work-area pixels
  int16_t theta;           // absolute angle, degrees
  int16_t length;
  int16_t width;
};

struct Pose {
  int16_t selected;                  // main's `arm`
  std::array<int16_t, 3> joints;     // a1theta, a2phi, a3phi
  std::array<int16_t, 3> minimums;   // a1thetamin, a2phimin, a3phimin
  std::array<int16_t, 3> maximums;
  int16_t cstat;                     // 1 closed, 0 open
  std::array<Segment, 3> links;
  std::array<Segment, 4> claw;       // segments 0 and 1 one finger, 2 and 3 the other
  std::array<int16_t, 2> origin;     // the work area's top-left corner on the screen
};

Pose ReadPose(const GlobalValues& values, int16_t selected);

// The end of a segment of `len` at `theta` from (xb, yb) before Calculate
// truncates it: the same formula with the same functions, the sums in the
// extended format, handed on as double.
Point Unrounded(int16_t xb, int16_t yb, int16_t len, int16_t theta);

inline Point Unrounded(const Segment& segment) {
  return Unrounded(segment.xb, segment.yb, segment.length, segment.theta);
}

}  // namespace pyarmsim
