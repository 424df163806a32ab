// Stroked text placement: centring on the given point, the sizes per
// magnification, and the program's own texts in the places they must fit.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/session/font_files.h"
#include "platform/raster/font.h"
#include "platform/gfx/gfx.h"
#include "platform/raster/page.h"
#include "platform/raster/text.h"
#include "tests/support/headless.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 350;

// The pixels a text drew on a cleared screen, in screen coordinates.
struct Ink {
  std::vector<unsigned> pixels;  // row by row
  int left = kWidth;
  int top = kHeight;
  int right = -1;
  int bottom = -1;
  std::set<int> rows;

  bool Empty() const { return right < 0; }
  int Height() const { return bottom - top + 1; }
};

Ink ReadInk() {
  setviewport(0, 0, kWidth - 1, kHeight - 1, 1);
  Ink ink;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned pixel = getpixel(x, y);
      ink.pixels.push_back(pixel);
      if (pixel == 0) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
      ink.rows.insert(y);
    }
  }
  return ink;
}

struct Placed {
  int font;
  int magnification;
  int x, y;  // viewport coordinates
  const char* text;
};

std::string Describe(const Placed& p) {
  return "\"" + std::string(p.text) + "\" in font " + std::to_string(p.font) + " at " +
         std::to_string(p.magnification) + ", (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Draws the texts centred both ways, through the viewport, on a cleared
// screen, and reads back what they drew.
Ink Draw(const std::vector<Placed>& texts, int left = 0, int top = 0, int right = kWidth - 1,
         int bottom = kHeight - 1, int clip = 1) {
  setviewport(0, 0, kWidth - 1, kHeight - 1, 1);
  cleardevice();
  setviewport(left, top, right, bottom, clip);
  setcolor(15);
  settextjustify(1, 1);
  for (const Placed& p : texts) {
    settextstyle(p.font, 0, p.magnification);
    outtextxy(p.x, p.y, p.text);
  }
  return ReadInk();
}

using Text = HeadlessTest;

// Texts of glyphs that are symmetric in both fonts, so that their ink is
// centred where the text is.
TEST_F(Text, CentredBothWaysOnThePoint) {
  for (int font : {1, 3}) {
    for (int magnification : {1, 2, 3, 4, 6, 10}) {
      for (const char* text : {"H", "HIH", "HHHH"}) {
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{320, 175}, {321, 174}, {200, 101}}) {
          const Placed p = {font, magnification, x, y, text};
          SCOPED_TRACE(Describe(p));
          const Ink ink = Draw({p});
          ASSERT_FALSE(ink.Empty());
          // Centre within a pixel: rounding may put either edge one off.
          EXPECT_LE(std::abs(ink.left + ink.right - 2 * x), 2) << ink.left << " to " << ink.right;
          EXPECT_LE(std::abs(ink.top + ink.bottom - 2 * y), 2) << ink.top << " to " << ink.bottom;
        }
      }
    }
  }
}

// A text drawn one pixel away is the same picture moved by that pixel: the
// shadows of the title are the title again, not a text of another shape.
TEST_F(Text, MovingThePointMovesThePictureOnly) {
  const std::vector<Placed> texts = {
      {1, 3, 69, 14, "Zuvi's"}, {3, 3, 70, 50, "Robotic"}, {3, 1, 70, 250, "- Vostrels -"},
      {3, 1, 320, 46, "Clamp Status"}, {1, 1, 300, 200, "Zuvi's"},
  };
  for (const Placed& p : texts) {
    SCOPED_TRACE(Describe(p));
    const Ink base = Draw({p});
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {-1, 0}, {0, -1}, {3, 7}}) {
      SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
      const Ink moved = Draw({{p.font, p.magnification, p.x + dx, p.y + dy, p.text}});
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int fromX = x - dx;
          const int fromY = y - dy;
          const bool onScreen = fromX >= 0 && fromX < kWidth && fromY >= 0 && fromY < kHeight;
          const unsigned was = onScreen ? base.pixels[static_cast<size_t>(fromY * kWidth + fromX)] : 0;
          ASSERT_EQ(moved.pixels[static_cast<size_t>(y * kWidth + x)], was) << x << ", " << y;
        }
      }
    }
  }
}

