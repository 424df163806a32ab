#include "platform/screen/terminal/terminal_picture.h"

#include <string_view>

#include "platform/record/png_file.h"
#include "platform/report/report.h"
#include "platform/screen/terminal/sixel.h"
#include "platform/screen/terminal/terminal_images.h"

namespace platform {

namespace {

constexpr const char* kClear = "\x1b[0m\x1b[2J";

// What Redraw hands Draw: the same page as before.
const Changes kUnchanged = [] {
  Changes changes;
  changes.first = false;
  return changes;
}();

}  // namespace

TerminalPicture::TerminalPicture(const TerminalTraits& traits, char** environment)
    : traits_(traits), symbols_(environment) {
  Fit(TerminalSize{});
}

TerminalPicture::TerminalPicture(TerminalMode mode, char** environment)
    : TerminalPicture(DetectTerminal(mode, environment, nullptr), environment) {}

TerminalPicture::~TerminalPicture() = default;

void TerminalPicture::Fit(const TerminalSize& size) {
  size_ = size;
  // The bottom row is the caption's: after an image the terminal moves the
  // cursor below it, which there would scroll, and the keys are seen.
  cells_ = FitPicture(size, true, traits_.kind == PictureKind::kSixel ? traits_.mostPixels : PixelSize{});
  if (traits_.kind == PictureKind::kSymbols) symbols_.Make(cells_, traits_.colours, Symbols());
  taken_ = false;
  whole_ = true;
}

void TerminalPicture::Draw(const Page& page, const Palette& palette, const Changes& changed, std::string& out) {
  const bool all = page_ == nullptr || changed.all();
  const bool differs = all || !changed.none();
  page_ = &page;
  palette_ = palette;
  if (!differs && taken_ && !whole_) return;
  if (differs) taken_ = false;
  // The cells of the page before are chosen again only where it changed.
  if (!taken_ && traits_.kind == PictureKind::kSymbols) symbols_.Take(page, palette, differs && !all ? &changed : nullptr);
  taken_ = true;
  if (whole_) out += kClear;
  if (traits_.kind == PictureKind::kSymbols) {
    symbols_.Draw(out);
  } else {
    DrawImage(out);
  }
  if (whole_ && !caption_.empty()) AppendCaption(caption_, cells_, size_, traits_.utf8, out);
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
  if (!whole_) AppendCaption(caption_, cells_, size_, traits_.utf8, out);
}

SymbolSet TerminalPicture::Symbols() const {
  if (!traits_.utf8) return SymbolSet::kAscii;
  return traits_.consoleFont ? SymbolSet::kHalves : SymbolSet::kBlocks;
}

void TerminalPicture::DrawImage(std::string& out) {
  if (traits_.kind == PictureKind::kSixel) {
    AppendMoveTo(cells_.row, cells_.column, out);
    AppendSixel(*page_, palette_, cells_.columns * cells_.cellWidth, cells_.rows * cells_.cellHeight, out);
    return;
  }
  std::string png;
  std::string error;
  if (!EncodePng(*page_, palette_, png, error)) {
    // The picture on the terminal stays as it was; the session ends failed.
    if (!failed_) Report("cannot draw a frame on the terminal: " + error);
    failed_ = true;
    return;
  }
  if (traits_.kind == PictureKind::kKitty) {
    AppendKittyImage(png, cells_, out);
  } else {
    AppendItermImage(png, cells_, out);
  }
}

std::string_view TerminalPicture::Erase() const {
  return traits_.kind == PictureKind::kKitty ? kKittyDeleteAll : std::string_view();
}

}  // namespace platform
