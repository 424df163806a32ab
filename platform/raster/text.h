#pragma once
// Stroked text: each glyph's strokes drawn with DrawLine, scaled by the
// magnification and placed by the justification.

#include <string>
#include <utility>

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

// A font that keeps the last text drawn in it: a program that draws a label
// again where it was (as a panel redrawn every frame does) gets the label's
// pixels written from what was kept, instead of laying the text out and
// stroking it anew, which takes longer than the rest of such a frame. What is
// kept belongs to the font and goes with it: a font is only ever given whole,
// so no text is ever written from the pixels of another font's.
class FontWithMemo {
 public:
  FontWithMemo() = default;
  explicit FontWithMemo(Font font) : font_(std::move(font)) {}

  const Font& font() const { return font_; }
  // Whether the last text's pixels are kept (it was drawn twice in a row the
  // same way), to be written from there the next time.
  bool KeepsLastText() const { return memo_.kept; }

 private:
  // What was drawn last: the text, where, and through which origin and clip.
  struct Memo {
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

  friend void DrawText(const Target& target, FontWithMemo& font, const TextLayout& layout, int x, int y,
                       const char* text, uint8_t colour);

  Font font_;
  Memo memo_;
};

// Width of the text along its direction, in pixels.
double TextWidth(const Font& font, double scale, const char* text);

void DrawText(const Target& target, const Font& font, const TextLayout& layout, int x, int y,
              const char* text, uint8_t colour);
// The same, in a font that keeps its last text: one drawn twice in a row the
// same way is kept, and written from there from the third time on; a text
// drawn once costs no more than in a plain font.
void DrawText(const Target& target, FontWithMemo& font, const TextLayout& layout, int x, int y,
              const char* text, uint8_t colour);

}  // namespace platform
