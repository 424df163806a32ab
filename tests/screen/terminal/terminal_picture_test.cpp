// The terminal screen's picture: where it lies in the terminal, the words
// under it, and the sequences that draw it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"
#include "platform/screen/terminal/terminal_picture.h"
#include "tests/screen/terminal/environment.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

using platform::FitPicture;
using platform::PictureCells;
using platform::PictureColours;
using platform::PictureKind;
using platform::TerminalKeys;
using platform::TerminalMode;
using platform::TerminalPicture;
using platform::TerminalSize;

// ---------------------------------------------------------------------------
// Where the picture lies

struct FitCase {
  const char* name;
  TerminalSize size;
  bool keepLastRow;
  PictureCells cells;  // column, row, columns, rows, cell width, cell height
};

TEST(TerminalPicture, FitsTheLargest4By3PictureCentred) {
  const FitCase cases[] = {
      // Cells of 8 x 16 where the terminal reports no pixels: 4:3 is twice
      // as many columns as rows, and a third more.
      {"80 x 25", {80, 25, 0, 0}, false, {6, 0, 67, 25, 8, 16}},
      {"80 x 24", {80, 24, 0, 0}, false, {8, 0, 64, 24, 8, 16}},
      {"200 x 60", {200, 60, 0, 0}, false, {20, 0, 160, 60, 8, 16}},
      {"wide and low", {300, 20, 0, 0}, false, {123, 0, 53, 20, 8, 16}},
      {"narrow and tall: as wide as the terminal", {40, 100, 0, 0}, false, {0, 42, 40, 15, 8, 16}},
      {"the last row kept free", {81, 31, 0, 0}, true, {0, 0, 80, 30, 8, 16}},
      {"cells as the pixels make them, 10 x 20", {100, 30, 1000, 600}, false, {10, 0, 80, 30, 10, 20}},
      {"square cells", {100, 30, 1000, 300}, false, {30, 0, 40, 30, 10, 10}},
      {"pixels reported as too few to count: 8 x 16", {80, 24, 10, 10}, false, {8, 0, 64, 24, 8, 16}},
      {"one cell", {1, 1, 0, 0}, true, {0, 0, 1, 1, 8, 16}},
      {"no size at all", {0, 0, 0, 0}, false, {0, 0, 1, 1, 8, 16}},
  };
  for (const FitCase& c : cases) {
    const PictureCells cells = FitPicture(c.size, c.keepLastRow);
    EXPECT_EQ(std::vector<int>({cells.column, cells.row, cells.columns, cells.rows, cells.cellWidth,
                                cells.cellHeight}),
              std::vector<int>({c.cells.column, c.cells.row, c.cells.columns, c.cells.rows, c.cells.cellWidth,
                                c.cells.cellHeight}))
        << c.name;
  }
}

TEST(TerminalPicture, FitsWithinTheLargestImageTheTerminalDraws) {
  struct LimitCase {
    const char* name;
    TerminalSize size;
    platform::PixelSize most;
    PictureCells cells;
  };
  const LimitCase cases[] = {
      // xterm at 1010 x 800 pixels, cells of 6 x 13 (the picture would be
      // 167 columns, 1002 pixels wide): 166 columns, 996 pixels.
      {"a little too wide", {168, 61, 1008, 793}, {1000, 1000}, {1, 1, 166, 57, 6, 13}},
      {"far too large: 1000 x 920 pixels at most", {240, 80, 2400, 1600}, {1000, 920}, {70, 20, 100, 38, 10, 20}},
      {"within it: as without", {81, 31, 648, 496}, {1000, 1000}, {0, 0, 80, 30, 8, 16}},
      {"smaller than a cell: one cell", {80, 25, 640, 400}, {4, 4}, {39, 11, 1, 1, 8, 16}},
  };
  for (const LimitCase& c : cases) {
    const PictureCells cells = FitPicture(c.size, true, c.most);
    EXPECT_EQ(std::vector<int>({cells.column, cells.row, cells.columns, cells.rows, cells.cellWidth,
                                cells.cellHeight}),
              std::vector<int>({c.cells.column, c.cells.row, c.cells.columns, c.cells.rows, c.cells.cellWidth,
                                c.cells.cellHeight}))
        << c.name;
    EXPECT_LE(cells.columns * cells.cellWidth, std::max(c.most.width, cells.cellWidth)) << c.name;
    EXPECT_LE(cells.rows * cells.cellHeight, std::max(c.most.height, cells.cellHeight)) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The sequences

// A page laid out like the program's: a white panel on the left, a blue bar
// along the top, the rest light blue; entry 0 light grey as setbkcolor(7)
// makes it.
struct TestPage {
  TestPage() {
    palette[0] = palette[7];
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) Set(x, y, x < 140 ? 15 : y < 20 ? 1 : 9);
    }
  }
  void Set(int x, int y, uint8_t colour) { (*page)[static_cast<size_t>(y * platform::kScreenWidth + x)] = colour; }

  std::unique_ptr<platform::Page> page = std::make_unique<platform::Page>();
  platform::Palette palette = platform::kStandardPalette;
};

