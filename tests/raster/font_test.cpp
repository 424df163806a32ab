// The stroked fonts: the parser of the Hershey text format, on Debian's files
// and on damaged ones, and where the graphics mode finds its fonts and what
// it does when one is damaged.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/session/font_files.h"
#include "platform/raster/font.h"
#include "platform/gfx/gfx.h"
#include "tests/support/headless.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

const std::string kDebianFolder = std::string(platform::kSystemFontFolder) + "/";

const Glyph& GlyphOf(const Font& font, char c) { return font.glyphs[static_cast<size_t>(c - kFirstGlyph)]; }

// A glyph line: number, count of pairs, then `body` (the edges, then the
// strokes).
std::string GlyphLine(int number, const std::string& body) {
  char head[48];
  std::snprintf(head, sizeof head, "%5d%3zu", number, body.size() / 2);
  return head + body;
}

// A small font in which every glyph but 'A' and 'H' is a plus sign.
std::vector<std::string> FontLines(int glyphs = kGlyphCount) {
  std::vector<std::string> lines;
  for (int i = 0; i < glyphs; ++i) {
    const char c = static_cast<char>(kFirstGlyph + i);
    const std::string body = c == 'A' ? "KYRFK[ RRFY[ RNTWT" : c == 'H' ? "KYLHLZ RXHXZ" : "LTRLRX RLRXR";
    lines.push_back(GlyphLine(1000 + i, body));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST(FontParser, ReadsDebiansFonts) {
  for (const char* name : {"rowmant.jhf", "futural.jhf"}) {
    SCOPED_TRACE(name);
    Font font;
    std::string error;
    ASSERT_TRUE(LoadFont(kDebianFolder + name, font, error)) << error;
    // A capital stands from 12 units above to 9 below the middle line.
    EXPECT_EQ(font.capTop, -12);
    EXPECT_EQ(font.baseline, 9);
    EXPECT_EQ(GlyphOf(font, ' ').count, 0);
    EXPECT_GT(GlyphOf(font, ' ').right - GlyphOf(font, ' ').left, 0);
    for (char c = '!'; c <= '~'; ++c) EXPECT_GT(GlyphOf(font, c).count, 0) << c;
  }
  // The second line of the triplex file:
  //  3214 34MXRFQGQIRQ RRFRTST RRFSFST RSFTGTISQ RRXQYQZR[S[TZTYSXRX RRYRZSZSYRY
  // 33 pairs after the edges, 5 of them pen lifts.
  Font font;
  std::string error;
  ASSERT_TRUE(LoadFont(kDebianFolder + "rowmant.jhf", font, error)) << error;
  const Glyph& exclamation = GlyphOf(font, '!');
  EXPECT_EQ(exclamation.left, -5);
  EXPECT_EQ(exclamation.right, 6);
  ASSERT_EQ(exclamation.count, 28);
  const FontPoint& first = font.points[exclamation.first];
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.y, -12);
  const FontPoint& lifted = font.points[exclamation.first + 4];  // "RRFRTST" starts with RF
  EXPECT_TRUE(lifted.penUp);
  EXPECT_EQ(lifted.x, 0);
  EXPECT_EQ(lifted.y, -12);
}

TEST(FontParser, TakesGlyphsByLineWithTheirStrokesAndPenLifts) {
  const std::vector<std::string> lines = FontLines();
  // Line endings as a file may have them: LF, CRLF, no newline at the end;
  // and the last glyph (127) may be missing.
  std::vector<std::string> without127 = lines;
  without127.pop_back();
  std::string noFinalNewline = Joined(lines);
  noFinalNewline.pop_back();
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"LF", Joined(lines)},
      {"CRLF", Joined(lines, "\r\n")},
      {"no final newline", noFinalNewline},
      {"without 127", Joined(without127)},
  };
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    Font font;
    std::string error;
    ASSERT_TRUE(ParseFont(text, font, error)) << error;
    // "KYRFK[ RRFY[ RNTWT": edges K and Y, three strokes.
    const Glyph& a = GlyphOf(font, 'A');
    EXPECT_EQ(a.left, -7);
    EXPECT_EQ(a.right, 7);
    ASSERT_EQ(a.count, 6);
    const std::vector<FontPoint> expected = {{0, -12, false}, {-7, 9, false}, {0, -12, true},
                                             {7, 9, false},   {-4, 2, true},  {5, 2, false}};
    for (int i = 0; i < 6; ++i) {
      const FontPoint& p = font.points[static_cast<size_t>(a.first + i)];
      EXPECT_EQ(p.x, expected[static_cast<size_t>(i)].x) << i;
      EXPECT_EQ(p.y, expected[static_cast<size_t>(i)].y) << i;
      EXPECT_EQ(p.penUp, expected[static_cast<size_t>(i)].penUp) << i;
    }
    // The height that centring uses comes from the capital H.
    EXPECT_EQ(font.capTop, -10);
    EXPECT_EQ(font.baseline, 8);
    EXPECT_EQ(GlyphOf(font, '~').count, 4);
  }
}

