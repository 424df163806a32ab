#include "platform/convert.h"

#include <cassert>
#include <cstddef>

namespace platform {

void ConvertPage(const Page& page, const PixelTable& table, uint32_t* out, int pitchPixels) {
  assert(pitchPixels >= kScreenWidth);
  const uint8_t* in = page.data();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Pages hold indices 0 to 15 only; the mask keeps any other byte
      // inside the table.
      out[x] = table[in[x] & (kColourCount - 1)];
    }
    in += kScreenWidth;
    out += static_cast<ptrdiff_t>(pitchPixels);
  }
}

}  // namespace platform
