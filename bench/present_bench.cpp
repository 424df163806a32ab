// What the window's picture costs: the page made into a 4:3 picture at the
// window's size (stretch.h), every row of it, as after a change of colours
// or a new window surface, beside its floor, the C library's memset of the
// picture's bytes (floor.h). A frame of the program makes fewer rows: those
// that show the page rows it changed.
//
// BM_Present/W/H        Stretch::MarkChanged, Update then MakeRows of all H
//                       rows, into a buffer of W x H pixels of 4 bytes, as
//                       into the window surface; the page differs in every
//                       row from the one before (what changed is worked out
//                       beforehand, as the graphics service does it once for
//                       every screen and recorder)
// BM_PresentFloor/W/H   memset of W x H x 4 bytes
//
// Both write into memory that starts on a page, as the window surface (X11
// shared memory) does.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "bench/floor.h"
#include "platform/raster/changes.h"
#include "platform/raster/convert.h"
#include "platform/raster/page.h"
#include "platform/raster/stretch.h"

namespace {

using platform::kScreenWidth;

// Pixels for a picture of width x height, from the start of a page.
struct Surface {
  Surface(int width, int height)
      : bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t)),
        pixels(static_cast<uint32_t*>(std::aligned_alloc(4096, (bytes + 4095) / 4096 * 4096)), std::free) {}
  size_t bytes;
  std::unique_ptr<uint32_t, decltype(&std::free)> pixels;
};

// Two pages that differ in every row: runs of every colour, a few pixels
// long, as a real screen has them, shifted by one pixel on the second.
std::array<std::unique_ptr<platform::Page>, 2> TwoPages() {
  std::array<std::unique_ptr<platform::Page>, 2> pages = {std::make_unique<platform::Page>(),
                                                          std::make_unique<platform::Page>()};
  for (size_t i = 0; i < pages[0]->size(); ++i) {
    (*pages[0])[i] = static_cast<uint8_t>((i / 7) % 16);
    (*pages[1])[i] = static_cast<uint8_t>((i / 7 + 1) % 16);
  }
  return pages;
}

void BM_Present(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const auto pages = TwoPages();
  platform::PixelTable table{};
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | (i * 0x111111u);
  // What each page changed from the other.
  std::array<platform::Changes, 2> changes;
  for (size_t i = 0; i < changes.size(); ++i) {
    changes[i].first = false;
    platform::FindChanges(*pages[1 - i], *pages[i], changes[i]);
  }
  platform::Stretch stretch(width, height);
  Surface surface(width, height);
  size_t frame = 0;
  for (auto _ : state) {
    stretch.MarkChanged(changes[frame % 2]);
    const platform::RowSpan rows = stretch.Update(*pages[frame % 2], table);
    stretch.MakeRows(rows, surface.pixels.get() + static_cast<size_t>(rows.first) * static_cast<size_t>(width),
                     width);
    benchmark::DoNotOptimize(surface.pixels.get());
    benchmark::ClobberMemory();
    ++frame;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_Present)->Args({1280, 960})->Args({2560, 1920})->Unit(benchmark::kMicrosecond);

void BM_PresentFloor(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  Surface surface(width, height);
  int value = 0;
  for (auto _ : state) {
    bench::LibraryMemset(surface.pixels.get(), value, surface.bytes);
    benchmark::DoNotOptimize(surface.pixels.get());
    benchmark::ClobberMemory();
    value ^= 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_PresentFloor)->Args({1280, 960})->Args({2560, 1920})->Unit(benchmark::kMicrosecond);

}  // namespace
