#pragma once
// Pages as palette PNGs: 640 x 350, colour type 3, the 16 colours as
// displayed, each pixel's value its colour index, and a pHYs chunk of 48 : 35
// so that viewers which honour it show the 4:3 picture.

#include <string>

#include "platform/raster/page.h"

namespace platform {

// On failure returns false, with the reason in `error`, and leaves no file
// that it created. The file is locked while it is written (output_file.h):
// one that another armsim is writing is refused and left alone. NOTE: a file
// already at `path` is overwritten in place and stays, whatever it holds,
// when writing fails.
bool WritePng(const std::string& path, const Page& page, const Palette& palette,
              std::string& error);

// WritePng for a screenshot, its missing folders made first, with the
// one-line message that says so where it fails.
bool WriteScreenshot(const std::string& path, const Page& page, const Palette& palette, std::string& error);

// The same PNG in memory; false, with the reason, where it cannot be made.
bool EncodePng(const Page& page, const Palette& palette, std::string& png, std::string& error);

}  // namespace platform
