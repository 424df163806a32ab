/*
 * Works out in whole cells where a 4:3 picture goes on the terminal, and writes the cursor moves
 * and caption text that go with it. FitPicture's result is what AppendCaption takes to find the
 * row under the picture, so both must be given the same terminal size. Text for a terminal without
 * UTF-8 has to pass through Ascii before AppendCaption, which then looks for the ASCII separator
 * and measures the converted words. Nothing is kept between calls, and output is appended to the
 * caller's string.
 */
#include "platform/screen/terminal/terminal_layout.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace platform {

namespace {

constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// The picture of a VGA monitor, whatever the page's pixels.
constexpr long kAspectWidth = 4;
constexpr long kAspectHeight = 3;

constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kEraseLine = "\x1b[2K";

// Rounds to nearest, halves up, for a dividend that is not negative: 7 / 2 gives (14 + 2) / 4 = 4.
int RoundedQuotient(long dividend, long divisor) { return static_cast<int>((2 * dividend + divisor) / (2 * divisor)); }

// The first `columns` characters of UTF-8 text, and how many there are.
std::string_view FirstColumns(std::string_view text, int columns, int& count) {
  count = 0;
  size_t end = 0;
  while (end < text.size() && count < columns) {
    // Takes a lead byte with its continuation bytes, so a cut never splits a character. Each code
    // point counts as one column.
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++count;
  }
  return text.substr(0, end);
}

}  // namespace

PictureCells FitPicture(const TerminalSize& size, bool keepLastRow, PixelSize mostPixels) {
  PictureCells cells;
  const int columns = std::max(size.columns, 1);
  const int rows = std::max(size.rows, 1);
  // At least one pixel per cell each way keeps the divisions below from yielding 0, which later
  // serves as a divisor.
  if (size.widthPixels >= columns && size.heightPixels >= rows) {
    cells.cellWidth = size.widthPixels / columns;
    cells.cellHeight = size.heightPixels / rows;
  } else {
    cells.cellWidth = kDefaultCellWidth;
    cells.cellHeight = kDefaultCellHeight;
  }
  // A terminal of one row gives it to the picture, and AppendCaption then finds no row to write
  // in.
  const int usableRows = keepLastRow && rows > 1 ? rows - 1 : rows;
  // The cells that the largest image covers.
  int mostColumns = columns;
  int mostRows = usableRows;
  if (mostPixels.width > 0 && mostPixels.height > 0) {
    mostColumns = std::clamp(mostPixels.width / cells.cellWidth, 1, columns);
    mostRows = std::clamp(mostPixels.height / cells.cellHeight, 1, usableRows);
  }
  // As tall as it may be, unless that makes it too wide.
  cells.rows = mostRows;
  // With 80 x 24 cells of 8 x 16 and the last row kept, 23 rows give 1472 / 24, so 61 columns;
  // with only 40 columns, the width decides and the rows become 960 / 64 = 15.
  cells.columns = RoundedQuotient(static_cast<long>(mostRows) * cells.cellHeight * kAspectWidth,
                                  kAspectHeight * cells.cellWidth);
  if (cells.columns > mostColumns) {
    cells.columns = mostColumns;
    cells.rows = std::clamp(RoundedQuotient(static_cast<long>(mostColumns) * cells.cellWidth * kAspectHeight,
                                            kAspectWidth * cells.cellHeight),
                            1, mostRows);
  }
  cells.columns = std::max(cells.columns, 1);
  cells.column = (columns - cells.columns) / 2;
  cells.row = (usableRows - cells.rows) / 2;
  return cells;
}

void AppendMoveTo(int row, int column, std::string& out) {
  char sequence[32];
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  out += sequence;
}

std::string Ascii(const std::string& text) {
  struct Form {
    std::string_view utf8;
    std::string_view ascii;
  };
  constexpr Form kForms[] = {{"\u00B7", "|"}, {"\u2190", "<-"}, {"\u2192", "->"}, {"\u2191", "^"}, {"\u2193", "v"}};
  std::string ascii;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ascii += text[i++];
      continue;
    }
    size_t length = 1;
    while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
    const std::string_view character(text.data() + i, length);
    std::string_view form = "?";
    for (const Form& known : kForms) {
      if (known.utf8 == character) form = known.ascii;
    }
    ascii += form;
    i += length;
  }
  return ascii;
}

void AppendCaption(const std::string& caption, const PictureCells& cells, const TerminalSize& size, bool utf8,
                   std::string& out) {
  const int row = cells.row + cells.rows;
  if (row >= size.rows) return;
  AppendMoveTo(row, 0, out);
  // Terminals may erase with the current background colour, so the attributes are reset first.
  out += kResetAttributes;
  out += kEraseLine;
  const std::string_view separator = utf8 ? " \u00B7 " : " | ";
  const int width = size.columns - 1;
  int count = 0;
  std::string_view shown = FirstColumns(caption, width, count);
  if (shown.size() < caption.size()) {
    // Keeps the longest run of whole parts that fits: "ab | cd | ef" in 8 columns becomes "ab |
    // cd". If even the first part is too wide, the plain cut above stands.
    for (size_t end = caption.find(separator); end != std::string::npos; end = caption.find(separator, end + 1)) {
      int parts = 0;
      if (FirstColumns(std::string_view(caption).substr(0, end), width, parts).size() < end) break;
      shown = std::string_view(caption).substr(0, end);
      count = parts;
    }
  }
  // An empty caption still has the old one erased by now.
  if (count == 0) return;
  AppendMoveTo(row, (size.columns - count) / 2, out);
  out += shown;
}

}  // namespace platform