// A text of exactly `size` bytes that is otherwise a sound font: the plus
// signs get longer until it is.
std::string FontOfSize(size_t size) {
  std::vector<std::string> lines = FontLines();
  size_t total = Joined(lines).size();
  for (std::string& line : lines) {
    if (line.substr(8) == "LTRLRX RLRXR") {
      std::string body = "LTRLRX RLRXR";
      while (total + 2 <= size && body.size() < 2 * 999) {
        body += "RR";
        total += 2;
      }
      line = GlyphLine(1, body);
    }
  }
  std::string text = Joined(lines);
  // An odd size: one CR that the parser drops with the LF after it.
  if (text.size() + 1 == size) text.insert(text.size() - 1, "\r");
  return text;
}

TEST(FontParser, RefusesDamagedText) {
  const std::vector<std::string> lines = FontLines();
  const std::string sound = Joined(lines);
  auto with = [&](int line, const std::string& replacement) {
    std::vector<std::string> changed = lines;
    changed[static_cast<size_t>(line)] = replacement;
    return Joined(changed);
  };
  auto withByte = [&](int line, size_t column, char byte) {
    std::string changed = lines[static_cast<size_t>(line)];
    changed[column] = byte;
    return with(line, changed);
  };
  std::vector<std::string> extra = lines;
  extra.push_back(GlyphLine(2000, "LTRLRX"));
  std::vector<std::string> blankInside = lines;
  blankInside[40] = "";

  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"a newline only", "\n"},
      {"cut in the middle of a line", sound.substr(0, sound.find('\n', 200) - 3)},
      {"cut inside the first line", sound.substr(0, 6)},
      {"94 glyphs", Joined(FontLines(94))},
      {"97 lines", Joined(extra)},
      {"200 lines", Joined(FontLines(200))},
      {"a blank line inside", Joined(blankInside)},
      {"a count that is not a number", with(10, " 1010  xLTRLRX")},
      {"a blank count", with(10, " 1010   LTRLRX")},
      {"a negative count", with(10, " 1010 -2LTRLRX")},
      {"a count of zero", with(10, " 1010  0")},
      {"a count above the pairs there", with(10, " 1010  4LTRLRX")},
      {"a count below the pairs there", with(10, " 1010  2LTRLRXRRRR")},
      {"half a pair", with(10, " 1010  3LTRLRXR")},
      {"shorter than the edges", with(10, " 1010  1L")},
      {"the number only", with(10, " 1010")},
      {"a letter in the glyph number", withByte(10, 2, 'x')},
      {"a control byte in the glyph number", withByte(10, 0, '\x01')},
      {"a NUL in the strokes", withByte(10, 11, '\0')},
      {"a tab in the strokes", withByte(10, 11, '\t')},
      {"DEL in the strokes", withByte(10, 12, '\x7f')},
      {"a byte above 127 in the edges", withByte(10, 8, '\xe9')},
      {"a CR inside a line", withByte(10, 13, '\r')},
      {"over the size limit", FontOfSize(kMaxFontFileBytes + 1)},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // A failed parse leaves the font it was given as it was.
    Font font;
    std::string error;
    ASSERT_TRUE(ParseFont(sound, font, error));
    EXPECT_FALSE(ParseFont(text, font, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(GlyphOf(font, 'A').count, 6);
    EXPECT_EQ(font.capTop, -10);
  }
}

TEST(FontParser, TheSizeLimitIsInclusive) {
  const std::string atLimit = FontOfSize(kMaxFontFileBytes);
  const std::string over = FontOfSize(kMaxFontFileBytes + 1);
  ASSERT_EQ(atLimit.size(), kMaxFontFileBytes);
  ASSERT_EQ(over.size(), kMaxFontFileBytes + 1);
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/at.jhf", atLimit);
  WriteFile(folder + "/over.jhf", over);
  Font font;
  std::string error;
  EXPECT_TRUE(ParseFont(atLimit, font, error)) << error;
  EXPECT_TRUE(LoadFont(folder + "/at.jhf", font, error)) << error;
  EXPECT_FALSE(LoadFont(folder + "/over.jhf", font, error));
  EXPECT_NE(error.find("bytes"), std::string::npos) << error;
  fs::remove_all(folder);
}

