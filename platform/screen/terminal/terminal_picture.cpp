#include "platform/screen/terminal/terminal_picture.h"

#include <chafa.h>

#include <algorithm>
#include <cctype>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/record/png_file.h"
#include "platform/report/report.h"
#include "platform/screen/terminal/sixel.h"

namespace platform {

namespace {

constexpr int kDefaultCellWidth = 8;
constexpr int kDefaultCellHeight = 16;
// The picture of a VGA monitor, whatever the page's pixels.
constexpr long kAspectWidth = 4;
constexpr long kAspectHeight = 3;

constexpr const char* kClear = "\x1b[0m\x1b[2J";
// Every image of the kitty graphics protocol on this screen, its data
// freed, with no reply.
constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,d=A,q=2\x1b\\";
// The kitty graphics protocol takes its data in pieces of at most this many
// bytes of base64.
constexpr size_t kKittyChunk = 4096;
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kEraseLine = "\x1b[2K";

// What Redraw hands Draw: the same page as before.
const Changes kUnchanged = [] {
  Changes changes;
  changes.first = false;
  return changes;
}();

int RoundedQuotient(long dividend, long divisor) { return static_cast<int>((2 * dividend + divisor) / (2 * divisor)); }

ChafaCanvasMode CanvasMode(PictureColours colours) {
  switch (colours) {
    case PictureColours::kTrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 256-colour palette less its first 16, which each terminal sets
    // its own way; the VGA colours all have close neighbours among the rest.
    case PictureColours::k240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case PictureColours::k16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case PictureColours::k8: return CHAFA_CANVAS_MODE_INDEXED_8;
    case PictureColours::kForegroundOnly: return CHAFA_CANVAS_MODE_FGBG;
  }
  return CHAFA_CANVAS_MODE_TRUECOLOR;
}

// The words of the caption as ASCII: the few other characters it has as
// their usual ASCII forms, any others as ?.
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

// The first `columns` characters of UTF-8 text, and how many there are.
std::string_view FirstColumns(std::string_view text, int columns, int& count) {
  count = 0;
  size_t end = 0;
  while (end < text.size() && count < columns) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    ++count;
  }
  return text.substr(0, end);
}

void MoveTo(int row, int column, std::string& out) {
  char sequence[32];
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  out += sequence;
}

}  // namespace

PictureCells FitPicture(const TerminalSize& size, bool keepLastRow, PixelSize mostPixels) {
  PictureCells cells;
  const int columns = std::max(size.columns, 1);
  const int rows = std::max(size.rows, 1);
  if (size.widthPixels >= columns && size.heightPixels >= rows) {
    cells.cellWidth = size.widthPixels / columns;
    cells.cellHeight = size.heightPixels / rows;
  } else {
    cells.cellWidth = kDefaultCellWidth;
    cells.cellHeight = kDefaultCellHeight;
  }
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

TerminalPicture::TerminalPicture(const TerminalTraits& traits, char** environment)
    : traits_(traits), info_(chafa_term_db_detect(chafa_term_db_get_default(), environment)) {
  Fit(TerminalSize{});
}

TerminalPicture::TerminalPicture(TerminalMode mode, char** environment)
    : TerminalPicture(DetectTerminal(mode, environment, nullptr), environment) {}

TerminalPicture::~TerminalPicture() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  chafa_term_info_unref(info_);
}

void TerminalPicture::Fit(const TerminalSize& size) {
  size_ = size;
  // The bottom row is the caption's: after an image the terminal moves the
  // cursor below it, which there would scroll, and the keys are seen.
  cells_ = FitPicture(size, true, traits_.kind == PictureKind::kSixel ? traits_.mostPixels : PixelSize{});
  MakeCanvas();
  whole_ = true;
  rows_.clear();
}

void TerminalPicture::MakeCanvas() {
  canvasFilled_ = false;
  symbolsChosen_ = false;
  canvasSymbols_.clear();
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  canvas_ = nullptr;
  if (traits_.kind != PictureKind::kSymbols) return;
  // The symbols are chosen here (ChooseSymbols) and set cell by cell; the
  // canvas turns them into the terminal's sequences and colours.
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cells_.columns, cells_.rows);
  chafa_canvas_config_set_cell_geometry(config, cells_.cellWidth, cells_.cellHeight);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_canvas_mode(config, CanvasMode(traits_.colours));
  // The symbols that libchafa may choose itself, for the one pixel below.
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_SPACE);
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  canvas_ = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  // Until a canvas is first drawn, printing it clears its cells and undoes
  // those set: drawn once here, from one black pixel.
  const uint32_t black = 0xFF000000;
  chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, reinterpret_cast<const guint8*>(&black), 1,
                               1, static_cast<int>(sizeof black));
}

void TerminalPicture::Draw(const Page& page, const Palette& palette, const Changes& changed, std::string& out) {
  const bool all = page_ == nullptr || changed.all();
  const bool differs = all || !changed.none();
  page_ = &page;
  palette_ = palette;
  if (!differs && canvasFilled_ && !whole_) return;
  if (differs) canvasFilled_ = false;
  if (!canvasFilled_ && traits_.kind == PictureKind::kSymbols) {
    // The cells of the page before are chosen again only where it changed.
    ChooseSymbols(page, differs && !all && symbolsChosen_ ? &changed : nullptr, cells_.columns, cells_.rows,
                  Symbols(), symbols_);
    symbolsChosen_ = true;
    // Into the canvas: the cells that it does not hold yet.
    const bool every = canvasSymbols_.size() != symbols_.size() || canvasPalette_ != palette_;
    for (int row = 0; row < cells_.rows; ++row) {
      for (int column = 0; column < cells_.columns; ++column) {
        const size_t i = static_cast<size_t>(row * cells_.columns + column);
        const SymbolCell& cell = symbols_[i];
        if (!every && cell == canvasSymbols_[i]) continue;
        chafa_canvas_set_char_at(canvas_, column, row, cell.symbol);
        chafa_canvas_set_colors_at(canvas_, column, row, static_cast<gint>(palette_[cell.foreground]),
                                   static_cast<gint>(palette_[cell.background]));
      }
    }
    canvasSymbols_ = symbols_;
    canvasPalette_ = palette_;
  }
  canvasFilled_ = true;
  if (whole_) out += kClear;
  if (traits_.kind == PictureKind::kSymbols) {
    DrawSymbols(out);
  } else {
    DrawImage(out);
  }
  if (whole_ && !caption_.empty()) DrawCaption(out);
  whole_ = false;
}

