// What drawing the screen costs, each figure beside its floor: the time the
// C library's memset of the bytes the drawing must write takes (floor.h).
//
// BM_Frame           DrawArm then DrawControls on the hidden page, over a
//                    fixed sweep of poses and clamp states
// BM_FrameFloor      the work area (492 x 251) and the insides of the three
//                    troughs (149 x 19 each)
// BM_StaticScreen    DrawInterface
// BM_StaticScreenFloor  the four filled panels of the static screen

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/program.h"
#include "bench/floor.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/gfx.h"
#include "platform/page.h"

namespace {

using platform::kScreenWidth;

// The headless graphics mode with the static screen on both pages and the
// state at its start-up values, as the program starts.
void StartOnce() {
  StartHeadlessOnce();
  SetStartValues();
}

// Everything that DrawArm and DrawControls read of a pose.
struct Pose {
  int16_t link[3][4];  // xb, yb, xf, yf of each link
  int16_t joint[3];    // a1theta, a2phi, a3phi
  int16_t claw[4][4];  // cxb, cyb, cxf, cyf of each segment
  int16_t clamp;
};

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

// Every joint across its whole range, each at its own pace, the clamp
// opening and closing: 64 poses computed as the program computes them.
const std::vector<Pose>& Sweep() {
  static const std::vector<Pose> poses = [] {
    StartOnce();
    std::vector<Pose> sweep;
    constexpr int kPoses = 64;
    for (int i = 0; i < kPoses; ++i) {
      a1theta = static_cast<int16_t>(a1thetamin + (a1thetamax - a1thetamin) * i / (kPoses - 1) / 2 * 2);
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

void BM_Frame(benchmark::State& state) {
  const std::vector<Pose>& sweep = Sweep();
  size_t next = 0;
  int page = 1;
  for (auto _ : state) {
    Restore(sweep[next]);
    next = (next + 1) % sweep.size();
    setactivepage(page);
    DrawArm();
    DrawControls();
    page = 1 - page;
  }
  setactivepage(0);
}
BENCHMARK(BM_Frame);

// A row-by-row fill of a rectangle of a page, as the least a fill can do.
void Fill(platform::Page& page, int left, int top, int width, int height, uint8_t colour) {
  for (int y = top; y < top + height; ++y) {
    bench::LibraryMemset(page.data() + y * kScreenWidth + left, colour, static_cast<size_t>(width));
  }
}

void BM_FrameFloor(benchmark::State& state) {
  auto page = std::make_unique<platform::Page>();
  uint8_t colour = 9;
  for (auto _ : state) {
    Fill(*page, 145, 23, 492, 251, colour);
    for (int trough : {45, 245, 445}) Fill(*page, trough, 290, 149, 19, colour);
    benchmark::DoNotOptimize(page->data());
    benchmark::ClobberMemory();
    colour ^= 1;
  }
}
BENCHMARK(BM_FrameFloor);

void BM_StaticScreen(benchmark::State& state) {
  StartOnce();
  int page = 0;
  for (auto _ : state) {
    setactivepage(page);
    DrawInterface();
    page = 1 - page;
  }
  setactivepage(0);
}
BENCHMARK(BM_StaticScreen);

void BM_StaticScreenFloor(benchmark::State& state) {
  auto page = std::make_unique<platform::Page>();
  uint8_t colour = 15;
  for (auto _ : state) {
    Fill(*page, 3, 3, 135, 272, colour);    // the title panel
    Fill(*page, 145, 4, 492, 14, colour);   // the title bar
    Fill(*page, 602, 6, 18, 10, colour);    // its button
    Fill(*page, 4, 279, 633, 68, colour);   // the control area
    benchmark::DoNotOptimize(page->data());
    benchmark::ClobberMemory();
    colour ^= 1;
  }
}
BENCHMARK(BM_StaticScreenFloor);

}  // namespace
