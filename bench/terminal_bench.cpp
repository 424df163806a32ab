// What showing a frame costs the terminal screen: the escape sequences that
// draw one frame, made from the page (the time to write them to a terminal,
// which depends on the terminal, left out). Each frame follows a Right arrow
// or a Left arrow, so that the page differs from the one drawn before, as
// after every key that redraws. What changed between the two is worked out
// once, before the frames: the graphics service works it out at each page
// shown, once for every screen and recorder, and hands it to the terminal.
//
// BM_TerminalSixel       a sixel image of the 640 x 350 page, 640 x 480 pixels
// BM_TerminalSymbols     Unicode blocks in true colour, in a terminal of
//                        80 x 25 and of 200 x 60 cells; rows drawn before
//                        left out
// BM_TerminalKitty       the kitty graphics protocol: the page as a PNG
//
// Each beside its floor, BM_TerminalXFloor with the same arguments: the C
// library's memcpy of the page (every pixel read once) and memset of the
// bytes that the same frames write on average (floor.h).
//
// Goals: a symbols frame under 2 ms, a sixel frame under 10 ms. Wall-clock
// times; "bytes" is what one frame writes.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "app/program.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "bench/floor.h"
#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/keyqueue.h"
#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal_picture.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr uint8_t kRightArrow = 77;
constexpr uint8_t kLeftArrow = 75;

// The page drawn after the start-up pose has turned by `scan` (an arrow's
// scan code) on joint 3, read back from the active page. Drawn over the
// static screen as it is at start-up, whatever other benchmarks left on the
// pages.
std::unique_ptr<platform::Page> FrameAfter(uint8_t scan) {
  StartHeadlessOnce();
  DrawStaticPages();
  SetStartValues();
  Modify(0);
  platform::PushKey(scan);
  Modify(3);
  setactivepage(0);
  DrawArm();
  DrawControls();
  setviewport(0, 0, kScreenWidth - 1, kScreenHeight - 1, 1);
  auto page = std::make_unique<platform::Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      (*page)[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>(getpixel(x, y));
    }
  }
  return page;
}

// A terminal with true colour and no image protocol of its own.
char kTerm[] = "TERM=xterm-256color";
char kColourTerm[] = "COLORTERM=truecolor";
std::array<char*, 3> environment = {kTerm, kColourTerm, nullptr};

// The window's palette with the background of the program's screen.
platform::Palette ScreenPalette() {
  platform::Palette palette = platform::kStandardPalette;
  palette[0] = palette[7];
  return palette;
}

// The two pages that frames alternate between, and the terminal's picture
// fitted to `size`, the first of them drawn.
struct Terminal {
  Terminal(platform::TerminalMode mode, const platform::TerminalSize& size)
      : pages{FrameAfter(kRightArrow), FrameAfter(kLeftArrow)}, picture(mode, environment.data()) {
    for (size_t i = 0; i < 2; ++i) {
      changes[i].first = false;
      changes[i].before = pages[1 - i].get();
      platform::FindChanges(*pages[1 - i], *pages[i], changes[i]);
    }
    picture.Fit(size);
    std::string out;
    picture.Draw(*pages[1], palette, platform::Changes{}, out);
  }

  // The next frame's sequences, in `out`.
  void Draw(size_t frame, std::string& out) {
    out.clear();
    picture.Draw(*pages[frame % 2], palette, changes[frame % 2], out);
  }

  const std::array<std::unique_ptr<platform::Page>, 2> pages;
  // What differs in each page from the other.
  std::array<platform::Changes, 2> changes;
  const platform::Palette palette = ScreenPalette();
  platform::TerminalPicture picture;
};

void Frames(benchmark::State& state, platform::TerminalMode mode, const platform::TerminalSize& size) {
  Terminal terminal(mode, size);
  std::string out;
  size_t bytes = 0;
  size_t frame = 0;
  for (auto _ : state) {
    terminal.Draw(frame, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    ++frame;
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(frame));
}

// The floor of Frames with the same mode and size: the page read once and
// the bytes of an average frame written, by the C library.
void FramesFloor(benchmark::State& state, platform::TerminalMode mode, const platform::TerminalSize& size) {
  Terminal terminal(mode, size);
  std::string out;
  size_t bytes = 0;
  for (size_t frame = 0; frame < 4; ++frame) {
    terminal.Draw(frame, out);
    bytes += out.size();
  }
  bytes /= 4;
  auto read = std::make_unique<platform::Page>();
  std::string written(bytes, ' ');
  size_t frame = 0;
  for (auto _ : state) {
    bench::LibraryMemcpy(read->data(), terminal.pages[frame % 2]->data(), read->size());
    bench::LibraryMemset(written.data(), static_cast<int>('0' + frame % 2), written.size());
    benchmark::DoNotOptimize(read->data());
    benchmark::DoNotOptimize(written.data());
    benchmark::ClobberMemory();
    ++frame;
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes));
}

// 8 x 16 pixel cells, the last row kept free: 80 x 30 cells.
constexpr platform::TerminalSize kPixelTerminal = {81, 31, 81 * 8, 31 * 16};

platform::TerminalSize CellTerminal(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0};
}

void BM_TerminalSixel(benchmark::State& state) { Frames(state, platform::TerminalMode::kSixel, kPixelTerminal); }
BENCHMARK(BM_TerminalSixel)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TerminalSixelFloor(benchmark::State& state) {
  FramesFloor(state, platform::TerminalMode::kSixel, kPixelTerminal);
}
BENCHMARK(BM_TerminalSixelFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TerminalSymbols(benchmark::State& state) {
  Frames(state, platform::TerminalMode::kSymbols, CellTerminal(state));
}
BENCHMARK(BM_TerminalSymbols)->Args({80, 25})->Args({200, 60})->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TerminalSymbolsFloor(benchmark::State& state) {
  FramesFloor(state, platform::TerminalMode::kSymbols, CellTerminal(state));
}
BENCHMARK(BM_TerminalSymbolsFloor)->Args({80, 25})->Args({200, 60})->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TerminalKitty(benchmark::State& state) { Frames(state, platform::TerminalMode::kKitty, kPixelTerminal); }
BENCHMARK(BM_TerminalKitty)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TerminalKittyFloor(benchmark::State& state) {
  FramesFloor(state, platform::TerminalMode::kKitty, kPixelTerminal);
}
BENCHMARK(BM_TerminalKittyFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
