// What a frame of a GIF recording costs to make, beside its floor: the C
// library's memcpy of the pixels that the frame must read (floor.h).
//
// BM_GifFrame       GifEncoder::AddFrame for each frame of the README's
//                   session in turn (docs/session.gif, read back with giflib:
//                   the whole first screen, then each page with what changed
//                   since the one before, as the recorder hands them on)
// BM_GifFrameFloor  memcpy of the same frames' rectangles, row by row: every
//                   pixel that the encoder reads once

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/record/gif_encoder.h"
#include "tests/support/gif_read.h"

namespace {

using platform::kScreenWidth;

// The pages of the README's session, each with what changed since the one
// before.
struct Session {
  std::vector<std::unique_ptr<platform::Page>> pages;
  std::vector<std::unique_ptr<platform::Changes>> changes;
  platform::Palette palette{};
  std::string error;
};

const Session& ReadmeSession() {
  static const Session session = [] {
    Session s;
    GifRecording gif;
    if (!ReadGif(ARMSIM_SOURCE_DIR "/docs/session.gif", gif, s.error)) return s;
    if (gif.frames.empty() || gif.palette.size() != s.palette.size()) {
      s.error = "docs/session.gif holds no frames of the 16-colour palette";
      return s;
    }
    std::copy(gif.palette.begin(), gif.palette.end(), s.palette.begin());
    for (const GifFrame& frame : gif.frames) {
      auto page = std::make_unique<platform::Page>();
      std::memcpy(page->data(), frame.picture.data(), page->size());
      auto changes = std::make_unique<platform::Changes>();
      if (!s.pages.empty()) {
        changes->first = false;
        changes->before = s.pages.back().get();
        platform::FindChanges(*changes->before, *page, *changes);
      }
      s.pages.push_back(std::move(page));
      s.changes.push_back(std::move(changes));
    }
    return s;
  }();
  return session;
}

void BM_GifFrame(benchmark::State& state) {
  const Session& session = ReadmeSession();
  if (!session.error.empty()) {
    state.SkipWithError(session.error.c_str());
    return;
  }
  platform::GifEncoder encoder;
  std::vector<uint8_t> out;
  encoder.AddHeader(session.palette, out);
  size_t next = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    encoder.AddFrame(*session.pages[next], session.palette, next == 0 ? nullptr : session.changes[next].get(), 10,
                     out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
    next = (next + 1) % session.pages.size();
  }
  state.counters["bytes_a_frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GifFrame)->Unit(benchmark::kMicrosecond);

void BM_GifFrameFloor(benchmark::State& state) {
  const Session& session = ReadmeSession();
  if (!session.error.empty()) {
    state.SkipWithError(session.error.c_str());
    return;
  }
  auto copy = std::make_unique<platform::Page>();
  size_t next = 0;
  for (auto _ : state) {
    const platform::Changes& changes = *session.changes[next];
    platform::Rect rect = changes.none() ? platform::Rect{0, 0, 0, 0} : changes.box;
    if (next == 0) rect = {0, 0, kScreenWidth - 1, platform::kScreenHeight - 1};
    const size_t width = static_cast<size_t>(rect.right - rect.left + 1);
    for (int y = rect.top; y <= rect.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(rect.left);
      bench::LibraryMemcpy(copy->data() + at, session.pages[next]->data() + at, width);
    }
    benchmark::DoNotOptimize(copy->data());
    benchmark::ClobberMemory();
    next = (next + 1) % session.pages.size();
  }
}
BENCHMARK(BM_GifFrameFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
