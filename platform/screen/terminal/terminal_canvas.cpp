#include "platform/screen/terminal/terminal_canvas.h"

#include <chafa.h>

#include <string_view>

namespace platform {

namespace {

constexpr std::string_view kResetAttributes = "\x1b[0m";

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

}  // namespace

SymbolCanvas::SymbolCanvas(char** environment)
    : info_(chafa_term_db_detect(chafa_term_db_get_default(), environment)) {}

SymbolCanvas::~SymbolCanvas() {
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  chafa_term_info_unref(info_);
}

void SymbolCanvas::Make(const PictureCells& cells, PictureColours colours, SymbolSet set) {
  cells_ = cells;
  set_ = set;
  chosen_ = false;
  canvasSymbols_.clear();
  rows_.clear();
  if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
  // The symbols are chosen here (ChooseSymbols) and set cell by cell; the
  // canvas turns them into the terminal's sequences and colours.
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cells_.columns, cells_.rows);
  chafa_canvas_config_set_cell_geometry(config, cells_.cellWidth, cells_.cellHeight);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
  chafa_canvas_config_set_canvas_mode(config, CanvasMode(colours));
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

void SymbolCanvas::Take(const Page& page, const Palette& palette, const Changes* changed) {
  ChooseSymbols(page, chosen_ ? changed : nullptr, cells_.columns, cells_.rows, set_, symbols_);
  chosen_ = true;
  // Into the canvas: the cells that it does not hold yet.
  const bool every = canvasSymbols_.size() != symbols_.size() || canvasPalette_ != palette;
  for (int row = 0; row < cells_.rows; ++row) {
    for (int column = 0; column < cells_.columns; ++column) {
      const size_t i = static_cast<size_t>(row * cells_.columns + column);
      const SymbolCell& cell = symbols_[i];
      if (!every && cell == canvasSymbols_[i]) continue;
      chafa_canvas_set_char_at(canvas_, column, row, cell.symbol);
      chafa_canvas_set_colors_at(canvas_, column, row, static_cast<gint>(palette[cell.foreground]),
                                 static_cast<gint>(palette[cell.background]));
    }
  }
  canvasSymbols_ = symbols_;
  canvasPalette_ = palette;
}

// Chafa ends every row of symbols with the attributes reset, so each row
// can be drawn on its own, and rows as drawn before left out.
void SymbolCanvas::Draw(std::string& out) {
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
    AppendMoveTo(cells_.row + static_cast<int>(row), cells_.column, out);
    // Drawn from reset attributes, whatever the cursor moved over.
    if (rows[row].compare(0, kResetAttributes.size(), kResetAttributes) != 0) out += kResetAttributes;
    out += rows[row];
  }
  rows_ = std::move(rows);
}

}  // namespace platform
