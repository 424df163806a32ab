// The frame on view as the module hands it out: PNG, RGB on the page's
// grid, and RGB at 4:3 through the window's own stretch.

#include "python/pictures.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/raster/changes.h"
#include "platform/raster/stretch.h"
#include "platform/record/png_file.h"

namespace pyarmsim {

std::string FramePng(const platform::Page& page, const platform::Palette& palette) {
  std::string png;
  std::string error;
  if (!platform::EncodePng(page, palette, png, error)) throw std::runtime_error(error);
  return png;
}

void FrameRgb(const platform::Page& page, const platform::Palette& palette, uint8_t* out) {
  for (const uint8_t index : page) {
    const uint32_t colour = palette[index];
    *out++ = static_cast<uint8_t>(colour >> 16);
    *out++ = static_cast<uint8_t>(colour >> 8);
    *out++ = static_cast<uint8_t>(colour);
  }
}

namespace {

// Red, green, blue and alpha bytes to red, green and blue: a row of
// `width` pixels.
void PackRowOneByOne(const uint32_t* in, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = in[x];
    out[3 * x] = static_cast<uint8_t>(pixel);
    out[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
    out[3 * x + 2] = static_cast<uint8_t>(pixel >> 16);
  }
}

#if defined(__x86_64__)
// Four pixels at a time with a byte shuffle; each store of 16 bytes writes 4
// that the next one writes again, so the last few pixels of the row go one
// by one and nothing is written past it.
__attribute__((target("ssse3"))) void PackRowShuffled(const uint32_t* in, int width, uint8_t* out) {
  const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(pixels, order));
  }
  PackRowOneByOne(in + x, width - x, out + 3 * x);
}
#endif

void PackRow(const uint32_t* in, int width, uint8_t* out) {
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    PackRowShuffled(in, width, out);
    return;
  }
#endif
  PackRowOneByOne(in, width, out);
}

}  // namespace

void FrameRgbStretched(const platform::Page& page, const platform::Palette& palette, int width, int height,
                       uint8_t* out) {
  // One stretch a size, kept: its weights are worked out once.
  static std::map<std::pair<int, int>, std::unique_ptr<platform::Stretch>> stretches;
  static std::vector<uint32_t> row;
  static const platform::Changes kEverything;
  std::unique_ptr<platform::Stretch>& stretch = stretches[{width, height}];
  if (stretch == nullptr) stretch = std::make_unique<platform::Stretch>(width, height);
  // Red, green, blue and a full alpha, in memory order: the bytes wanted,
  // and a fourth that is dropped.
  platform::PixelTable table;
  for (size_t i = 0; i < table.size(); ++i) {
    const uint32_t colour = palette[i];
    table[i] = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  }
  stretch->MarkChanged(kEverything);
  stretch->Update(page, table);
  // A row at a time, made and packed while it is in the cache.
  row.resize(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    stretch->MakeRows({y, y}, row.data(), width);
    PackRow(row.data(), width, out + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
  }
}

}  // namespace pyarmsim