// A larger magnification draws larger glyphs; values outside 1 to 10 draw
// as the nearer end.
TEST_F(Text, GrowsWithTheMagnification) {
  for (int font : {1, 3}) {
    SCOPED_TRACE("font " + std::to_string(font));
    int lastHeight = 0;
    int lastWidth = 0;
    for (int magnification = 1; magnification <= 10; ++magnification) {
      SCOPED_TRACE("magnification " + std::to_string(magnification));
      const Ink ink = Draw({{font, magnification, 320, 175, "HIH"}});
      EXPECT_GT(ink.Height(), lastHeight);
      EXPECT_GT(ink.right - ink.left, lastWidth);
      lastHeight = ink.Height();
      lastWidth = ink.right - ink.left;
    }
    EXPECT_EQ(Draw({{font, 0, 320, 175, "HIH"}}).pixels, Draw({{font, 1, 320, 175, "HIH"}}).pixels);
    EXPECT_EQ(Draw({{font, -4, 320, 175, "HIH"}}).pixels, Draw({{font, 1, 320, 175, "HIH"}}).pixels);
    EXPECT_EQ(Draw({{font, 11, 320, 175, "HIH"}}).pixels, Draw({{font, 10, 320, 175, "HIH"}}).pixels);
  }
}

// Text is drawn with line and clipped like it: through a viewport with
// clipping, exactly the pixels of the unclipped text that lie inside.
TEST_F(Text, ClippedLikeAnyLine) {
  const int left = 100, top = 84, right = 160, bottom = 92;
  const Placed p = {3, 3, 30, 4, "Simulator"};
  const Ink unclipped = Draw({p}, left, top, right, bottom, 0);
  const Ink clipped = Draw({p}, left, top, right, bottom, 1);
  ASSERT_LT(unclipped.left, left);
  ASSERT_GT(unclipped.right, right);
  ASSERT_LT(unclipped.top, top);
  ASSERT_GT(unclipped.bottom, bottom);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      const size_t at = static_cast<size_t>(y * kWidth + x);
      ASSERT_EQ(clipped.pixels[at], inside ? unclipped.pixels[at] : 0u) << x << ", " << y;
    }
  }
}

// The title texts at magnification 3, shadows included, lie inside the white
// fill of the title panel, columns 3 to 137 and rows 3 to 274.
const std::vector<Placed> kTitle = {
    {1, 3, 71, 16, "Zuvi's"},    {1, 3, 69, 14, "Zuvi's"},    {3, 3, 71, 51, "Robotic"},
    {3, 3, 71, 71, "Arm"},       {3, 3, 71, 91, "Simulator"}, {3, 3, 70, 50, "Robotic"},
    {3, 3, 70, 70, "Arm"},       {3, 3, 70, 90, "Simulator"},
};

TEST_F(Text, TitleLinesFitTheTitlePanel) {
  for (const Placed& p : kTitle) {
    SCOPED_TRACE(Describe(p));
    const Ink ink = Draw({p});
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 3);
    EXPECT_LE(ink.right, 137);
    EXPECT_GE(ink.top, 3);
    EXPECT_LE(ink.bottom, 274);
  }
}

// Each title line with its shadow holds rows of its own: no row has pixels
// of two lines.
TEST_F(Text, TitleLinesDoNotRunIntoEachOther) {
  const std::vector<std::vector<Placed>> lines = {
      {kTitle[0], kTitle[1]}, {kTitle[2], kTitle[5]}, {kTitle[3], kTitle[6]}, {kTitle[4], kTitle[7]}};
  std::vector<std::set<int>> rows;
  for (const std::vector<Placed>& line : lines) rows.push_back(Draw(line).rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      SCOPED_TRACE(std::string(lines[i][0].text) + " and " + lines[j][0].text);
      std::vector<int> shared;
      std::set_intersection(rows[i].begin(), rows[i].end(), rows[j].begin(), rows[j].end(),
                            std::back_inserter(shared));
      EXPECT_TRUE(shared.empty()) << "first shared row " << shared.front();
    }
  }
}

// The label at magnification 1, centred on (320, 46) in the control area,
// lies strictly inside the outline of its button (40, 40)-(590, 60), and is
// tall enough to read.
TEST_F(Text, ClampStatusFitsItsButtonAndReads) {
  const int left = 4, top = 279;
  const Ink ink = Draw({{3, 1, 320, 46, "Clamp Status"}}, left, top, 636, 346, 1);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left - left, 41);
  EXPECT_LE(ink.right - left, 589);
  EXPECT_GE(ink.top - top, 41);
  EXPECT_LE(ink.bottom - top, 59);
  const Ink capital = Draw({{3, 1, 320, 46, "C"}}, left, top, 636, 346, 1);
  EXPECT_GE(capital.Height(), 7);
}