// The pages as the graphics service shows them: each drawn with what
// changed since the page shown before.
class Shown {
 public:
  void Draw(TerminalPicture& picture, const TestPage& test, std::string& out) {
    const platform::Changes& changed = pages_->Show(*test.page, test.palette);
    picture.Draw(pages_->now(), test.palette, changed, out);
  }

 private:
  std::unique_ptr<platform::ShownPages> pages_ = std::make_unique<platform::ShownPages>();
};

// ---------------------------------------------------------------------------
// Reading back what was written, sequence by sequence

int Count(const std::string& text, const std::string& piece) {
  int count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// The digits at `at`, moving `at` past them; -1 where there are none.
long Number(const std::string& text, size_t& at) {
  const size_t begin = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at == begin || at - begin > 9 ? -1 : std::stol(text.substr(begin, at - begin));
}

// Each control sequence of `out`, ESC [ parameters final: its parameters
// and its final letter.
struct Control {
  std::string parameters;
  char final = 0;
};
std::vector<Control> Controls(const std::string& out) {
  std::vector<Control> controls;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const size_t end = out.find_first_not_of("0123456789;?", at + 2);
    if (end == std::string::npos || !std::isalpha(static_cast<unsigned char>(out[end]))) continue;
    controls.push_back({out.substr(at + 2, end - at - 2), out[end]});
  }
  return controls;
}

// The rows that cursor positioning in `out` goes to, from 1.
std::vector<int> RowsMovedTo(const std::string& out) {
  std::vector<int> rows;
  for (const Control& control : Controls(out)) {
    size_t at = 0;
    const long row = Number(control.parameters, at);
    if (control.final != 'H' || row < 0 || at >= control.parameters.size() || control.parameters[at] != ';') {
      continue;
    }
    ++at;
    if (Number(control.parameters, at) >= 0 && at == control.parameters.size()) rows.push_back(static_cast<int>(row));
  }
  return rows;
}

// Whether a colour sequence (SGR) of `out` sets one of `colours`, each a
// run of its parameters ("38;2;85;85;255").
bool SetsColour(const std::string& out, const std::vector<std::string>& colours) {
  for (const Control& control : Controls(out)) {
    if (control.final != 'm') continue;
    const std::string parameters = ";" + control.parameters + ";";
    for (const std::string& colour : colours) {
      if (parameters.find(";" + colour + ";") != std::string::npos) return true;
    }
  }
  return false;
}

// The text of `out` with the control sequences taken out.
std::string Text(const std::string& out) {
  std::string text;
  size_t at = 0;
  for (size_t next = out.find("\x1b["); next != std::string::npos; next = out.find("\x1b[", at)) {
    const size_t end = out.find_first_not_of("0123456789;?", next + 2);
    if (end == std::string::npos || !std::isalpha(static_cast<unsigned char>(out[end]))) break;
    text += out.substr(at, next - at);
    at = end + 1;
  }
  return text + out.substr(at);
}

// The raster size of the first sixel image in `out` from `from` (ESC P
// parameters q "1;1;width;height); {-1, -1} where there is none.
std::pair<long, long> SixelSize(const std::string& out, size_t from = 0) {
  size_t at = out.find("\x1bP", from);
  if (at == std::string::npos) return {-1, -1};
  at = out.find_first_not_of("0123456789;", at + 2);
  if (at == std::string::npos || out.compare(at, 6, "q\"1;1;") != 0) return {-1, -1};
  at += 6;
  const long width = Number(out, at);
  if (width < 0 || at >= out.size() || out[at] != ';') return {-1, -1};
  ++at;
  return {width, Number(out, at)};
}

