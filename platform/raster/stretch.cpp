#include "platform/raster/stretch.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

// a and b blended byte by byte, b weighing w / 256, rounded: two bytes at a
// time in each half of a word, whose products stay below 2^16.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
  constexpr uint32_t kLanes = 0x00FF00FF;
  constexpr uint32_t kHalf = 0x00800080;
  const uint32_t v = kFullWeight - w;
  const uint32_t low = (((a & kLanes) * v + (b & kLanes) * w + kHalf) >> 8) & kLanes;
  const uint32_t high = ((((a >> 8) & kLanes) * v + ((b >> 8) & kLanes) * w + kHalf) >> 8) & kLanes;
  return low | high << 8;
}

void BlendRowOneByOne(const uint32_t* a, const uint32_t* b, int weight, uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x) out[x] = Blend(a[x], b[x], static_cast<uint32_t>(weight));
}

void RepeatRowOneByOne(const uint32_t* in, int repeat, uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x) {
    for (int i = 0; i < repeat; ++i) *out++ = in[x];
  }
}

#if defined(__x86_64__)
// Sixteen bytes widened to 16 bits each, blended as Blend does.
__attribute__((target("avx2"))) __m256i BlendWide(__m256i a, __m256i b, __m256i v, __m256i w) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, v), _mm256_mullo_epi16(b, w));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Eight pixels at a time.
__attribute__((target("avx2"))) void BlendRowWide(const uint32_t* a, const uint32_t* b, int weight, uint32_t* out) {
  const __m256i w = _mm256_set1_epi16(static_cast<int16_t>(weight));
  const __m256i v = _mm256_set1_epi16(static_cast<int16_t>(kFullWeight - weight));
  const __m256i zero = _mm256_setzero_si256();
  for (int x = 0; x < kScreenWidth; x += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
    const __m256i low = BlendWide(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero), v, w);
    const __m256i high = BlendWide(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero), v, w);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
  }
}

// Each pixel kRepeat times, as at 1280 (2) and 2560 (4) pixels wide: the
// permutations known to the compiler, kept in registers, the loop unrolled.
template <int kRepeat>
__attribute__((target("avx2"))) void RepeatRowTimes(const uint32_t* in, uint32_t* out) {
  __m256i spread[kRepeat];
  for (int m = 0; m < kRepeat; ++m) {
    const int p = m * 8;
    spread[m] = _mm256_setr_epi32(p / kRepeat, (p + 1) / kRepeat, (p + 2) / kRepeat, (p + 3) / kRepeat,
                                  (p + 4) / kRepeat, (p + 5) / kRepeat, (p + 6) / kRepeat, (p + 7) / kRepeat);
  }
  for (int x = 0; x < kScreenWidth; x += 8, out += 8 * kRepeat) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    for (int m = 0; m < kRepeat; ++m) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * m), _mm256_permutevar8x32_epi32(eight, spread[m]));
    }
  }
}

// Eight pixels at a time, each spread over `repeat` of them by one
// permutation for each eight written.
__attribute__((target("avx2"))) void RepeatRowWide(const uint32_t* in, int repeat, uint32_t* out) {
  if (repeat == 2) {
    RepeatRowTimes<2>(in, out);
    return;
  }
  if (repeat == 4) {
    RepeatRowTimes<4>(in, out);
    return;
  }
  constexpr int kMaxRepeat = 32;
  if (repeat > kMaxRepeat) {
    RepeatRowOneByOne(in, repeat, out);
    return;
  }
  // Output pixel k of each eight-pixel group takes input pixel k / repeat,
  // counted up without a division, which would cost more than the row.
  alignas(32) int32_t lanes[kMaxRepeat * 8];
  for (int k = 0, pixel = 0, left = repeat; k < repeat * 8; ++k) {
    lanes[k] = pixel;
    if (--left == 0) {
      ++pixel;
      left = repeat;
    }
  }
  __m256i spread[kMaxRepeat];
  for (int m = 0; m < repeat; ++m) spread[m] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + m * 8));
  for (int x = 0; x < kScreenWidth; x += 8) {
    const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    for (int m = 0; m < repeat; ++m) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(eight, spread[m]));
      out += 8;
    }
  }
}

bool Wide() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}
#endif

// Row b blended into row a, b weighing `weight` / 256.
void BlendRow(const uint32_t* a, const uint32_t* b, int weight, uint32_t* out) {
#if defined(__x86_64__)
  if (Wide()) {
    BlendRowWide(a, b, weight, out);
    return;
  }
#endif
  BlendRowOneByOne(a, b, weight, out);
}