void TerminalPicture::Redraw(std::string& out) {
  if (page_ != nullptr) {
    Draw(*page_, palette_, kUnchanged, out);
  } else if (whole_) {
    out += kClear;
    whole_ = false;
  }
}

void TerminalPicture::SetCaption(const std::string& text, std::string& out) {
  caption_ = traits_.utf8 ? text : Ascii(text);
  if (!whole_) DrawCaption(out);
}

// In the row under the picture, centred, no wider than the terminal less its
// last column (where a character would leave the cursor waiting to wrap).
void TerminalPicture::DrawCaption(std::string& out) const {
  const int row = cells_.row + cells_.rows;
  if (row >= size_.rows) return;
  MoveTo(row, 0, out);
  out += kResetAttributes;
  out += kEraseLine;
  // Too wide: as many of its parts as fit, else what fits of the first.
  const std::string_view separator = traits_.utf8 ? " \u00B7 " : " | ";
  const int width = size_.columns - 1;
  int count = 0;
  std::string_view shown = FirstColumns(caption_, width, count);
  if (shown.size() < caption_.size()) {
    for (size_t end = caption_.find(separator); end != std::string::npos; end = caption_.find(separator, end + 1)) {
      int parts = 0;
      if (FirstColumns(caption_.substr(0, end), width, parts).size() < end) break;
      shown = std::string_view(caption_).substr(0, end);
      count = parts;
    }
  }
  if (count == 0) return;
  MoveTo(row, (size_.columns - count) / 2, out);
  out += shown;
}

SymbolSet TerminalPicture::Symbols() const {
  if (!traits_.utf8) return SymbolSet::kAscii;
  return traits_.consoleFont ? SymbolSet::kHalves : SymbolSet::kBlocks;
}

void TerminalPicture::DrawImage(std::string& out) {
  if (traits_.kind == PictureKind::kSixel) {
    MoveTo(cells_.row, cells_.column, out);
    AppendSixel(*page_, palette_, cells_.columns * cells_.cellWidth, cells_.rows * cells_.cellHeight, out);
    return;
  }
  // Kitty and iTerm2 take the page as a PNG, a few kilobytes, and stretch it
  // over the picture's cells themselves; libchafa would send every pixel of
  // the picture, megabytes a frame.
  std::string png;
  std::string error;
  if (!EncodePng(*page_, palette_, png, error)) {
    // The picture on the terminal stays as it was; the session ends failed.
    if (!failed_) Report("cannot draw a frame on the terminal: " + error);
    failed_ = true;
    return;
  }
  MoveTo(cells_.row, cells_.column, out);
  gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  const std::string_view data(base64);
  char head[128];
  if (traits_.kind == PictureKind::kKitty) {
    // The new picture in place of the old, the cursor left where it is.
    out += kKittyDeleteAll;
    for (size_t start = 0; start < data.size() || start == 0; start += kKittyChunk) {
      const bool more = start + kKittyChunk < data.size();
      if (start == 0) {
        std::snprintf(head, sizeof head, "\x1b_Ga=T,f=100,c=%d,r=%d,C=1,q=2,m=%d;", cells_.columns, cells_.rows,
                      more ? 1 : 0);
      } else {
        std::snprintf(head, sizeof head, "\x1b_Gm=%d;", more ? 1 : 0);
      }
      out += head;
      out += data.substr(start, kKittyChunk);
      out += "\x1b\\";
    }
  } else {
    std::snprintf(head, sizeof head, "\x1b]1337;File=inline=1;size=%zu;width=%d;height=%d;preserveAspectRatio=0:",
                  png.size(), cells_.columns, cells_.rows);
    out += head;
    out += data;
    out += '\a';
  }
  g_free(base64);
}

// Chafa ends every row of symbols with the attributes reset, so each row
// can be drawn on its own, and rows as drawn before left out.
void TerminalPicture::DrawSymbols(std::string& out) {
  GString* text = chafa_canvas_print(canvas_, info_);
  const std::string_view all(text->str, text->len);
  std::vector<std::string> rows;
  rows.reserve(static_cast<size_t>(cells_.rows));
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    rows.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  g_string_free(text, TRUE);
  if (rows.size() > static_cast<size_t>(cells_.rows) && rows.back().empty()) rows.pop_back();
  const bool whole = rows_.size() != rows.size();
  for (size_t row = 0; row < rows.size(); ++row) {
    if (!whole && rows[row] == rows_[row]) continue;
    MoveTo(cells_.row + static_cast<int>(row), cells_.column, out);
    // Drawn from reset attributes, whatever the cursor moved over.
    if (rows[row].compare(0, kResetAttributes.size(), kResetAttributes) != 0) out += kResetAttributes;
    out += rows[row];
  }
  rows_ = std::move(rows);
}

std::string_view TerminalPicture::Erase() const { return traits_.kind == PictureKind::kKitty ? kKittyDeleteAll : ""; }

}  // namespace platform
