// The module's pictures: RGB at 4:3 is the window's stretch, each pixel's red,
// green and blue in that order, at any size, nothing written past the
// picture (a buffer of exactly its size, which the sanitized build watches).

#include "python/pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/stretch.h"

namespace {

// A page of every colour in stripes, with a diagonal across them.
platform::Page Stripes() {
  platform::Page page{};
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      page[static_cast<size_t>(y * platform::kScreenWidth + x)] = static_cast<uint8_t>(x == y ? 15 : (x / 7 + y / 5) % 16);
    }
  }
  return page;
}

TEST(Pictures, RgbAtFourThirdsIsTheWindowsStretchInRedGreenBlue) {
  const platform::Page page = Stripes();
  const platform::Palette& palette = platform::kStandardPalette;
  // 0xAARRGGBB as the window's texture takes it, turned into bytes here
  // independently of the module.
  platform::PixelTable table;
  for (size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | palette[i];
  for (const auto& [width, height] : {std::pair{640, 480}, {1, 1}, {5, 3}, {6, 7}, {7, 350}, {13, 9}, {1279, 961}}) {
    platform::Stretch stretch(width, height);
    stretch.MarkChanged(platform::Changes{});
    stretch.Update(page, table);
    std::vector<uint32_t> expected(static_cast<size_t>(width * height));
    stretch.MakeRows({0, height - 1}, expected.data(), width);
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3));
    pyarmsim::FrameRgbStretched(page, palette, width, height, rgb.data());
    for (size_t i = 0; i < expected.size(); ++i) {
      const uint32_t pixel = expected[i];
      ASSERT_EQ(rgb[3 * i], (pixel >> 16) & 0xFF) << width << " x " << height << ", pixel " << i;
      ASSERT_EQ(rgb[3 * i + 1], (pixel >> 8) & 0xFF) << width << " x " << height << ", pixel " << i;
      ASSERT_EQ(rgb[3 * i + 2], pixel & 0xFF) << width << " x " << height << ", pixel " << i;
    }
  }
}

TEST(Pictures, RgbOnThePageGridIsThePalettesColours) {
  const platform::Page page = Stripes();
  std::vector<uint8_t> rgb(page.size() * 3);
  pyarmsim::FrameRgb(page, platform::kStandardPalette, rgb.data());
  for (size_t i = 0; i < page.size(); ++i) {
    const uint32_t colour = platform::kStandardPalette[page[i]];
    ASSERT_EQ((rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]), colour) << i;
  }
}

}  // namespace
