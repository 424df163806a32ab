/*
 * Turns the text of a stroked font into a Font, one glyph for each line. ParseFont cuts the text
 * into lines and hands each to ParseGlyph, which checks the whole line before it appends that
 * glyph's points to a vector shared by all glyphs. Glyphs refer to their points by index and
 * count, so the order of appending matters. The first bad line ends the parse.
 */
#include "platform/raster/font.h"

#include <algorithm>

namespace platform {

namespace {

// Letters from ' ' to '~' are coordinates -50 to 44.
constexpr char kOrigin = 'R';
constexpr int kMaxPairs = 999;  // what three columns can count

// Takes right-aligned numbers: "  12" gives 12, while "1 2" and a blank field are refused. Fields
// of at most five columns keep `value` far from overflow.
bool ParseCount(std::string_view field, int& value) {
  value = 0;
  bool digits = false;
  for (char c : field) {
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    digits = true;
  }
  return digits;
}

bool Printable(char c) { return c >= ' ' && c <= '~'; }

// One glyph line, appended to `font`. Returns false for a garbled line.
bool ParseGlyph(std::string_view line, Glyph& glyph, std::vector<FontPoint>& points) {
  // The glyph number is not used, but a line without one is no glyph line.
  int number = 0;
  int pairs = 0;
  if (line.size() < 10 || !ParseCount(line.substr(0, 5), number) || !ParseCount(line.substr(5, 3), pairs)) {
    return false;
  }
  if (pairs < 1 || pairs > kMaxPairs) return false;
  // Eight columns of numbers, then two letters a pair; this also keeps line[i + 1] below inside
  // the line.
  if (line.size() != 8 + 2 * static_cast<size_t>(pairs)) return false;
  for (size_t i = 8; i < line.size(); ++i) {
    if (!Printable(line[i])) return false;
  }
  glyph.left = static_cast<int8_t>(line[8] - kOrigin);
  glyph.right = static_cast<int8_t>(line[9] - kOrigin);
  // Fits 16 bits: a file of at most 64 KiB holds fewer than 32768 pairs.
  glyph.first = static_cast<uint16_t>(points.size());
  // The count in the file includes the pair of edges, which is no point.
  glyph.count = static_cast<uint16_t>(pairs - 1);
  bool penUp = false;
  for (size_t i = 10; i < line.size(); i += 2) {
    if (line[i] == ' ' && line[i + 1] == 'R') {
      // A lift is stored as a flag on the next point, not as a point of its own.
      penUp = true;
      --glyph.count;
      continue;
    }
    points.push_back({static_cast<int8_t>(line[i] - kOrigin), static_cast<int8_t>(line[i + 1] - kOrigin), penUp});
    penUp = false;
  }
  return true;
}

}  // namespace

bool ParseFont(std::string_view text, Font& font, std::string& error) {
  if (text.size() > kMaxFontFileBytes) {
    error = "larger than " + std::to_string(kMaxFontFileBytes) + " bytes";
    return false;
  }
  Font parsed;
  int lineNumber = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line anywhere else reaches ParseGlyph and is refused.
    if (line.empty() && at >= text.size()) break;  // the newline that ends the file
    if (lineNumber == kGlyphCount) {
      error = "more than " + std::to_string(kGlyphCount) + " glyphs";
      return false;
    }
    if (!ParseGlyph(line, parsed.glyphs[static_cast<size_t>(lineNumber)], parsed.points)) {
      error = "line " + std::to_string(lineNumber + 1) + " is not a glyph";
      return false;
    }
    ++lineNumber;
  }
  // Every printable character must be there; 127 may be missing.
  if (lineNumber < kGlyphCount - 1) {
    error = "ends after " + std::to_string(lineNumber) + " glyphs";
    return false;
  }
  const Glyph& capital = parsed.glyphs['H' - kFirstGlyph];
  // With y downwards, the smallest y of 'H' is its top. An 'H' without points leaves the defaults.
  if (capital.count > 0) {
    const auto first = parsed.points.begin() + capital.first;
    const auto [low, high] = std::minmax_element(
        first, first + capital.count, [](const FontPoint& a, const FontPoint& b) { return a.y < b.y; });
    parsed.capTop = low->y;
    parsed.baseline = high->y;
  }
  // Assigned only here, so a refused text leaves the caller's font as it was.
  font = std::move(parsed);
  return true;
}

}  // namespace platform
