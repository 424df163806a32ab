#include "platform/raster/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/raster/draw.h"

namespace platform {

namespace {

constexpr std::array<double, 10> kScales = {0.45, 0.6, 0.8, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};

const Glyph* GlyphOf(const Font& font, char c) {
  const int code = static_cast<unsigned char>(c);
  if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) return nullptr;
  return &font.glyphs[static_cast<size_t>(code - kFirstGlyph)];
}

// floor(value + 0.5), without a call or a long sequence for std::floor
// where the processor has no instruction for it: text positions are far
// inside the range of int, and a whole number converted back compares
// exactly.
int Round(double value) {
  const double half = value + 0.5;
  if (!(std::abs(half) < 1e9)) return static_cast<int>(std::floor(half));
  const int truncated = static_cast<int>(half);
  return truncated - (half < truncated ? 1 : 0);
}

}  // namespace


double TextScale(int magnification) {
  const int index = std::clamp(magnification, 1, static_cast<int>(kScales.size())) - 1;
  return kScales[static_cast<size_t>(index)];
}

double TextWidth(const Font& font, double scale, const char* text) {
  int units = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (const Glyph* glyph = GlyphOf(font, *c)) units += glyph->right - glyph->left;
  }
  return units * scale;
}

namespace {

// The strokes of the text as lines, in the order they are drawn. Positions
// are worked out in font units along the text (u) and across it (v,
// downwards for horizontal text), then scaled and rounded once per point, so
// that a text looks the same wherever it is drawn. The strokes are laid out
// in one go, before any line is drawn: the points do not wait for the lines,
// whose branches the processor cannot foresee.
const std::vector<Line>& Strokes(const Font& font, const TextLayout& layout, int x, int y, const char* text) {
  const double s = layout.scale;
  const double width = TextWidth(font, s, text);
  const double start = layout.horizontal == 1 ? -width / 2 : layout.horizontal == 2 ? -width : 0.0;
  const double across = layout.vertical == 1   ? (font.capTop + font.baseline) / 2.0
                        : layout.vertical == 2 ? font.capTop
                                               : font.baseline;
  auto place = [&](double u, double v, int& px, int& py) {
    const int along = Round(start + u * s);
    const int side = Round((v - across) * s);
    if (layout.direction == 1) {
      px = x + side;
      py = y - along;
    } else {
      px = x + along;
      py = y + side;
    }
  };

  static std::vector<Line> strokes;
  strokes.clear();
  int pen = 0;  // font units from the start of the text
  for (const char* c = text; *c != '\0'; ++c) {
    const Glyph* glyph = GlyphOf(font, *c);
    if (glyph == nullptr) continue;
    int lastX = 0;
    int lastY = 0;
    for (int i = 0; i < glyph->count; ++i) {
      const FontPoint& point = font.points[static_cast<size_t>(glyph->first + i)];
      int px = 0;
      int py = 0;
      place(pen + point.x - glyph->left, point.y, px, py);
      if (i > 0 && !point.penUp) strokes.push_back({lastX, lastY, px, py});
      lastX = px;
      lastY = py;
    }
    pen += glyph->right - glyph->left;
  }
  return strokes;
}

void DrawStrokes(const Target& target, const std::vector<Line>& strokes, uint8_t colour) {
  for (const Line& stroke : strokes) DrawLine(target, stroke.x1, stroke.y1, stroke.x2, stroke.y2, colour);
}

}  // namespace

void DrawText(const Target& target, const Font& font, const TextLayout& layout, int x, int y, const char* text,
              uint8_t colour) {
  DrawStrokes(target, Strokes(font, layout, x, y, text), colour);
}

void DrawText(const Target& target, FontWithMemo& font, const TextLayout& layout, int x, int y, const char* text,
              uint8_t colour) {
  FontWithMemo::Memo& memo = font.memo_;
  // This very text, drawn the same way through the same origin and clip.
  const bool again = memo.drawn && memo.x == x && memo.y == y && memo.layout == layout &&
                     memo.originX == target.originX && memo.originY == target.originY && memo.clip == target.clip &&
                     memo.text == text;
  if (again && memo.kept) {
    WritePixels(*target.page, memo.pixels, colour);
    return;
  }
  const std::vector<Line>& strokes = Strokes(font.font_, layout, x, y, text);
  if (again) {
    DrawLinesKeepingPixels(target, strokes, colour, memo.pixels);
    memo.kept = true;
    return;
  }
  DrawStrokes(target, strokes, colour);
  memo = {text, layout, x, y, target.originX, target.originY, target.clip, true, false, std::move(memo.pixels)};
}

}  // namespace platform
