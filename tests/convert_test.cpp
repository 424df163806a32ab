// The conversion of a page into a texture's pixels.

#include <gtest/gtest.h>

#include <vector>

#include "platform/convert.h"

namespace {

using namespace platform;

// Every colour index has its own pixel value, none of them 0.
PixelTable DistinctTable() {
  PixelTable table;
  for (size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203 + 0x100);
  return table;
}

TEST(Convert, EachPixelTakesItsColourAndThePaddingIsLeftAlone) {
  Page page;
  // A pattern with no symmetry, so that swapped or shifted rows show.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) page[static_cast<size_t>(y * kScreenWidth + x)] = static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % 16);
  }
  const PixelTable table = DistinctTable();
  for (int pitch : {kScreenWidth, kScreenWidth + 13}) {
    SCOPED_TRACE(pitch);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    std::vector<uint32_t> out(static_cast<size_t>(pitch * kScreenHeight), kUntouched);
    ConvertPage(page, table, out.data(), pitch);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < pitch; ++x) {
        const uint32_t got = out[static_cast<size_t>(y * pitch + x)];
        if (x < kScreenWidth) {
          ASSERT_EQ(got, table[page[static_cast<size_t>(y * kScreenWidth + x)]]) << x << "," << y;
        } else {
          ASSERT_EQ(got, kUntouched) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
