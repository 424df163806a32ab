#pragma once
// For a program that keeps the graphics mode inside another one (the Python
// module): the page on view and the palette it is shown in, read where they
// are, as a screen's Show is handed them. The program itself never reads
// them back; only the platform layer's own users include this file.

#include "platform/raster/page.h"

namespace platform {

// Valid until the next drawing call.
const Page& PageOnView();
// As displayed: entry 0 in the colour that setbkcolor gave it.
const Palette& PaletteOnView();

}  // namespace platform