// A kitty image's pieces (ESC _ G control ; data ESC \): what `m=` says of
// each (1: more follow), and its data.
struct KittyPiece {
  char more = 0;
  std::string data;
};
std::vector<KittyPiece> KittyPieces(const std::string& out) {
  std::vector<KittyPiece> pieces;
  for (size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at + 1)) {
    const size_t end = out.find("\x1b\\", at);
    const size_t data = out.find(';', at);
    if (end == std::string::npos || data == std::string::npos || data > end) continue;
    const std::string control = out.substr(at + 3, data - at - 3);
    // m= last, after the image's own keys where it is the first piece.
    const size_t more = control.rfind("m=");
    if (more == std::string::npos || more + 3 != control.size() || (more != 0 && control.rfind("a=T", 0) != 0)) {
      continue;
    }
    pieces.push_back({control[more + 2], out.substr(data + 1, end - data - 1)});
  }
  return pieces;
}

struct ColourCase {
  std::vector<std::string> environment;
  std::vector<std::string> lightBlue;  // how the sequences name colour 9, foreground or background
};

TEST(TerminalPicture, SymbolsCarryTheColoursTheTerminalShows) {
  const ColourCase cases[] = {
      {{"TERM=xterm-256color"}, {"38;2;85;85;255", "48;2;85;85;255"}},
      // tmux without COLORTERM: 256 colours, of which 63 is 5F5FFF.
      {{"TERM=tmux-256color"}, {"38;5;63", "48;5;63"}},
      {{"TERM=screen"}, {"38;5;63", "48;5;63"}},
      // The terminal's own light blue.
      {{"TERM=linux"}, {"94", "104"}},
  };
  const TestPage test;
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.environment[0]);
    Environment environment(c.environment);
    TerminalPicture picture(TerminalMode::kAuto, environment.get());
    picture.Fit({80, 25, 0, 0});
    std::string out;
    Shown().Draw(picture, test, out);
    EXPECT_TRUE(SetsColour(out, c.lightBlue)) << out.substr(0, 400);
    // Each row is placed, and drawn from reset attributes: 24 rows, the
    // bottom one left to the caption.
    EXPECT_EQ(RowsMovedTo(out).size(), 24u);
    EXPECT_EQ(Count(out, "H\x1b[0m"), 24);
  }
}

TEST(TerminalPicture, DrawsOnlyTheRowsOfSymbolsThatChanged) {
  Environment environment({"TERM=xterm-256color"});
  TerminalPicture picture(TerminalMode::kAuto, environment.get());
  picture.Fit({80, 25, 0, 0});
  TestPage test;
  Shown shown;
  std::string out;
  shown.Draw(picture, test, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u) << "the first frame clears the terminal";
  EXPECT_EQ(RowsMovedTo(out).size(), 24u) << "the bottom row is the caption's";

  out.clear();
  shown.Draw(picture, test, out);
  EXPECT_EQ(out, "") << "the same page again";

  // A dark blue square in rows 100 to 139 of the page: terminal rows 7 to
  // 10 of the picture's 24 (row r shows page rows 350 (r - 1) / 24 to
  // 350 r / 24), and at most one more on either side that the smoothing
  // reaches.
  for (int y = 100; y < 140; ++y) {
    for (int x = 300; x < 340; ++x) test.Set(x, y, 1);
  }
  out.clear();
  shown.Draw(picture, test, out);
  const std::vector<int> changed = RowsMovedTo(out);
  for (const int row : {7, 8, 9, 10}) {
    EXPECT_NE(std::find(changed.begin(), changed.end(), row), changed.end()) << row;
  }
  for (const int row : changed) {
    EXPECT_GE(row, 6);
    EXPECT_LE(row, 11);
  }
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);

  // Another palette is another picture: white is in every row.
  test.palette[15] = test.palette[14];
  out.clear();
  shown.Draw(picture, test, out);
  EXPECT_EQ(RowsMovedTo(out).size(), 24u);

  // Refitted: cleared and drawn whole, at the new place.
  picture.Fit({120, 30, 0, 0});
  out.clear();
  picture.Redraw(out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  const std::vector<int> rows = RowsMovedTo(out);
  ASSERT_EQ(rows.size(), 29u);
  EXPECT_EQ(out.substr(8, 7), "\x1b[1;22H") << "the first row at column 22";
}

