// SampleInBall's placements (FIPS 204 Algorithm 29, lines 6 and 7 without a secret index): the
// challenge is held as 256 signed bytes in eight 256-bit registers for the whole loop, and
// every step is a masked pass over all of them, so no memory access depends on a position.
#include <immintrin.h>

#include <cstdint>

#include "common/cpu.h"
#include "mldsa/engine/avx2/backend_avx2.h"

namespace vesk::mldsa::avx2 {

VESK_AVX2_FN void challenge_place_avx2(std::int32_t c[256], const std::uint8_t *positions,
                                       std::uint64_t signs, int tau) noexcept {
  __m256i v[8];
  __m256i index[8];  // byte b of index[m] is 32m + b
  const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  for (int m = 0; m < 8; ++m) {
    v[m] = _mm256_setzero_si256();
    index[m] = _mm256_add_epi8(lanes, _mm256_set1_epi8(static_cast<char>(32 * m)));
  }
  for (int step = 0; step < tau; ++step) {
    const int i = 256 - tau + step;  // public
    const __m256i at_j = _mm256_set1_epi8(static_cast<char>(positions[step]));
    const __m256i at_i = _mm256_set1_epi8(static_cast<char>(i));
    const __m256i sign = _mm256_set1_epi8(static_cast<char>(1 - 2 * static_cast<int>((signs >> step) & 1)));
    // Collect c[j] and write the sign there.
    __m256i collected = _mm256_setzero_si256();
    for (int m = 0; m < 8; ++m) {
      const __m256i here = _mm256_cmpeq_epi8(index[m], at_j);
      collected = _mm256_or_si256(collected, _mm256_and_si256(v[m], here));
      v[m] = _mm256_blendv_epi8(v[m], sign, here);
    }
    // At most one byte of collected is non-zero: fold them all into every byte.
    __m128i folded = _mm_or_si128(_mm256_castsi256_si128(collected), _mm256_extracti128_si256(collected, 1));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 8));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 4));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 2));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 1));
    // c[i] := old c[j]; c[i] was 0, so when j == i the collected value is 0 and the sign stays.
    const __m256i old_cj = _mm256_broadcastb_epi8(folded);
    const __m256i value_i = _mm256_or_si256(old_cj, _mm256_and_si256(sign, _mm256_cmpeq_epi8(at_j, at_i)));
    for (int m = 0; m < 8; ++m) {
      v[m] = _mm256_blendv_epi8(v[m], value_i, _mm256_cmpeq_epi8(index[m], at_i));
    }
  }
  // Widen the signed bytes to 32-bit coefficients.
  for (int m = 0; m < 8; ++m) {
    const __m128i halves[2] = {_mm256_castsi256_si128(v[m]), _mm256_extracti128_si256(v[m], 1)};
    for (int h = 0; h < 2; ++h) {
      __m256i *const out = reinterpret_cast<__m256i *>(c + 32 * m + 16 * h);
      _mm256_storeu_si256(out, _mm256_cvtepi8_epi32(halves[h]));
      _mm256_storeu_si256(out + 1, _mm256_cvtepi8_epi32(_mm_srli_si128(halves[h], 8)));
    }
  }
}

}  // namespace vesk::mldsa::avx2
