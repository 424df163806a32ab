#include "platform/record/gif_encoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Pixel aspect (n + 15) / 64: 47/64 comes closest to the 35/48 that shows
// 640 x 350 as 4:3.
constexpr uint8_t kAspectByte = 32;
// A colour table of 16 entries: its size field n gives 2^(n + 1).
constexpr uint8_t kTableSizeField = 3;
// Screen descriptor: a global table, 8 bits of colour resolution, its size.
constexpr uint8_t kScreenFlags = 0x80 | 0x70 | kTableSizeField;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kGraphicsControl = 0xF9;
constexpr uint8_t kApplication = 0xFF;
constexpr uint8_t kImage = 0x2C;
// Graphics control flags: drawn over the frame before (disposal 1), and
// bit 0 where a transparent index is set.
constexpr uint8_t kDrawOver = 1 << 2;
constexpr uint8_t kHasTransparent = 1;
constexpr uint8_t kLocalTable = 0x80;
constexpr size_t kLongestSubBlock = 255;
constexpr int kSmallestCodeSize = 2;
// The longest gap between two changed pixels of a row that keeps its
// colours where the frame has a transparent index (TakeChanges).
constexpr size_t kLongestKeptGap = 24;

void Add16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AddTable(std::vector<uint8_t>& out, const Palette& palette) {
  for (const uint32_t colour : palette) {
    out.push_back(static_cast<uint8_t>(colour >> 16));
    out.push_back(static_cast<uint8_t>(colour >> 8));
    out.push_back(static_cast<uint8_t>(colour));
  }
}

// The least code size that holds `indices`, every index used ORed together.
int CodeSizeFor(uint32_t indices) {
  return std::max(kSmallestCodeSize, static_cast<int>(std::bit_width(indices)));
}

}  // namespace

void GifEncoder::AddHeader(const Palette& global, std::vector<uint8_t>& out) {
  [[maybe_unused]] const size_t start = out.size();
  static constexpr uint8_t kSignature[] = {'G', 'I', 'F', '8', '9', 'a'};
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
  Add16(out, kScreenWidth);
  Add16(out, kScreenHeight);
  out.insert(out.end(), {kScreenFlags, 0, kAspectByte});
  AddTable(out, global);
  // The application extension that makes viewers loop: sub-block 1 holds
  // the number of loops, 0 for ever.
  static constexpr uint8_t kLoopForEver[] = {kExtension, kApplication, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                             'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(kLoopForEver), std::end(kLoopForEver));
  assert(out.size() - start == kGifHeaderSize);
  global_ = global;
}

uint32_t GifEncoder::TakeRect(const Page& page, const Rect& rect) {
  const size_t width = static_cast<size_t>(rect.right - rect.left + 1);
  const size_t height = static_cast<size_t>(rect.bottom - rect.top + 1);
  if (plain_.size() < width * height) plain_.resize(width * height);
  uint8_t* to = plain_.data();
  for (int y = rect.top; y <= rect.bottom; ++y, to += width) {
    std::memcpy(to, page.data() + static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(rect.left), width);
  }
  // Every index ORed together has the highest index's highest bit: eight
  // at a time.
  const size_t count = width * height;
  uint64_t bits = 0;
  size_t at = 0;
  for (; at + sizeof bits <= count; at += sizeof bits) {
    uint64_t word = 0;
    std::memcpy(&word, plain_.data() + at, sizeof word);
    bits |= word;
  }
  for (; at < count; ++at) bits |= plain_[at];
  for (int shift = 32; shift >= 8; shift /= 2) bits |= bits >> shift;
  return static_cast<uint32_t>(bits & 0xFF);
}

bool GifEncoder::ChangedColours(const Page& page, const Changes& since, const Rect& rect, uint32_t& colours) const {
  // Which colours the pixels that changed have: stores only, none waiting
  // for the one before; unchanged pixels go to the 17th place.
  std::array<uint8_t, kColourCount + 1> seen{};
  size_t changed = 0;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    const ColumnSpan span = since.rows[static_cast<size_t>(y)];
    const size_t rowStart = static_cast<size_t>(y) * kScreenWidth;
    const uint8_t* now = page.data() + rowStart;
    const uint8_t* was = since.before->data() + rowStart;
    for (size_t x = static_cast<size_t>(span.first); static_cast<int>(x) <= span.last; ++x) {
      const bool differs = now[x] != was[x];
      seen[differs ? now[x] : kColourCount] = 1;
      changed += differs;
    }
  }
  colours = 0;
  for (uint32_t c = 0; c < kColourCount; ++c) colours |= static_cast<uint32_t>(seen[c]) << c;
  const size_t count = static_cast<size_t>(rect.right - rect.left + 1) * static_cast<size_t>(rect.bottom - rect.top + 1);
  return changed < count;
}

