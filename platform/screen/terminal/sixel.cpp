#include "platform/screen/terminal/sixel.h"

#include <array>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

// Six rows of pixels make one band; each of its characters holds one
// column's six bits, the top row in the lowest bit, offset by '?'.
constexpr int kBand = 6;
constexpr char kSixelBase = '?';

// The page's pixel under the centre of each of `count` pixels that stretch
// over `length` of the page's.
std::vector<int> Sources(int count, int length) {
  std::vector<int> sources(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    sources[static_cast<size_t>(i)] = static_cast<int>((2L * i + 1) * length / (2L * count));
  }
  return sources;
}

// One colour's characters of a band, as runs: "!n" and the character where
// that is shorter than repeating it.
void AppendRuns(const uint8_t* bits, int width, std::string& out) {
  // Unset columns at the end draw nothing and are left out.
  while (width > 0 && bits[width - 1] == 0) --width;
  for (int x = 0; x < width;) {
    int run = 1;
    while (x + run < width && bits[x + run] == bits[x]) ++run;
    const char c = static_cast<char>(kSixelBase + bits[x]);
    if (run > 3) {
      char count[16];
      std::snprintf(count, sizeof count, "!%d", run);
      out += count;
      out += c;
    } else {
      out.append(static_cast<size_t>(run), c);
    }
    x += run;
  }
}

}  // namespace

void AppendSixel(const Page& page, const Palette& palette, int width, int height, std::string& out) {
  const std::vector<int> columns = Sources(width, kScreenWidth);
  const std::vector<int> rows = Sources(height, kScreenHeight);
  char text[64];
  // Square pixels, the image's size given; pixels that no colour sets keep
  // the background (there are none).
  std::snprintf(text, sizeof text, "\x1bP0;1;0q\"1;1;%d;%d", width, height);
  out += text;
  // Registers in percent of full intensity, the only precision sixel has.
  for (int i = 0; i < kColourCount; ++i) {
    const uint32_t rgb = palette[static_cast<size_t>(i)];
    const auto percent = [rgb](int shift) { return static_cast<int>((((rgb >> shift) & 0xFF) * 100 + 127) / 255); };
    std::snprintf(text, sizeof text, "#%d;2;%d;%d;%d", i, percent(16), percent(8), percent(0));
    out += text;
  }
  // Each band: the six bits of each column, one set of them for each colour.
  std::vector<std::array<uint8_t, kColourCount>> bits(static_cast<size_t>(width));
  std::vector<uint8_t> plane(static_cast<size_t>(width));
  for (int top = 0; top < height; top += kBand) {
    for (auto& column : bits) column.fill(0);
    uint32_t present = 0;
    for (int y = top; y < top + kBand && y < height; ++y) {
      const uint8_t* source = page.data() + static_cast<size_t>(rows[static_cast<size_t>(y)]) * kScreenWidth;
      const auto bit = static_cast<uint8_t>(1 << (y - top));
      for (int x = 0; x < width; ++x) {
        const uint8_t colour = source[columns[static_cast<size_t>(x)]] & (kColourCount - 1);
        bits[static_cast<size_t>(x)][colour] |= bit;
        present |= 1u << colour;
      }
    }
    bool first = true;
    for (int colour = 0; colour < kColourCount; ++colour) {
      if ((present & (1u << colour)) == 0) continue;
      // Back to the band's first column for every colour after the first.
      if (!first) out += '$';
      first = false;
      std::snprintf(text, sizeof text, "#%d", colour);
      out += text;
      for (int x = 0; x < width; ++x) plane[static_cast<size_t>(x)] = bits[static_cast<size_t>(x)][static_cast<size_t>(colour)];
      AppendRuns(plane.data(), width, out);
    }
    out += '-';
  }
  out += "\x1b\\";
}

}  // namespace platform
