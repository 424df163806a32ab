#pragma once
// Stroked fonts in the Hershey text format: one glyph a line, line i being
// ASCII 32 + i. A line holds the glyph number (5 columns, not used: it repeats
// in some files), the count of coordinate pairs (3 columns), the glyph's left
// and right edges, then the strokes as pairs of letters, each letter's
// distance from 'R' one coordinate, y downwards; " R" lifts the pen.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 96;  // ASCII 32 to 127
// Files larger than this, or with more lines than glyphs, are refused.
constexpr size_t kMaxFontFileBytes = 64 * 1024;

struct FontPoint {
  int8_t x;
  int8_t y;
  bool penUp;  // the pen lifts before this point; x and y are then unused
};

struct Glyph {
  int8_t left = 0;
  int8_t right = 0;
  uint16_t first = 0;  // index of its first point in Font::points
  uint16_t count = 0;
};

struct Font {
  std::array<Glyph, kGlyphCount> glyphs{};
  std::vector<FontPoint> points;
  // Top of a capital and the baseline, in font units: the height that the
  // vertical justification centres.
  int capTop = -12;
  int baseline = 9;
};

// Refuses a truncated, garbled or oversized text with a reason in `error`.
bool ParseFont(std::string_view text, Font& font, std::string& error);

}  // namespace platform
