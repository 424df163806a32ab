#pragma once
// Stroked text: each glyph's strokes drawn with DrawLine, scaled by the
// magnification and placed by the justification.

#include <string>

#include "platform/raster/draw.h"
#include "platform/raster/font.h"
#include "platform/raster/page.h"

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

  bool operator==(const TextLayout&) const = default;
};

// The last text drawn in one font, kept by the owner of the font: a program
// that draws a label again where it was (as a panel redrawn every frame
// does) gets the label's pixels written from here, instead of laying the
// text out and stroking it anew, which takes longer than the rest of such a
// frame. The owner empties it whenever its font changes.
struct TextMemo {
  // What was drawn: the text, where, and through which origin and clip.
  std::string text;
  TextLayout layout = {};
  int x = 0;
  int y = 0;
  int originX = 0;
  int originY = 0;
  Rect clip = {};
  bool drawn = false;  // the fields above hold a text drawn
  bool kept = false;   // `pixels` holds the pixels it covers
  PagePixels pixels;
};

// Width of the text along its direction, in pixels.
double TextWidth(const Font& font, double scale, const char* text);

// With a memo, a text drawn twice in a row the same way is kept there, and
// written from there from the third time on; a text drawn once costs no more
// than without.
void DrawText(const Target& target, const Font& font, const TextLayout& layout, int x, int y,
              const char* text, uint8_t colour, TextMemo* memo = nullptr);

}  // namespace platform
