#include "display/display.h"

#include "platform/gfx/gfx.h"

namespace {

// A text and its shadow or edges: drawn in the order given, each copy in its
// colour at its own centre.
constexpr int16_t kSameColour = -1;

struct TextCopy {
  int16_t colour;  // kSameColour: no new setcolor
  int16_t x, y;
  const char* text;
};

void DrawCopies(const TextCopy* copies, int count) {
  for (int i = 0; i < count; ++i) {
    if (copies[i].colour != kSameColour) setcolor(copies[i].colour);
    outtextxy(copies[i].x, copies[i].y, copies[i].text);
  }
}

}  // namespace

void DrawInterface() {
  int16_t i = 0;

  // Title panel.
  ButtonBox(1, 1, 140, 275, 0);
  setfillstyle(1, 15);
  bar(3, 3, 137, 274);

  // Title texts, centred on their points: the first line with a shadow two
  // pixels down and right, the next three with one a pixel away, 20 pixels
  // apart, the last white between a dark and a light grey copy.
  settextstyle(1, 0, 3);
  settextjustify(1, 1);
  constexpr TextCopy kName[] = {{8, 71, 16, "Zuvi's"}, {7, 69, 14, "Zuvi's"}};
  DrawCopies(kName, 2);
  settextstyle(3, 0, 3);
  constexpr TextCopy kTitle[] = {
      {8, 71, 51, "Robotic"}, {kSameColour, 71, 71, "Arm"}, {kSameColour, 71, 91, "Simulator"},
      {7, 70, 50, "Robotic"}, {kSameColour, 70, 70, "Arm"}, {kSameColour, 70, 90, "Simulator"},
  };
  DrawCopies(kTitle, 6);
  settextstyle(3, 0, 1);
  constexpr TextCopy kAuthor[] = {
      {8, 70, 250, "- Vostrels -"}, {7, 72, 252, "- Vostrels -"}, {15, 71, 251, "- Vostrels -"}};
  DrawCopies(kAuthor, 3);

  // Title bar: yellow, striped white and background grey but for a one-pixel
  // rim.
  ButtonBox(143, 2, 638, 19, 0);
  setfillstyle(1, 14);
  bar(145, 4, 636, 17);
  for (i = 0; i <= 10; i += 2) {
    setcolor(15);
    line(146, i + 5, 635, i + 5);
    setcolor(0);
    line(146, i + 6, 635, i + 6);
  }
  ButtonBox(600, 4, 620, 16, 1);
  setfillstyle(1, 15);
  bar(602, 6, 619, 15);

  // Control area, then the work area's frame; the frames draw their insides.
  ButtonBox(2, 277, 638, 348, 0);
  setfillstyle(1, 9);
  bar(4, 279, 636, 346);
  ButtonBox(143, 21, 638, 275, 0);
}
