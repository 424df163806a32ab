// What working out the changes between two pages shown costs, once for the
// screen and the recorders together, beside its floor.
//
// BM_Changes       ShownPages::Show of the frames of the sweep, one after
//                  the other, as setvisualpage shows them
// BM_ChangesFloor  the C library's memcmp of two whole pages that are the
//                  same: every byte of both read once, the least a
//                  comparison can do

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/floor.h"
#include "bench/sweep.h"
#include "platform/gfx/gfx.h"
#include "platform/raster/changes.h"
#include "platform/raster/page.h"

namespace {

using platform::Page;

// The frames of the sweep as pages, read back from the headless screen.
const std::vector<std::unique_ptr<Page>>& SweepPages() {
  static const std::vector<std::unique_ptr<Page>> pages = [] {
    std::vector<std::unique_ptr<Page>> made;
    const std::vector<Pose>& sweep = Sweep();
    for (size_t i = 0; i < sweep.size(); ++i) {
      DrawPose(sweep[i], 1);
      setactivepage(1);
      setviewport(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, 1);
      auto page = std::make_unique<Page>();
      for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < platform::kScreenWidth; ++x) {
          (*page)[static_cast<size_t>(y * platform::kScreenWidth + x)] = static_cast<uint8_t>(getpixel(x, y));
        }
      }
      made.push_back(std::move(page));
    }
    setactivepage(0);
    return made;
  }();
  return pages;
}

void BM_Changes(benchmark::State& state) {
  const auto& pages = SweepPages();
  auto shown = std::make_unique<platform::ShownPages>();
  size_t next = 0;
  for (auto _ : state) {
    const platform::Changes& changes = shown->Show(*pages[next], platform::kStandardPalette);
    benchmark::DoNotOptimize(&changes);
    next = (next + 1) % pages.size();
  }
}
BENCHMARK(BM_Changes);

void BM_ChangesFloor(benchmark::State& state) {
  const auto& pages = SweepPages();
  // Two pages alike, or memcmp would stop at the first difference.
  std::vector<std::unique_ptr<Page>> copies;
  for (const auto& page : pages) copies.push_back(std::make_unique<Page>(*page));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::LibraryMemcmp(pages[next]->data(), copies[next]->data(), sizeof(Page)));
    next = (next + 1) % pages.size();
  }
}
BENCHMARK(BM_ChangesFloor);

}  // namespace
