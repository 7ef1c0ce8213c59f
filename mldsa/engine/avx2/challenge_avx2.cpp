// SampleInBall's masked step (FIPS 204 Algorithm 29, lines 6 and 7 without a secret index):
// eight coefficients per vector, every vector of c[0..i] read and written whatever j is.
#include <immintrin.h>

#include <cstdint>

#include "common/cpu.h"
#include "mldsa/engine/avx2/backend_avx2.h"

namespace mldsa::avx2 {

VESK_AVX2_FN std::int32_t challenge_swap_avx2(std::int32_t *c, int i, std::int32_t j,
                                              std::int32_t sign) noexcept {
  // The vectors covering c[0..i]; i is public (the loop index of SampleInBall). Slots past i in
  // the last vector are never j, so they are written back unchanged.
  const int vectors = i / 8 + 1;
  const __m256i target = _mm256_set1_epi32(j);
  const __m256i value = _mm256_set1_epi32(sign);
  __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i step = _mm256_set1_epi32(8);
  __m256i collected = _mm256_setzero_si256();
  for (int v = 0; v < vectors; ++v) {
    __m256i *const p = reinterpret_cast<__m256i *>(c + 8 * v);
    const __m256i old = _mm256_loadu_si256(p);
    const __m256i here = _mm256_cmpeq_epi32(index, target);
    collected = _mm256_or_si256(collected, _mm256_and_si256(old, here));
    _mm256_storeu_si256(p, _mm256_blendv_epi8(old, value, here));
    index = _mm256_add_epi32(index, step);
  }
  __m128i folded = _mm_or_si128(_mm256_castsi256_si128(collected), _mm256_extracti128_si256(collected, 1));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0x4E));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0xB1));
  return _mm_cvtsi128_si32(folded);
}

}  // namespace mldsa::avx2
