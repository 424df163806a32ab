#pragma once
// The drawing calls of the 640 x 350, 16-colour, two-page graphics mode.
//
// Coordinates are relative to the current viewport; nothing outside the
// viewport (with clipping on) or outside the screen is ever drawn. The state
// set here (colour, fill style, viewport, text settings, active page) lasts
// between calls, as programs written against these calls expect.

#include <cstdint>
#include <string>

// Enters the graphics mode. Reads the ARMSIM_* settings once; a bad setting
// or a screen that cannot be opened ends the process with a one-line message.
// `path` names the folder in which the stroked fonts are looked for first.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* path);
// Leaves the graphics mode: writes the screenshot if one was asked for and
// closes the screen.
void closegraph();

void cleardevice();
void setactivepage(int page);
void setvisualpage(int page);
void setbkcolor(int color);
void setcolor(int color);
int getcolor();

// NOTE: right and bottom are included. An empty or off-screen rectangle is
// refused and the viewport stays as it was.
void setviewport(int left, int top, int right, int bottom, int clip);

void setfillstyle(int pattern, int color);
void line(int x1, int y1, int x2, int y2);
void bar(int left, int top, int right, int bottom);
// `points` holds `count` (x, y) pairs; the last point joins the first.
void fillpoly(int count, const int16_t* points);

void settextstyle(int font, int direction, int charsize);
void settextjustify(int horizontal, int vertical);
void outtextxy(int x, int y, const char* text);

// The colour index at (x, y) of the active page, relative to the viewport;
// 0 outside the screen.
unsigned getpixel(int x, int y);

namespace platform {

// Beyond the original library, for the program's side: the words to show
// around the picture where the screen has room (the window's title, a line
// under the terminal's picture, the page's key bar), and `chosenKey`, the
// code of the key whose choice is in force (0 for none), which a screen
// with a control for each key marks as chosen (the page's touch controls).
// Kept until changed, across sessions.
void SetCaption(const std::string& text, uint8_t chosenKey);
const std::string& Caption();
uint8_t ChosenKey();

// Likewise: what the picture shows, in words, one fact a line, for the
// screens that can say them to whoever cannot see it (the page's text
// alternative and what it reads out). Kept until changed, across sessions.
void SetDescription(const std::string& text);
const std::string& Description();

// For the program's side: told just before each page is shown, so that its
// words can follow what the page shows.
using ShowObserver = void (*)();
void SetShowObserver(ShowObserver observer);

}  // namespace platform
