#pragma once
// Stroked text: each glyph's strokes drawn with DrawLine, scaled by the
// magnification and placed by the justification.

#include "platform/font.h"
#include "platform/page.h"

namespace platform {

// Font units to pixels for magnification 1 to 10 (others are taken to the
// nearer end). Chosen so that at 3 a nine-letter title line fits a panel 135
// pixels wide, with lines 20 pixels apart clear of each other, and that at 1
// a label reads inside a 21-pixel button.
double TextScale(int magnification);

struct TextLayout {
  double scale;
  int direction;   // 0 left to right, 1 bottom to top
  int horizontal;  // 0 start at the point, 1 centred on it, 2 end at it
  int vertical;    // 0 baseline on the point, 1 centred on it, 2 top on it
};

// Width of the text along its direction, in pixels.
double TextWidth(const Font& font, double scale, const char* text);

void DrawText(const Target& target, const Font& font, const TextLayout& layout, int x, int y,
              const char* text, uint8_t colour);

}  // namespace platform