// In each row, the pixels that changed lie between the first and the last
// of its changed columns; the rest of the row is transparent. Between two
// changed pixels, a gap of up to kLongestKeptGap unchanged ones keeps its
// colours: a short gap of the index breaks up the strings of what is drawn
// around it (the outline and the inside of a part that moved) for more
// than the pixels that it spares.
void GifEncoder::TakeChanges(const Page& page, const Changes& since, const Rect& rect, uint8_t transparent,
                             uint32_t limit) {
  const size_t width = static_cast<size_t>(rect.right - rect.left + 1);
  const size_t height = static_cast<size_t>(rect.bottom - rect.top + 1);
  if (withTransparent_.size() < width * height) withTransparent_.resize(width * height);
  uint8_t* row = withTransparent_.data();
  for (int y = rect.top; y <= rect.bottom; ++y, row += width) {
    const ColumnSpan span = since.rows[static_cast<size_t>(y)];
    if (span.empty()) {
      std::memset(row, transparent, width);
      continue;
    }
    const size_t first = static_cast<size_t>(span.first - rect.left);
    const size_t last = static_cast<size_t>(span.last - rect.left);
    std::memset(row, transparent, first);
    std::memset(row + last + 1, transparent, width - last - 1);
    const size_t rowStart = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(rect.left);
    const uint8_t* now = page.data() + rowStart;
    const uint8_t* was = since.before->data() + rowStart;
    size_t x = first;
    while (x <= last) {
      if (now[x] != was[x]) {
        row[x] = now[x];
        ++x;
        continue;
      }
      // The span's last pixel changed: the gap ends before it.
      size_t end = x;
      while (now[end] == was[end]) ++end;
      if (end - x <= kLongestKeptGap) {
        for (size_t k = x; k < end; ++k) row[k] = now[k] < limit ? now[k] : transparent;
      } else {
        std::memset(row + x, transparent, end - x);
      }
      x = end;
    }
  }
}

void GifEncoder::AddFrame(const Page& page, const Palette& palette, const Changes* since, int delay,
                          std::vector<uint8_t>& out) {
  assert(delay >= 0 && delay <= kLongestGifDelay);
  const bool whole = since == nullptr || since->all();
  Rect rect = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  if (!whole) {
    assert(since->before != nullptr);
    // GIF frames are never empty: where nothing changed, one pixel.
    rect = since->none() ? Rect{0, 0, 0, 0} : since->box;
  }
  const size_t count =
      static_cast<size_t>(rect.right - rect.left + 1) * static_cast<size_t>(rect.bottom - rect.top + 1);

  // With a transparent index: the lowest that no pixel that changed has,
  // so that the code size stays small. (No frame of armsim's changes more
  // than 5 colours: there is always one left among the 16.)
  size_t length = SIZE_MAX;
  int codeSize = 0;
  int transparent = -1;
  uint32_t changedColours = 0;
  if (!whole && ChangedColours(page, *since, rect, changedColours) && changedColours != (1u << kColourCount) - 1) {
    const int index = std::countr_zero(~changedColours);
    const uint32_t highest = changedColours == 0 ? 0 : static_cast<uint32_t>(std::bit_width(changedColours)) - 1;
    codeSize = CodeSizeFor(highest | static_cast<uint32_t>(index));
    TakeChanges(page, *since, rect, static_cast<uint8_t>(index), 1u << codeSize);
    length = coder_.Code(withTransparent_.data(), count, codeSize, codes_[1]);
    transparent = index;
  }
  // Without one: the rectangle as it is, kept where it comes out no longer.
  // Its coding stops once it is longer.
  size_t chosen = 1;
  const int plainCodeSize = CodeSizeFor(TakeRect(page, rect));
  const size_t plain = coder_.Code(plain_.data(), count, plainCodeSize, codes_[0], length);
  if (plain <= length) {
    length = plain;
    chosen = 0;
    codeSize = plainCodeSize;
    transparent = -1;
  }

  const bool local = palette != global_;
  out.insert(out.end(), {kExtension, kGraphicsControl, 4,
                         static_cast<uint8_t>(kDrawOver | (transparent >= 0 ? kHasTransparent : 0))});
  Add16(out, delay);
  out.insert(out.end(), {static_cast<uint8_t>(std::max(transparent, 0)), 0, kImage});
  Add16(out, rect.left);
  Add16(out, rect.top);
  Add16(out, rect.right - rect.left + 1);
  Add16(out, rect.bottom - rect.top + 1);
  out.push_back(local ? kLocalTable | kTableSizeField : 0);
  if (local) AddTable(out, palette);
  out.push_back(static_cast<uint8_t>(codeSize));
  // The codes in sub-blocks of up to 255 bytes, then an empty one.
  const uint8_t* codes = codes_[chosen].data();
  for (size_t at = 0; at < length; at += kLongestSubBlock) {
    const size_t block = std::min(kLongestSubBlock, length - at);
    out.push_back(static_cast<uint8_t>(block));
    out.insert(out.end(), codes + at, codes + at + block);
  }
  out.push_back(0);
}

}  // namespace platform
