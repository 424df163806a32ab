// The conversion of a page into a texture's pixels, both ways of doing it.

#include "platform/raster/convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

// Every colour index has its own pixel value, none of them 0.
PixelTable DistinctTable() {
  PixelTable table;
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203 + 0x100);
  return table;
}

TEST(Convert, EachPixelTakesItsColourAndThePaddingIsLeftAlone) {
  Page page;
  // A pattern with no symmetry, so that swapped or shifted rows show.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      page[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % 16);
  }
  // A byte above 15 takes the colour of its low four bits.
  page[5] = 0xF3;
  const PixelTable table = DistinctTable();
  for (auto convert : {ConvertPage, ConvertPageOneByOne}) {
    for (int pitch : {kScreenWidth, kScreenWidth + 13}) {
      SCOPED_TRACE(pitch);
      constexpr uint32_t kUntouched = 0xDEADBEEF;
      std::vector<uint32_t> out(static_cast<size_t>(pitch * kScreenHeight), kUntouched);
      convert(page, table, out.data(), pitch);
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < pitch; ++x) {
          const uint32_t got = out[static_cast<size_t>(y * pitch + x)];
          if (x < kScreenWidth) {
            ASSERT_EQ(got, table[page[static_cast<size_t>(y * kScreenWidth + x)] & 15]) << x << "," << y;
          } else {
            ASSERT_EQ(got, kUntouched) << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