// Each pixel of a row `repeat` times.
void RepeatRow(const uint32_t* in, int repeat, uint32_t* out) {
  if (repeat == 1) {
    std::memcpy(out, in, kScreenWidth * sizeof(uint32_t));
    return;
  }
#if defined(__x86_64__)
  if (Wide()) {
    RepeatRowWide(in, repeat, out);
    return;
  }
#endif
  RepeatRowOneByOne(in, repeat, out);
}

}  // namespace

std::vector<Tap> Taps(int size, int count) {
  assert(size > 0 && count > 0);
  std::vector<Tap> taps(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    // The page boundary nearest the middle of picture row i: page row r
    // starts there, at r * size / count in picture rows.
    const int64_t r = ((2 * int64_t{i} + 1) * count + size) / (2 * int64_t{size});
    // The part of picture row i after it, in 1 / count of a picture row:
    // the share of page row r, the rest being row r - 1's.
    const int64_t after = (int64_t{i} + 1) * count - r * size;
    const int64_t weight = std::clamp<int64_t>((after * kFullWeight + count / 2) / count, 0, kFullWeight);
    Tap tap = {static_cast<int>(r) - 1, static_cast<int>(weight)};
    if (tap.weight == kFullWeight) tap = {tap.first + 1, 0};
    tap.first = std::clamp(tap.first, 0, count - 1);
    taps[static_cast<size_t>(i)] = tap;
  }
  return taps;
}

Stretch::Stretch(int width, int height)
    : width_(width),
      height_(height),
      repeat_(width % kScreenWidth == 0 ? width / kScreenWidth : 0),
      rows_(Taps(height, kScreenHeight)),
      converted_(static_cast<size_t>(kScreenWidth * kScreenHeight)) {
  assert(width > 0 && height > 0);
  stale_.fill(true);
  if (repeat_ == 0) columns_ = Taps(width, kScreenWidth);
}

void Stretch::MarkChanged(const Changes& shown) {
  if (shown.all()) {
    stale_.fill(true);
    return;
  }
  if (shown.none()) return;
  for (int y = shown.box.top; y <= shown.box.bottom; ++y) {
    if (!shown.rows[static_cast<size_t>(y)].empty()) stale_[static_cast<size_t>(y)] = true;
  }
}

RowSpan Stretch::Update(const Page& page, const PixelTable& table) {
  if (!made_ || table != table_) stale_.fill(true);
  table_ = table;
  made_ = true;

  // The stale page rows into the table's values, run by run.
  bool any = false;
  for (int y = 0; y < kScreenHeight;) {
    if (!stale_[static_cast<size_t>(y)]) {
      ++y;
      continue;
    }
    int end = y;
    while (end < kScreenHeight && stale_[static_cast<size_t>(end)]) ++end;
    const size_t at = static_cast<size_t>(y * kScreenWidth);
    ConvertRows(page.data() + at, end - y, table, converted_.data() + at, kScreenWidth);
    any = true;
    y = end;
  }
  if (!any) return {0, -1};

  RowSpan made = {height_, -1};
  for (int y = 0; y < height_; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    const bool shows = stale_[static_cast<size_t>(tap.first)] ||
                       (tap.weight != 0 && stale_[static_cast<size_t>(tap.first + 1)]);
    if (!shows) continue;
    made.first = std::min(made.first, y);
    made.last = y;
  }
  stale_.fill(false);
  return made;
}

void Stretch::MakeRows(const RowSpan& rows, uint32_t* out, int pitchPixels) const {
  assert(rows.first >= 0 && rows.last < height_ && pitchPixels >= width_);
  for (int y = rows.first; y <= rows.last; ++y, out += pitchPixels) MakeRow(y, out);
}

void Stretch::MakeRow(int y, uint32_t* out) const {
  const Tap& tap = rows_[static_cast<size_t>(y)];
  const uint32_t* row = converted_.data() + static_cast<size_t>(tap.first * kScreenWidth);
  std::array<uint32_t, kScreenWidth> blended;
  if (tap.weight != 0) {
    BlendRow(row, row + kScreenWidth, tap.weight, blended.data());
    row = blended.data();
  }
  if (repeat_ != 0) {
    RepeatRow(row, repeat_, out);
    return;
  }
  for (int x = 0; x < width_; ++x) {
    const Tap& column = columns_[static_cast<size_t>(x)];
    const uint32_t pixel = row[column.first];
    out[x] = column.weight == 0 ? pixel : Blend(pixel, row[column.first + 1], static_cast<uint32_t>(column.weight));
  }
}

}  // namespace platform
