// The font parser alone over any bytes, fast enough for a great many texts a
// second. A refused text must come with a reason and leave the font as it
// was; an accepted font's glyphs must lie inside its points, and every
// coordinate must be one that a letter of the format can give.

#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "platform/raster/font.h"

namespace {

// Font units of a letter, from ' ' - 'R' to '~' - 'R'.
bool InLetterRange(int value) { return value >= ' ' - 'R' && value <= '~' - 'R'; }

bool GlyphsHold(const platform::Font& font) {
  for (const platform::Glyph& glyph : font.glyphs) {
    if (!InLetterRange(glyph.left) || !InLetterRange(glyph.right)) return false;
    if (static_cast<size_t>(glyph.first) + glyph.count > font.points.size()) return false;
  }
  for (const platform::FontPoint& point : font.points) {
    if (!InLetterRange(point.x) || !InLetterRange(point.y)) return false;
  }
  // The height that texts are centred on: from a capital's top down to the
  // baseline.
  return InLetterRange(font.capTop) && InLetterRange(font.baseline) && font.capTop <= font.baseline;
}

// A font unlike any parsed one, in every field, to see that a refused text
// leaves it alone.
platform::Font MarkedFont() {
  platform::Font font;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    font.glyphs[i] = {static_cast<int8_t>(-100 - static_cast<int>(i % 20)), 100, static_cast<uint16_t>(i + 7),
                      static_cast<uint16_t>(3 * i)};
  }
  font.points = {{-99, 99, true}, {98, -98, false}};
  font.capTop = 111;
  font.baseline = -111;
  return font;
}

bool SameGlyph(const platform::Glyph& a, const platform::Glyph& b) {
  return a.left == b.left && a.right == b.right && a.first == b.first && a.count == b.count;
}

bool SamePoint(const platform::FontPoint& a, const platform::FontPoint& b) {
  return a.x == b.x && a.y == b.y && a.penUp == b.penUp;
}

bool SameFont(const platform::Font& a, const platform::Font& b) {
  for (size_t i = 0; i < a.glyphs.size(); ++i) {
    if (!SameGlyph(a.glyphs[i], b.glyphs[i])) return false;
  }
  if (a.points.size() != b.points.size()) return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (!SamePoint(a.points[i], b.points[i])) return false;
  }
  return a.capTop == b.capTop && a.baseline == b.baseline;
}

}  // namespace

bool FontParseHolds(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const platform::Font marked = MarkedFont();
  platform::Font font = marked;
  std::string error;
  if (!platform::ParseFont(text, font, error)) return !error.empty() && SameFont(font, marked);
  return error.empty() && GlyphsHold(font);
}
