// The browser build's frame benchmark: BM_Frame's sweep of poses, drawn and
// timed in the page (index.html?bench writes the result), where Google
// Benchmark does not run. The page's clock may be coarse (a tenth of a
// millisecond in Chromium), so each sample times a batch of frames that
// lasts far longer than one tick.

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "bench/sweep.h"
#include "platform/gfx/gfx.h"

namespace {

constexpr double kSampleMs = 20;
constexpr double kWarmUpMs = 300;
constexpr int kSamples = 31;

// Draws `frames` frames of the sweep, page after page; the milliseconds they
// took.
double TimeFrames(const std::vector<Pose>& sweep, int frames) {
  const double start = emscripten_get_now();
  for (int i = 0; i < frames; ++i) {
    DrawPose(sweep[static_cast<size_t>(i) % sweep.size()], 1 - i % 2);
  }
  return emscripten_get_now() - start;
}

}  // namespace

// The median time of one frame, in nanoseconds.
extern "C" EMSCRIPTEN_KEEPALIVE double armsim_frame_bench() {
  const std::vector<Pose>& sweep = Sweep();
  // The engine compiles hot code a second time, optimised: warm up first,
  // and find how many frames fill a sample meanwhile.
  int frames = static_cast<int>(sweep.size());
  for (const double start = emscripten_get_now(); emscripten_get_now() - start < kWarmUpMs;) {
    if (TimeFrames(sweep, frames) < kSampleMs) frames *= 2;
  }
  std::vector<double> perFrame;
  for (int i = 0; i < kSamples; ++i) perFrame.push_back(TimeFrames(sweep, frames) * 1e6 / frames);
  setactivepage(0);
  std::nth_element(perFrame.begin(), perFrame.begin() + kSamples / 2, perFrame.end());
  return perFrame[kSamples / 2];
}