// Cut anywhere, Debian's file is taken only where whole lines remain and at
// most the last glyph is missing.
TEST(FontParser, EveryCutOfARealFileIsRefusedButAtTheLastTwoLineEnds) {
  const std::string text = ReadFile(kDebianFolder + "futural.jhf");
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 96);
  const size_t end96 = text.size() - 1;
  const size_t end95 = text.rfind('\n', end96 - 1);
  for (size_t n = 0; n <= text.size(); ++n) {
    const bool whole = n == end95 || n == end95 + 1 || n == end96 || n == end96 + 1;
    Font font;
    std::string error;
    ASSERT_EQ(ParseFont(std::string_view(text).substr(0, n), font, error), whole) << "cut at " << n;
  }
}

// Whatever a damaged byte does, what the parser accepts is a font whose
// glyphs lie within its points.
TEST(FontParser, AnyDamagedByteLeavesGlyphsInsideTheirPoints) {
  const std::string text = ReadFile(kDebianFolder + "futural.jhf");
  for (size_t at = 0; at < text.size(); ++at) {
    for (char byte : {'\0', '\n', '\x7f', '\xff', '9', ' ', 'R'}) {
      std::string damaged = text;
      damaged[at] = byte;
      Font font;
      std::string error;
      if (!ParseFont(damaged, font, error)) continue;
      for (const Glyph& glyph : font.glyphs) {
        ASSERT_LE(static_cast<size_t>(glyph.first + glyph.count), font.points.size())
            << "byte " << int(byte) << " at " << at;
      }
    }
  }
}

TEST(FontParser, RefusesWhatCannotBeRead) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/empty.jhf", "");
  // A named pipe nobody writes to would block a plain open for ever.
  ASSERT_EQ(mkfifo((folder + "/pipe.jhf").c_str(), 0600), 0);
  Font font;
  for (const std::string& path :
       {folder + "/missing.jhf", folder, folder + "/empty.jhf", folder + "/pipe.jhf"}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(LoadFont(path, font, error));
    EXPECT_FALSE(error.empty());
  }
  fs::remove_all(folder);
}

// ------------------------------------------------ finding the fonts

// What `body` writes on standard error.
std::string StandardErrorOf(const std::function<void()>& body) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* capture = std::tmpfile();
  dup2(fileno(capture), STDERR_FILENO);
  body();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The pixels that a word in `font` draws at magnification 3 on a cleared
// screen.
std::vector<unsigned> Word(int font) {
  setviewport(0, 0, 639, 349, 1);
  cleardevice();
  setcolor(15);
  settextstyle(font, 0, 3);
  settextjustify(1, 1);
  outtextxy(320, 175, "Robotic");
  std::vector<unsigned> pixels;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) pixels.push_back(getpixel(x, y));
  }
  return pixels;
}

bool Blank(const std::vector<unsigned>& pixels) {
  return std::all_of(pixels.begin(), pixels.end(), [](unsigned p) { return p == 0; });
}

class FontLookup : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    fs::remove_all(folder_);
  }
  // Enters the graphics mode again, with the fonts looked for first in the
  // test's folder.
  void Restart() {
    closegraph();
    EnterHeadless(folder_.c_str());
  }
  std::string folder_;
};

TEST_F(FontLookup, PrefersTheFontInThePathFolder) {
  const std::vector<unsigned> triplex = Word(1);
  const std::vector<unsigned> sans = Word(3);
  ASSERT_FALSE(Blank(triplex));
  ASSERT_NE(triplex, sans);
  // The sans-serif file under the triplex name in the folder: font 1 now
  // draws sans-serif.
  fs::copy_file(kDebianFolder + "futural.jhf", folder_ + "/rowmant.jhf");
  Restart();
  EXPECT_EQ(Word(1), sans);
  EXPECT_EQ(Word(3), sans);
}

