#pragma once
// The pixel store of the graphics mode: two pages of colour indices and the
// palette that shows them. Only the platform layer includes this file.

#include <array>
#include <cstdint>

namespace platform {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kPageCount = 2;
constexpr int kColourCount = 16;

// One byte per pixel, row by row, each a colour index 0 to 15.
using Page = std::array<uint8_t, kScreenWidth * kScreenHeight>;

// 0xRRGGBB for each colour index, as displayed.
using Palette = std::array<uint32_t, kColourCount>;

// The standard 16-colour values.
constexpr Palette kStandardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A rectangle of screen pixels, both corners included.
struct Rect {
  int left, top, right, bottom;

  bool operator==(const Rect&) const = default;
};

// What the drawing operations need to know of the drawing state.
struct Target {
  Page* page;     // the active page
  int originX;    // screen column of viewport x = 0
  int originY;    // screen row of viewport y = 0
  Rect clip;      // screen pixels that may be written
};

}  // namespace platform
