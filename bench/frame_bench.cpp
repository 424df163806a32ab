// What drawing the screen costs, each figure beside its floor: the time the
// C library's memset of the bytes the drawing must write takes (floor.h).
//
// BM_Frame           DrawArm then DrawControls on the hidden page, over a
//                    fixed sweep of poses and clamp states (sweep.h)
// BM_FrameFloor      the work area (492 x 251) and the insides of the three
//                    troughs (149 x 19 each)
// BM_StaticScreen    DrawInterface
// BM_StaticScreenFloor  the four filled panels of the static screen

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/program.h"
#include "arm/state.h"
#include "bench/floor.h"
#include "bench/sweep.h"
#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "platform/raster/page.h"

namespace {

using platform::kScreenWidth;

// The headless graphics mode with the static screen on both pages and the
// state at its start-up values, as the program starts.
void StartOnce() {
  StartHeadlessOnce();
  SetStartValues();
}

void BM_Frame(benchmark::State& state) {
  const std::vector<Pose>& sweep = Sweep();
  size_t next = 0;
  int page = 1;
  for (auto _ : state) {
    DrawPose(sweep[next], page);
    next = (next + 1) % sweep.size();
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