// A font that keeps its last text writes, every time, what a plain font
// writes: the same text drawn again (and again, from the pixels kept), in
// another colour, and after any of the things it was kept for has changed,
// over a page that already holds a picture.
TEST(FontWithMemo, DrawsWhatAPlainFontDraws) {
  platform::Font font;
  std::string error;
  ASSERT_TRUE(platform::LoadFont(std::string(platform::kSystemFontFolder) + "/futural.jhf", font, error)) << error;
  platform::FontWithMemo keeping(font);
  platform::Page page{};
  platform::Page otherPage{};
  const platform::Rect controlArea = {4, 279, 636, 346};
  struct Drawing {
    const char* name;
    platform::Target target;
    platform::TextLayout layout;
    int x, y;
    const char* text;
    uint8_t colour;
  };
  const platform::Target panel = {&page, 4, 279, controlArea};
  const platform::TextLayout label = {platform::TextScale(1), 0, 1, 1};
  const Drawing kept = {"the label", panel, label, 320, 46, "Clamp Status", 8};
  // Each change made to the label kept: it is drawn three times the same
  // way (in two colours), then three times with one thing changed.
  std::vector<Drawing> drawings;
  const auto after = [&](Drawing changed, const char* name) {
    Drawing white = kept;
    white.colour = 15;
    changed.name = name;
    drawings.insert(drawings.end(), {kept, kept, white, changed, changed, changed});
  };
  Drawing d = kept;
  d.x = 321;
  after(d, "moved");
  d = kept;
  d.text = "Clamp Statue";
  after(d, "another text");
  d = kept;
  d.layout.scale = platform::TextScale(2);
  after(d, "larger");
  d = kept;
  d.layout.direction = 1;
  after(d, "upwards");
  d = kept;
  d.target.clip = {100, 279, 330, 326};
  after(d, "clipped");
  d = kept;
  d.target.originX = 5;
  after(d, "through another origin");
  d = kept;
  d.target.originY = 280;
  after(d, "through an origin lower down");
  d = kept;
  d.layout.horizontal = 0;
  after(d, "started at the point");
  d = kept;
  d.layout.vertical = 2;
  after(d, "hung from the point");
  d = kept;
  d.target.page = &otherPage;
  after(d, "on the other page");

  for (size_t i = 0; i < drawings.size(); ++i) {
    const Drawing& drawing = drawings[i];
    SCOPED_TRACE(std::string(drawing.name) + ", drawing " + std::to_string(i));
    // A picture underneath that the text must leave alone.
    platform::Page& onto = *drawing.target.page;
    for (size_t at = 0; at < onto.size(); ++at) onto[at] = static_cast<uint8_t>(at * 7 / 5 % 16);
    const platform::Page background = onto;
    platform::Page expected = onto;
    platform::Target plain = drawing.target;
    plain.page = &expected;
    platform::DrawText(plain, font, drawing.layout, drawing.x, drawing.y, drawing.text, drawing.colour);
    platform::DrawText(drawing.target, keeping, drawing.layout, drawing.x, drawing.y, drawing.text, drawing.colour);
    ASSERT_FALSE(expected == background) << "the case draws nothing";
    EXPECT_TRUE(onto == expected);
    // The third drawing of the same is written from what was kept.
    if (i % 6 == 2) {
      EXPECT_TRUE(keeping.KeepsLastText());
    }
  }
}

// The pixels kept of a text are the font's own: the same text in a font given
// anew is stroked in that font, never written from the old one's pixels.
TEST(FontWithMemo, AFontGivenAnewKeepsNothingOfTheOld) {
  platform::Font sans;
  platform::Font triplex;
  std::string error;
  ASSERT_TRUE(platform::LoadFont(std::string(platform::kSystemFontFolder) + "/futural.jhf", sans, error)) << error;
  ASSERT_TRUE(platform::LoadFont(std::string(platform::kSystemFontFolder) + "/rowmant.jhf", triplex, error)) << error;
  platform::Page page{};
  platform::Page expected{};
  const platform::Target target = {&page, 4, 279, {4, 279, 636, 346}};
  const platform::TextLayout label = {platform::TextScale(1), 0, 1, 1};
  platform::FontWithMemo font(sans);
  for (int i = 0; i < 3; ++i) platform::DrawText(target, font, label, 320, 46, "Clamp Status", 8);
  ASSERT_TRUE(font.KeepsLastText());
  font = platform::FontWithMemo(triplex);
  page.fill(0);
  platform::DrawText(target, font, label, 320, 46, "Clamp Status", 8);
  platform::DrawText({&expected, 4, 279, {4, 279, 636, 346}}, triplex, label, 320, 46, "Clamp Status", 8);
  EXPECT_TRUE(page == expected);
}

}  // namespace
