#pragma once
// The frame on view as the module hands it out besides its colour indices.

#include <cstdint>
#include <string>

#include "platform/raster/page.h"

namespace pyarmsim {

// The frame as a palette PNG, as armsim writes its screenshots.
std::string FramePng(const platform::Page& page, const platform::Palette& palette);

// The frame in RGB, three bytes a pixel: on the page's grid (640 x 350)...
void FrameRgb(const platform::Page& page, const platform::Palette& palette, uint8_t* out);
// ...and stretched to `width` x `height` as the window shows it.
void FrameRgbStretched(const platform::Page& page, const platform::Palette& palette, int width, int height,
                       uint8_t* out);

}  // namespace pyarmsim
