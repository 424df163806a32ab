// The sixel image of a page, read back by a decoder of the format: every
// pixel set exactly once, in the colour of the page's pixel under it.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/page.h"
#include "platform/screen/terminal/sixel.h"

namespace {

using platform::kColourCount;
using platform::kScreenHeight;
using platform::kScreenWidth;

// Checks AppendSixel by drawing its output again: Decode plays the terminal, and the test compares
// the result with the page pixel by pixel. Decode walks the text once, keeping a current colour,
// column and band, and stores for each pixel both the last register drawn and how often it was
// set. The count exposes gaps and overdrawing that the final colours alone could hide. The first
// fault ends decoding with an error text, and an empty error means that the closing sequence was
// reached.
struct Decoded {
  int width = 0;
  int height = 0;
  std::array<std::array<int, 3>, kColourCount> registers{};  // percent
  std::vector<int> pixels;  // colour register, -1 where unset
  std::vector<int> sets;    // how often each pixel was set
  std::string error;
};

Decoded Failed(const std::string& error) {
  Decoded image;
  image.error = error;
  return image;
}

// Reads a number at `at`, moving past it.
int Number(const std::string& text, size_t& at) {
  // Without a digit at the position the result is 0 and the position stays, so missing aspect
  // numbers fail the check for 1 and 1.
  int value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) value = value * 10 + (text[at++] - '0');
  return value;
}

// Decodes the sixel images that AppendSixel writes: DCS, raster attributes,
// colour registers in RGB, then bands of characters, runs, '$' and '-'.
Decoded Decode(const std::string& text) {
  Decoded image;
  size_t at = text.find("\x1bP");
  if (at == std::string::npos) return Failed("no DCS");
  at = text.find('q', at);
  if (at == std::string::npos || text.compare(at + 1, 1, "\"") != 0) return Failed("no raster attributes");
  at += 2;
  const int across = Number(text, at);
  ++at;
  const int down = Number(text, at);
  if (across != 1 || down != 1) return Failed("pixels not square");
  ++at;
  image.width = Number(text, at);
  ++at;
  image.height = Number(text, at);
  image.pixels.assign(static_cast<size_t>(image.width * image.height), -1);
  image.sets.assign(image.pixels.size(), 0);
  int colour = 0;
  int x = 0;
  int band = 0;
  while (at < text.size()) {
    const char c = text[at];
    // The only successful way out: an escape character must begin the string terminator. Text that
    // merely runs out is an error.
    if (c == '\x1b') return text.compare(at, 2, "\x1b\\") == 0 ? image : Failed("bad end");
    ++at;
    if (c == '#') {
      colour = Number(text, at);
      if (colour < 0 || colour >= kColourCount) return Failed("register out of range");
      // "#3" only selects register 3, while "#3;2;33;33;100" also defines it, the 2 meaning RGB in
      // percent.
      if (at < text.size() && text[at] == ';') {
        ++at;
        if (Number(text, at) != 2) return Failed("not RGB");
        for (int& channel : image.registers[static_cast<size_t>(colour)]) {
          ++at;
          channel = Number(text, at);
        }
      }
    } else if (c == '$') {
      // Returns to the left edge of the same band, so that another colour can be laid over it.
      // Only '-' moves down, by the six rows a character covers.
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else {
      int run = 1;
      char sixel = c;
      if (c == '!') {
        run = Number(text, at);
        sixel = text[at++];
      }
      // A character holds six pixels as its distance from '?': '?' sets none, '~' is 63 and sets
      // all six. "!5~" therefore fills five columns, and "!12?" only moves 12 columns on.
      if (sixel < '?' || sixel > '~') return Failed(std::string("bad character ") + sixel);
      for (int i = 0; i < run; ++i, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if (((sixel - '?') & (1 << bit)) == 0) continue;
          const int y = band + bit;
          // Only set bits are checked. At a height of 703 the last band starts at row 702, so just
          // its lowest bit may be set.
          if (x >= image.width || y >= image.height) return Failed("pixel outside the image");
          const size_t i2 = static_cast<size_t>(y * image.width + x);
          image.pixels[i2] = colour;
          ++image.sets[i2];
        }
      }
    }
  }
  return Failed("no end");
}

struct SizeCase {
  const char* name;
  int width, height;
};

TEST(Sixel, DecodesToThePageUnderEachPixelInItsColours) {
  // A page with no symmetry: every colour in blocks of odd sizes, and a
  // one-pixel line that shows whether each row comes from the right place.
  auto page = std::make_unique<platform::Page>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      (*page)[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>((x / 37 + 3 * (y / 23)) % kColourCount);
    }
  }
  for (int x = 0; x < kScreenWidth; ++x) (*page)[static_cast<size_t>(101 * kScreenWidth + x)] = 15;
  platform::Palette palette = platform::kStandardPalette;
  // Two registers now share one colour. Pixels are compared by register, so an encoder that merged
  // equal colours would be caught.
  palette[0] = palette[7];

  const SizeCase cases[] = {
      {"80 x 30 cells of 8 x 16: rows stretched", 640, 480},
      {"fewer pixels than the page's", 320, 240},
      {"more pixels than the page's both ways, a band cut short", 1283, 703},
      {"one pixel", 1, 1},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "before";
    platform::AppendSixel(*page, palette, c.width, c.height, out);
    ASSERT_EQ(out.rfind("before\x1bP", 0), 0u) << "appended";
    const Decoded image = Decode(out);
    ASSERT_EQ(image.error, "");
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    for (int i = 0; i < kColourCount; ++i) {
      const uint32_t rgb = palette[static_cast<size_t>(i)];
      for (int channel = 0; channel < 3; ++channel) {
        const int value = static_cast<int>((rgb >> (16 - 8 * channel)) & 0xFF);
        // Whole percents lie 2.55 apart, so correct rounding is off by 1.275 at most: 85 becomes
        // 33 %, which is 84.15. Registers are checked even in the one-pixel image, so colours it
        // does not use must be defined too.
        EXPECT_NEAR(image.registers[static_cast<size_t>(i)][static_cast<size_t>(channel)] * 255 / 100.0, value, 1.3)
            << "register " << i;
      }
    }
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const size_t i = static_cast<size_t>(y * c.width + x);
        // Takes the page pixel under the centre of the image pixel, in whole numbers. At the
        // page's own width this gives x itself, and for the single pixel the middle of the page.
        const int pageX = (2 * x + 1) * kScreenWidth / (2 * c.width);
        const int pageY = (2 * y + 1) * kScreenHeight / (2 * c.height);
        if (image.sets[i] != 1 || image.pixels[i] != (*page)[static_cast<size_t>(pageY * kScreenWidth + pageX)]) {
          // Details are given for the first five wrong pixels only; the total is reported after
          // the loops.
          if (wrong++ < 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": set " << image.sets[i] << " times";
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
