// The font parser and text drawing over any bytes: a font that the parser
// accepts (with the parser's own checks, see font_parse_target.cpp) has every
// character drawn in several sizes, directions and justifications into a
// guarded page, and nothing may land outside the clip rectangle.

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "platform/raster/font.h"
#include "platform/raster/page.h"
#include "platform/raster/text.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr size_t kGuardSize = 1024;
constexpr uint8_t kGuard = 0xA5;
constexpr uint8_t kUntouchable = 0xE7;  // no colour index: any write shows

struct GuardedPage {
  std::array<uint8_t, kGuardSize> before;
  platform::Page page;
  std::array<uint8_t, kGuardSize> after;
};

// Nothing outside `clip` written, no guard byte touched.
bool OnlyInside(const GuardedPage& guarded, const platform::Rect& clip) {
  for (size_t i = 0; i < kGuardSize; ++i) {
    if (guarded.before[i] != kGuard || guarded.after[i] != kGuard) return false;
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
      if (!inside && guarded.page[static_cast<size_t>(y * kScreenWidth + x)] != kUntouchable) return false;
    }
  }
  return true;
}

}  // namespace

bool FontInputHolds(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!FontParseHolds(data, size)) return false;
  platform::Font font;
  std::string error;
  if (!platform::ParseFont(text, font, error)) return true;  // refused, as it should be

  // Every character, and a few that are not in the font.
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);

  static auto guarded = std::make_unique<GuardedPage>();
  guarded->before.fill(kGuard);
  guarded->after.fill(kGuard);
  guarded->page.fill(kUntouchable);
  const platform::Rect clip = {100, 50, 539, 299};
  const platform::Target target = {&guarded->page, clip.left, clip.top, clip};
  // Where the texts start: inside, on the edges and far outside the clip.
  constexpr int kPlaces[][2] = {{220, 125}, {0, 0}, {439, 249}, {-30000, 32000}, {32767, -32768}};
  for (int magnification : {1, 4, 10}) {
    for (int direction : {0, 1}) {
      for (int justify = 0; justify <= 2; ++justify) {
        const platform::TextLayout layout = {platform::TextScale(magnification), direction, justify, justify};
        for (const auto& place : kPlaces) {
          platform::DrawText(target, font, layout, place[0], place[1], all.c_str(), 15);
        }
      }
    }
  }
  // Drawing may leave only colour indices inside.
  for (int y = clip.top; y <= clip.bottom; ++y) {
    for (int x = clip.left; x <= clip.right; ++x) {
      const uint8_t pixel = guarded->page[static_cast<size_t>(y * kScreenWidth + x)];
      if (pixel != kUntouchable && pixel != 15) return false;
    }
  }
  return OnlyInside(*guarded, clip);
}
