#pragma once
// The poses that a frame benchmark draws: every joint across its whole range,
// each at its own pace, the clamp opening and closing. BM_Frame
// (frame_bench.cpp) and the browser build's frame benchmark
// (frame_browser.cpp) draw the same ones, so that their figures compare.

#include <cstdint>
#include <vector>

// Everything that DrawArm and DrawControls read of a pose.
struct Pose {
  int16_t link[3][4];  // xb, yb, xf, yf of each link
  int16_t joint[3];    // a1theta, a2phi, a3phi
  int16_t claw[4][4];  // cxb, cyb, cxf, cyf of each segment
  int16_t clamp;
};

// The 64 poses, computed as the program computes them. The first call
// starts the headless graphics mode with the static screen on both pages
// (StartHeadlessOnce) and leaves the state at its start-up values.
const std::vector<Pose>& Sweep();

// One frame of `pose`, drawn as the event loop draws it, on `page`.
void DrawPose(const Pose& pose, int page);
