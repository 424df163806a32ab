// A GIF made by the GIF encoder, for holding the browser build to the native
// one: both builds print its bytes in hexadecimal, 32 a line
// (tests/CMakeLists.txt and tests/web/CMakeLists.txt), and gif.test.js
// compares them, so that the page's GIF of a session is the native build's,
// byte for byte. With the argument `digests`, it prints instead what each
// frame must show: a digest of its page in its palette, one a line, for
// holding a browser's decoding of the GIF to it.
//
//   gif_table [digests]
//
// The frames cover what the encoder chooses between: runs of every length,
// noise that fills the table of strings and clears it, a part that moves
// over a pattern with gaps beside it, few colours over others, new colours,
// and a frame in which nothing changed.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/record/gif_encoder.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;

void Fill(Page& page, int left, int top, int right, int bottom, uint8_t colour) {
  for (int y = top; y <= bottom; ++y) {
    std::fill_n(page.begin() + y * kScreenWidth + left, right - left + 1, colour);
  }
}

// FNV-1a over the pixels as 32-bit words R, G, B, A from the lowest byte,
// as the browser tests take a canvas's pixels.
uint32_t Digest(const Page& page, const platform::Palette& palette) {
  uint32_t hash = 0x811c9dc5u;
  for (const uint8_t index : page) {
    const uint32_t rgb = palette[index];
    const uint32_t word = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16 | 0xFFu << 24;
    hash = (hash ^ word) * 0x01000193u;
  }
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  std::mt19937 random(7);
  auto page = std::make_unique<Page>();
  std::vector<std::unique_ptr<Page>> pages;
  std::vector<platform::Palette> palettes;
  const auto keep = [&](const platform::Palette& palette) {
    pages.push_back(std::make_unique<Page>(*page));
    palettes.push_back(palette);
  };
  const platform::Palette standard = platform::kStandardPalette;
  platform::Palette grey = standard;
  grey[0] = grey[7];

  // Runs of every length, across rows.
  for (size_t at = 0; at < page->size();) {
    const size_t length = std::min<size_t>(1 + random() % 1500, page->size() - at);
    std::fill_n(page->begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(random() % 16));
    at += length;
  }
  keep(grey);
  // Noise of two colours, then of 16: the table fills, and is cleared.
  for (size_t i = 0; i < page->size() / 2; ++i) (*page)[i] = static_cast<uint8_t>(random() % 2);
  for (size_t i = page->size() / 2; i < page->size(); ++i) (*page)[i] = static_cast<uint8_t>(random() % 16);
  keep(grey);
  // A part that moves over a pattern.
  for (size_t i = 0; i < page->size(); ++i) (*page)[i] = static_cast<uint8_t>(i % 3 == 0 ? 9 : i % 7 == 0 ? 0 : 1);
  keep(grey);
  for (int step = 0; step < 3; ++step) {
    const int left = 100 + 3 * step;
    Fill(*page, left, 50, left + 40, 200, 14);
    Fill(*page, left + 65, 60, left + 67, 190, static_cast<uint8_t>(step % 2 == 0 ? 4 : 15));
    (*page)[300 * kScreenWidth + 600] = static_cast<uint8_t>(step);
    keep(grey);
  }
  // Nothing changed; then new colours.
  keep(grey);
  keep(standard);

  if (argc == 2 && std::strcmp(argv[1], "digests") == 0) {
    for (size_t i = 0; i < pages.size(); ++i) std::printf("%u\n", static_cast<unsigned>(Digest(*pages[i], palettes[i])));
    return 0;
  }
  platform::GifEncoder encoder;
  auto shown = std::make_unique<platform::ShownPages>();
  std::vector<uint8_t> bytes;
  encoder.AddHeader(palettes[0], bytes);
  for (size_t i = 0; i < pages.size(); ++i) {
    const platform::Changes& changes = shown->Show(*pages[i], palettes[i]);
    encoder.AddFrame(shown->now(), palettes[i], i == 0 ? nullptr : &changes, static_cast<int>(10 * i), bytes);
  }
  bytes.push_back(platform::kGifTrailer);
  for (size_t i = 0; i < bytes.size(); ++i) std::printf("%02x%s", bytes[i], i % 32 == 31 ? "\n" : "");
  std::printf("\n");
  return 0;
}
