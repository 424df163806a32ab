#pragma once
// Turns a page of colour indices into the pixels of a screen's texture. Done
// once for each frame shown, never for each pixel drawn.

#include <array>
#include <cstdint>

#include "platform/raster/page.h"

namespace platform {

// Each colour index as one pixel of the texture's format.
using PixelTable = std::array<uint32_t, kColourCount>;

// Writes the page row by row into `out`, whose rows are `pitchPixels` apart
// (at least kScreenWidth); what lies between the rows is left alone.
// Thirty-two pixels at a time where the processor can, else ConvertPageOneByOne.
void ConvertPage(const Page& page, const PixelTable& table, uint32_t* out, int pitchPixels);
// The same result, one pixel at a time, on any processor.
void ConvertPageOneByOne(const Page& page, const PixelTable& table, uint32_t* out, int pitchPixels);
// As ConvertPage, for `count` rows of a page from `in` on.
void ConvertRows(const uint8_t* in, int count, const PixelTable& table, uint32_t* out, int pitchPixels);

}  // namespace platform
