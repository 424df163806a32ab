#pragma once
// The page as the images of kitty's graphics protocol and of iTerm2's inline
// images: a PNG of the page, a few kilobytes, which the terminal stretches
// over the picture's cells itself (libchafa would send every pixel of the
// picture, megabytes a frame). Sixel images, which carry every pixel, are
// sixel.h's.

#include <string>
#include <string_view>

#include "platform/screen/terminal/terminal_layout.h"

namespace platform {

// Every image of the kitty graphics protocol on the screen, its data
// freed, with no reply.
constexpr std::string_view kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";

// Appends the PNG `png` as a kitty image over `cells`, in place of any
// image before, the cursor left where it is (at the picture's top-left).
void AppendKittyImage(const std::string& png, const PictureCells& cells, std::string& out);
// Appends the PNG `png` as an iTerm2 inline image over `cells`.
void AppendItermImage(const std::string& png, const PictureCells& cells, std::string& out);

}  // namespace platform
