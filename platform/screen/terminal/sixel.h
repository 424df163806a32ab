#pragma once
// A page as a sixel image: the sequence that draws it in a terminal with
// sixel graphics, stretched to a size in pixels. The page has sixteen known
// colours, so they are the image's colour registers as they are, with no
// palette to choose; each band of six rows is written once for each colour
// it has, runs of one value compressed.

#include <string>

#include "platform/raster/page.h"

namespace platform {

// Appends to `out` the sixel image of `page` in `palette`, `width` x `height`
// pixels (each at least 1): pixel (x, y) shows the page's pixel under its
// centre.
void AppendSixel(const Page& page, const Palette& palette, int width, int height, std::string& out);

}  // namespace platform
