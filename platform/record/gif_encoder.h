#pragma once
// The bytes of armsim's GIFs, made for size: our own encoder, with no OS call
// and no library, so that the native build and the browser build make the
// same GIF of the same session. It makes bytes only; where they go (a file
// that is whole after every frame, a download) is its caller's business.
//
// A GIF is the header, one frame for each page shown, then the trailer byte.
// Each frame is drawn over the one before and holds only the smallest
// rectangle that changed (the whole screen for the first frame and where the
// palette changed; one pixel where nothing did). Inside the rectangle, the
// pixels that did not change may be written as a transparent index, one that
// no pixel that changed has: each frame is coded with one and without, each
// with the smallest code size that its indices need, and the shorter is
// kept. Every colour index stays as it is in the page, in the 16-entry
// palette as displayed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/record/gif_lzw.h"

namespace platform {

// The header is always this long.
constexpr size_t kGifHeaderSize = 80;
constexpr uint8_t kGifTrailer = 0x3B;
// A frame begins with its graphics control extension: 21 F9 04, its flags,
// then its delay, low byte first.
constexpr size_t kGifDelayOffset = 4;
// The delay field holds 16 bits.
constexpr int kLongestGifDelay = 65535;

class GifEncoder {
 public:
  // Appends the header: the screen of 640 x 350 with the pixel aspect
  // nearest to 4:3, `global` as its palette, looping for ever. The frames
  // after it are coded against `global`.
  void AddHeader(const Palette& global, std::vector<uint8_t>& out);

  // Appends the frame that shows `page` in `palette` for `delay` hundredths
  // of a second (0 to kLongestGifDelay). `since` is what changed since the
  // page of the frame before, as the graphics service hands it on with the
  // page; null for the first frame, or where the page of the frame before is
  // not the one that `since` holds: the frame is then the whole screen.
  void AddFrame(const Page& page, const Palette& palette, const Changes* since, int delay, std::vector<uint8_t>& out);

 private:
  // The frame's rectangle as it is, into plain_; returns every index in it
  // ORed together.
  uint32_t TakeRect(const Page& page, const Rect& rect);
  // The colours of the pixels in `rect` that changed since `since.before`;
  // false where every pixel of it changed.
  bool ChangedColours(const Page& page, const Changes& since, const Rect& rect, uint32_t& colours) const;
  // The frame's rectangle with `transparent` for the pixels that did not
  // change, into withTransparent_; a pixel whose colour is kept must be
  // below `limit`.
  void TakeChanges(const Page& page, const Changes& since, const Rect& rect, uint8_t transparent, uint32_t limit);

  Palette global_ = kStandardPalette;
  LzwCoder coder_;
  std::vector<uint8_t> plain_;
  std::vector<uint8_t> withTransparent_;
  // The codes of the frame without and with the transparent index.
  std::array<std::vector<uint8_t>, 2> codes_;
};

}  // namespace platform
