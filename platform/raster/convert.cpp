#include "platform/raster/convert.h"

#include <cassert>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

#if defined(__x86_64__)
// Thirty-two pixels at a time: the table split into its four byte planes,
// each looked up for all the indices by one byte shuffle, then the planes
// woven back into pixels. The shuffles and the weaving work on each 16-byte
// half of a register on its own, so the halves of the woven registers are
// put back in order on the way out:
//
//   woven 0: pixels  0- 3 | 16-19     out 0: woven 0 low,  woven 1 low
//   woven 1: pixels  4- 7 | 20-23     out 1: woven 2 low,  woven 3 low
//   woven 2: pixels  8-11 | 24-27     out 2: woven 0 high, woven 1 high
//   woven 3: pixels 12-15 | 28-31     out 3: woven 2 high, woven 3 high
__attribute__((target("avx2"))) void ConvertRowsShuffled(const uint8_t* in, int count, const PixelTable& table,
                                                         uint32_t* out, int pitchPixels) {
  alignas(16) uint8_t planes[4][kColourCount];
  for (int i = 0; i < kColourCount; ++i) {
    for (int byte = 0; byte < 4; ++byte) {
      planes[byte][i] = static_cast<uint8_t>(table[static_cast<size_t>(i)] >> (8 * byte));
    }
  }
  __m256i plane[4];
  for (int byte = 0; byte < 4; ++byte) {
    plane[byte] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(planes[byte])));
  }
  const __m256i mask = _mm256_set1_epi8(kColourCount - 1);
  constexpr int kBlock = 32;
  static_assert(kScreenWidth % kBlock == 0);

  for (int y = 0; y < count; ++y) {
    for (int x = 0; x < kScreenWidth; x += kBlock) {
      // The mask keeps any byte above 15 inside the table, as one by one.
      const __m256i index =
          _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)), mask);
      const __m256i b0 = _mm256_shuffle_epi8(plane[0], index);
      const __m256i b1 = _mm256_shuffle_epi8(plane[1], index);
      const __m256i b2 = _mm256_shuffle_epi8(plane[2], index);
      const __m256i b3 = _mm256_shuffle_epi8(plane[3], index);
      const __m256i low01 = _mm256_unpacklo_epi8(b0, b1);
      const __m256i high01 = _mm256_unpackhi_epi8(b0, b1);
      const __m256i low23 = _mm256_unpacklo_epi8(b2, b3);
      const __m256i high23 = _mm256_unpackhi_epi8(b2, b3);
      const __m256i woven0 = _mm256_unpacklo_epi16(low01, low23);
      const __m256i woven1 = _mm256_unpackhi_epi16(low01, low23);
      const __m256i woven2 = _mm256_unpacklo_epi16(high01, high23);
      const __m256i woven3 = _mm256_unpackhi_epi16(high01, high23);
      __m256i* to = reinterpret_cast<__m256i*>(out + x);
      _mm256_storeu_si256(to + 0, _mm256_permute2x128_si256(woven0, woven1, 0x20));
      _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(woven2, woven3, 0x20));
      _mm256_storeu_si256(to + 2, _mm256_permute2x128_si256(woven0, woven1, 0x31));
      _mm256_storeu_si256(to + 3, _mm256_permute2x128_si256(woven2, woven3, 0x31));
    }
    in += kScreenWidth;
    out += static_cast<ptrdiff_t>(pitchPixels);
  }
}
#endif

void ConvertRowsOneByOne(const uint8_t* in, int count, const PixelTable& table, uint32_t* out, int pitchPixels) {
  for (int y = 0; y < count; ++y) {
    // Pages hold indices 0 to 15 only; the mask keeps any other byte inside
    // the table.
    for (int x = 0; x < kScreenWidth; ++x) out[x] = table[in[x] & (kColourCount - 1)];
    in += kScreenWidth;
    out += static_cast<ptrdiff_t>(pitchPixels);
  }
}

}  // namespace

void ConvertPage(const Page& page, const PixelTable& table, uint32_t* out, int pitchPixels) {
  ConvertRows(page.data(), kScreenHeight, table, out, pitchPixels);
}

void ConvertRows(const uint8_t* in, int count, const PixelTable& table, uint32_t* out, int pitchPixels) {
  assert(pitchPixels >= kScreenWidth);
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("avx2");
  if (shuffles) {
    ConvertRowsShuffled(in, count, table, out, pitchPixels);
    return;
  }
#endif
  ConvertRowsOneByOne(in, count, table, out, pitchPixels);
}

void ConvertPageOneByOne(const Page& page, const PixelTable& table, uint32_t* out, int pitchPixels) {
  assert(pitchPixels >= kScreenWidth);
  ConvertRowsOneByOne(page.data(), kScreenHeight, table, out, pitchPixels);
}

}  // namespace platform