TEST_F(FontLookup, PassesOverWhatIsNoPlainFileAsOverAMissingOne) {
  const std::vector<unsigned> triplex = Word(1);
  ASSERT_FALSE(Blank(triplex));
  // A named pipe nobody writes to: reading it would wait for ever.
  const std::vector<std::pair<const char*, void (*)(const std::string&)>> makers = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const auto& [name, make] : makers) {
    SCOPED_TRACE(name);
    fs::remove_all(folder_ + "/rowmant.jhf");
    make(folder_ + "/rowmant.jhf");
    EXPECT_EQ(FindFontFile(folder_, "rowmant.jhf"), kDebianFolder + "rowmant.jhf");
    Restart();
    std::vector<unsigned> drawn;
    EXPECT_EQ(StandardErrorOf([&] { drawn = Word(1); }), "");
    EXPECT_EQ(drawn, triplex);
  }
}

TEST_F(FontLookup, ADamagedFontIsReportedOnceAndDrawsNothing) {
  struct Case {
    const char* name;
    std::vector<const char*> damaged;
  };
  const std::vector<Case> cases = {
      {"triplex", {"rowmant.jhf"}},
      {"sans-serif", {"futural.jhf"}},
      {"both", {"rowmant.jhf", "futural.jhf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"rowmant.jhf", "futural.jhf"}) fs::remove_all(folder_ + "/" + file);
    for (const char* file : c.damaged) WriteFile(folder_ + "/" + file, " 3199  1JZ\n garbled\n");
    Restart();
    std::vector<unsigned> triplex;
    std::vector<unsigned> sans;
    const std::string errors = StandardErrorOf([&] {
      for (int i = 0; i < 3; ++i) {
        triplex = Word(1);
        sans = Word(3);
      }
    });
    const std::vector<std::string> lines = Lines(errors);
    ASSERT_EQ(lines.size(), c.damaged.size()) << errors;
    for (size_t i = 0; i < lines.size(); ++i) {
      // In the order the fonts were first used: triplex first.
      EXPECT_NE(lines[i].find("warning"), std::string::npos) << lines[i];
      EXPECT_NE(lines[i].find(folder_ + "/" + c.damaged[i]), std::string::npos) << lines[i];
    }
    const bool triplexDamaged = c.damaged.front() == std::string("rowmant.jhf");
    const bool sansDamaged = c.damaged.back() == std::string("futural.jhf");
    EXPECT_EQ(Blank(triplex), triplexDamaged);
    EXPECT_EQ(Blank(sans), sansDamaged);
  }
}

// The program run in a folder that holds a damaged triplex font: one warning,
// and the screen as always but for the texts in that font.
TEST(FontLookupProgram, ADamagedFontLeavesTheRestOfTheScreen) {
  const std::string sound = MakeTempFolder();
  const std::string damaged = MakeTempFolder();
  WriteFile(damaged + "/rowmant.jhf", ReadFile(kDebianFolder + "rowmant.jhf").substr(0, 4000));
  auto run = [](const std::string& folder) {
    return RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", folder + "/shot.png"}}, "", folder);
  };
  const RunResult soundRun = run(sound);
  const RunResult damagedRun = run(damaged);
  ASSERT_EQ(soundRun.status, 0) << soundRun.errors;
  EXPECT_EQ(soundRun.errors, "");
  ASSERT_EQ(damagedRun.status, 0) << damagedRun.errors;
  const std::vector<std::string> lines = Lines(damagedRun.errors);
  ASSERT_EQ(lines.size(), 1u) << damagedRun.errors;
  EXPECT_NE(lines[0].find("rowmant.jhf"), std::string::npos) << lines[0];

  PngImage expected;
  PngImage actual;
  std::string error;
  ASSERT_TRUE(ReadPng(sound + "/shot.png", expected, error)) << error;
  ASSERT_TRUE(ReadPng(damaged + "/shot.png", actual, error)) << error;
  // Only the triplex title "Zuvi's" is missing: its pixels show the white of
  // the title panel, in the panel's top rows, and nothing else changes.
  int missing = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      ASSERT_TRUE(x >= 3 && x <= 137 && y >= 3 && y <= 35 && actual.At(x, y) == 15)
          << "(" << x << ", " << y << ") is " << int(actual.At(x, y)) << ", expected "
          << int(expected.At(x, y));
      ++missing;
    }
  }
  EXPECT_GT(missing, 100);
  for (int y = 3; y <= 35; ++y) {
    for (int x = 3; x <= 137; ++x) ASSERT_EQ(actual.At(x, y), 15) << x << ", " << y;
  }
  fs::remove_all(sound);
  fs::remove_all(damaged);
}

}  // namespace
