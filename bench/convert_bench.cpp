// What showing a frame costs the window: the page turned into the texture's
// pixels, beside its floor, the C library's memset of the converted page's
// bytes (floor.h).
//
// BM_Convert         ConvertPage of a page of the program's screen
// BM_ConvertFloor    memset of 640 x 350 pixels of 4 bytes

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/floor.h"
#include "platform/raster/convert.h"
#include "platform/raster/page.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

void BM_Convert(benchmark::State& state) {
  auto page = std::make_unique<platform::Page>();
  // Every colour, in runs of a few pixels, as a real screen has them.
  for (size_t i = 0; i < page->size(); ++i) (*page)[i] = static_cast<uint8_t>((i / 7) % 16);
  platform::PixelTable table{};
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | (i * 0x111111u);
  std::vector<uint32_t> out(static_cast<size_t>(kScreenWidth * kScreenHeight));
  for (auto _ : state) {
    platform::ConvertPage(*page, table, out.data(), kScreenWidth);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Convert);

void BM_ConvertFloor(benchmark::State& state) {
  std::vector<uint32_t> out(static_cast<size_t>(kScreenWidth * kScreenHeight));
  int value = 0;
  for (auto _ : state) {
    bench::LibraryMemset(out.data(), value, out.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    value ^= 1;
  }
}
BENCHMARK(BM_ConvertFloor);

}  // namespace
