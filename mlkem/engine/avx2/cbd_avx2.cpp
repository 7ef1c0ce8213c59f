// SamplePolyCBD_eta (FIPS 203 Algorithm 8) with 256-bit vectors, the same bit counting as the
// portable routine (mlkem/engine/cbd.cpp) on 16 or 24 input bytes per step. Every operation is
// independent of the (secret) input values.
#include <immintrin.h>

#include <cstdint>

#include "common/cpu.h"
#include "mlkem/engine/avx2/backend_avx2.h"

namespace vesk::mlkem::avx2 {

// eta = 2: byte k holds coefficients 2k (low nibble) and 2k + 1 (high nibble), each the
// difference of the popcounts of its two bit pairs. Per nibble a - b + 2 lies in [0, 4], so the
// difference is formed on whole bytes without borrows, then widened to 16 bits.
VESK_AVX2_FN void poly_cbd2_avx2(std::int16_t *r, const std::uint8_t *buf) {
  const __m128i m55 = _mm_set1_epi8(0x55), m33 = _mm_set1_epi8(0x33), m0f = _mm_set1_epi8(0x0F);
  const __m128i bias = _mm_set1_epi8(0x22);
  const __m256i two = _mm256_set1_epi16(2);
  for (int i = 0; i < 8; ++i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + 16 * i));
    const __m128i t = _mm_add_epi8(_mm_and_si128(x, m55), _mm_and_si128(_mm_srli_epi16(x, 1), m55));
    const __m128i a = _mm_and_si128(t, m33), b = _mm_and_si128(_mm_srli_epi16(t, 2), m33);
    const __m128i u = _mm_sub_epi8(_mm_add_epi8(a, bias), b);
    const __m128i lo = _mm_and_si128(u, m0f), hi = _mm_and_si128(_mm_srli_epi16(u, 4), m0f);
    const __m256i c0 = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(lo, hi)), two);
    const __m256i c1 = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(lo, hi)), two);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 32 * i), c0);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 32 * i + 16), c1);
  }
}

// eta = 3: each 3-byte group g (24 bits, little-endian) holds coefficients 4g .. 4g + 3, each the
// difference of the popcounts of two 3-bit fields. Eight groups per step, one per 32-bit lane
// (exactly 24 bytes read), four coefficients per group interleaved back into order.
VESK_AVX2_FN void poly_cbd3_avx2(std::int16_t *r, const std::uint8_t *buf) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1,
                                          3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i m249 = _mm256_set1_epi32(0x249249), m7 = _mm256_set1_epi32(7);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (int i = 0; i < 8; ++i) {
    const uint8_t *in = buf + 24 * i;
    auto twelve = [](const uint8_t *p) {
      return _mm_unpacklo_epi64(
          _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
          _mm_cvtsi32_si128(
              static_cast<int>(static_cast<uint32_t>(p[8]) | (static_cast<uint32_t>(p[9]) << 8) |
                               (static_cast<uint32_t>(p[10]) << 16) | (static_cast<uint32_t>(p[11]) << 24))));
    };
    __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(twelve(in)), twelve(in + 12), 1);
    w = _mm256_shuffle_epi8(w, spread);
    const __m256i t = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_and_si256(w, m249), _mm256_and_si256(_mm256_srli_epi32(w, 1), m249)),
        _mm256_and_si256(_mm256_srli_epi32(w, 2), m249));
    __m256i c[4];
    for (int j = 0; j < 4; ++j) {
      const __m256i a = _mm256_and_si256(_mm256_srlv_epi32(t, _mm256_set1_epi32(6 * j)), m7);
      const __m256i b = _mm256_and_si256(_mm256_srlv_epi32(t, _mm256_set1_epi32(6 * j + 3)), m7);
      c[j] = _mm256_sub_epi32(a, b);
    }
    // Dword g of p01 holds coefficients 4g, 4g + 1 as 16-bit values, p23 the other two.
    const __m256i p01 = _mm256_or_si256(_mm256_and_si256(c[0], low16), _mm256_slli_epi32(c[1], 16));
    const __m256i p23 = _mm256_or_si256(_mm256_and_si256(c[2], low16), _mm256_slli_epi32(c[3], 16));
    const __m256i g0145 = _mm256_unpacklo_epi32(p01, p23), g2367 = _mm256_unpackhi_epi32(p01, p23);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 32 * i),
                        _mm256_permute2x128_si256(g0145, g2367, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 32 * i + 16),
                        _mm256_permute2x128_si256(g0145, g2367, 0x31));
  }
}

}  // namespace vesk::mlkem::avx2