// The bytes of base64 text.
std::string FromBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const size_t value = alphabet.find(c);
    if (value == std::string::npos) break;
    bits = bits << 6 | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// Whether the PNG holds exactly the page in the palette.
void ExpectPngOfThePage(const std::string& png, const TestPage& test) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/image.png", png);
  PngImage image;
  std::string error;
  ASSERT_TRUE(ReadPng(folder + "/image.png", image, error)) << error;
  ASSERT_EQ(image.width, platform::kScreenWidth);
  ASSERT_EQ(image.height, platform::kScreenHeight);
  for (int i = 0; i < platform::kColourCount; ++i) EXPECT_EQ(image.palette[static_cast<size_t>(i)], test.palette[static_cast<size_t>(i)]);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), test.page->begin()));
}

TEST(TerminalPicture, ImagesHoldThePageAtThePicturesSize) {
  Environment environment({"TERM=xterm-256color"});
  const TestPage test;
  // 8 x 16 cells, the last row left free: 80 x 30 cells, 640 x 480 pixels.
  const TerminalSize size = {81, 31, 648, 496};

  TerminalPicture sixel(TerminalMode::kSixel, environment.get());
  sixel.Fit(size);
  std::string out;
  Shown().Draw(sixel, test, out);
  ASSERT_EQ(out.find("\x1b[1;1H\x1bP"), out.find("\x1bP") - 6) << out.substr(0, 200);
  EXPECT_EQ(SixelSize(out), std::make_pair(640L, 480L)) << out.substr(0, 200);
  EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\");

  // Kitty: the page as a PNG in pieces, stretched over 80 x 30 cells.
  TerminalPicture kitty(TerminalMode::kKitty, environment.get());
  kitty.Fit(size);
  out.clear();
  Shown().Draw(kitty, test, out);
  ASSERT_NE(out.find("\x1b_Ga=d,d=A,q=2\x1b\\\x1b_Ga=T,f=100,c=80,r=30,C=1,q=2,m="), std::string::npos);
  std::string data;
  char last = '1';
  for (const KittyPiece& piece : KittyPieces(out)) {
    EXPECT_EQ(last, '1') << "a piece after the last";
    EXPECT_LE(piece.data.size(), 4096u);
    data += piece.data;
    last = piece.more;
  }
  EXPECT_EQ(last, '0');
  ExpectPngOfThePage(FromBase64(data), test);
  EXPECT_EQ(kitty.Erase(), "\x1b_Ga=d,d=A,q=2\x1b\\");

  // iTerm2: one PNG, stretched over the same cells.
  TerminalPicture iterm(TerminalMode::kIterm, environment.get());
  iterm.Fit(size);
  out.clear();
  Shown().Draw(iterm, test, out);
  const std::string file = "\x1b]1337;File=inline=1;size=";
  const std::string fitted = ";width=80;height=30;preserveAspectRatio=0:";
  size_t at = out.find(file);
  ASSERT_NE(at, std::string::npos) << out.substr(0, 200);
  at += file.size();
  EXPECT_GT(Number(out, at), 0);
  ASSERT_EQ(out.compare(at, fitted.size(), fitted), 0) << out.substr(0, 200);
  at += fitted.size();
  const size_t bell = out.find('\x07', at);
  ASSERT_NE(bell, std::string::npos);
  ExpectPngOfThePage(FromBase64(out.substr(at, bell - at)), test);
  EXPECT_EQ(iterm.Erase(), "");
}

TEST(TerminalPicture, ASixelImageKeepsWithinTheLargestTheTerminalDraws) {
  Environment environment({"TERM=xterm"});
  const TestPage test;
  const TerminalKeys::Answers answers = {true, true, 1000, 920};
  TerminalPicture sixel(platform::DetectTerminal(TerminalMode::kAuto, environment.get(), &answers), environment.get());
  // 12-point cells of 9 x 20 at 120 x 40: 1044 x 780 pixels without a limit.
  sixel.Fit({120, 40, 1080, 800});
  std::string out;
  Shown().Draw(sixel, test, out);
  EXPECT_EQ(SixelSize(out), std::make_pair(999L, 740L)) << out.substr(0, 80);
}


// The bottom row is the caption's, whatever the size: the picture leaves it
// free, and keeps its 4:3 look above it.
TEST(TerminalPicture, TheCaptionGoesInTheBottomRowUnderThePicture) {
  const std::string kCaption = "joint 3 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp \u00B7 Esc quit";
  struct CaptionCase {
    const char* name;
    std::vector<std::string> environment;
    TerminalSize size;
    std::string shown;  // the caption as the terminal gets it; none where empty
    int row;            // from 1
  };
  const CaptionCase cases[] = {
      // 50 x 40: the picture takes rows 11 to 29.
      {"a free row", {"LANG=C.UTF-8"}, {50, 40, 0, 0},
       "joint 3 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp", 30},
      // 80 x 60: rows 15 to 44.
      {"wide enough for all", {"LANG=C.UTF-8"}, {80, 60, 0, 0}, kCaption, 45},
      // The picture takes rows 1 to 24, 64 columns wide.
      {"80 x 25", {"LANG=C.UTF-8"}, {80, 25, 0, 0}, kCaption, 25},
      {"80 x 24", {"LANG=C.UTF-8"}, {80, 24, 0, 0}, kCaption, 24},
      {"LC_ALL=C: ASCII", {"LC_ALL=C", "LANG=C.UTF-8"}, {80, 60, 0, 0},
       "joint 3 | 1 2 3 select | <- -> turn | Space clamp | Esc quit", 45},
      {"no locale: ASCII", {}, {80, 60, 0, 0}, "joint 3 | 1 2 3 select | <- -> turn | Space clamp | Esc quit", 45},
      // 6 x 60: rows 29 and 30.
      {"narrower than its first part: what fits", {"LANG=C.UTF-8"}, {6, 60, 0, 0}, "joint", 31},
      {"one row: the picture alone", {"LANG=C.UTF-8"}, {80, 1, 0, 0}, "", 0},
  };
  const TestPage test;
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment(c.environment);
    TerminalPicture picture(TerminalMode::kSymbols, environment.get());
    picture.Fit(c.size);
    std::string out;
    picture.SetCaption(kCaption, out);
    EXPECT_EQ(out, "") << "drawn with the first frame";
    Shown shown;
    shown.Draw(picture, test, out);
    const std::string text = Text(out);
    if (c.shown.empty()) {
      EXPECT_EQ(text.find("joint"), std::string::npos);
      continue;
    }
    EXPECT_NE(text.find(c.shown), std::string::npos) << text.substr(text.size() - std::min<size_t>(text.size(), 100));
    EXPECT_NE(out.find("\x1b[" + std::to_string(c.row) + ";"), std::string::npos);
    // Another caption: its row alone, erased and written again.
    out.clear();
    picture.SetCaption("j 1", out);
    EXPECT_EQ(RowsMovedTo(out), std::vector<int>({c.row, c.row}));
    EXPECT_NE(out.find("\x1b[2K"), std::string::npos);
    EXPECT_EQ(Text(out), "j 1");
  }
}

TEST(TerminalPicture, WhereTheLocaleIsNotUtf8EverythingIsAscii) {
  TestPage test;
  // Thin lines through the middle of cells, which ASCII shows: across (page
  // rows 204 and 205, the middle of terminal row 17 of 30) and down (page
  // columns 403 and 404, the middle of column 50 of 80).
  for (int x = 140; x < 640; ++x) {
    for (int y = 204; y < 206; ++y) test.Set(x, y, 4);
  }
  for (int y = 20; y < 350; ++y) {
    for (int x = 403; x < 405; ++x) test.Set(x, y, 4);
  }
  Environment environment({"TERM=xterm-256color", "LC_CTYPE=POSIX"});
  TerminalPicture picture(TerminalMode::kAuto, environment.get());
  EXPECT_FALSE(picture.utf8());
  picture.Fit({80, 40, 0, 0});
  const auto beyondAscii = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  };
  std::string out;
  Shown shown;
  shown.Draw(picture, test, out);
  EXPECT_EQ(beyondAscii(out), 0);
  const std::string text = Text(out);
  EXPECT_GE(std::count(text.begin(), text.end(), '-'), 40) << "the line across";
  EXPECT_GE(std::count(text.begin(), text.end(), '|'), 20) << "the line down";
  out.clear();
  picture.SetCaption("joint 2 \u00B7 \u2190 \u2192 turn \u00B7 \u2603", out);
  EXPECT_EQ(beyondAscii(out), 0);
  EXPECT_EQ(Text(out), "joint 2 | <- -> turn | ?");
}

}  // namespace
