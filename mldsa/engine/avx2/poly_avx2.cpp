// Normal-domain polynomial kernels of the ML-DSA AVX2 back-end: the reduction to a small
// representative, the 20-bit packing of z and MakeHint, each equal value for value (byte for byte) to
// the scalar rule it replaces.
#include <cstdint>

#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/avx2/simd_avx2.h"

namespace vesk::mldsa::avx2 {

// reduce32 on every coefficient: a - t q with t = (a + 2^22) >> 23, and t q formed as
// (t << 23) - (t << 13) + t (q = 2^23 - 2^13 + 1), the same value in 32-bit wrap-around.
VESK_AVX2_FN void reduce_avx2(std::int32_t a[256]) noexcept {
  const __m256i half = _mm256_set1_epi32(1 << 22);
  for (int v = 0; v < 32; ++v) {
    const __m256i x = load_avx2(a + 8 * v);
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(x, half), 23);
    const __m256i tq =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(t, 23), _mm256_slli_epi32(t, 13)), t);
    store_avx2(a + 8 * v, _mm256_sub_epi32(x, tq));
  }
}

// BitPack of z with gamma1 = 2^19: each stored value 2^19 - z takes 20 bits, two coefficients
// five bytes. A group of eight coefficients (20 bytes) is joined pairwise into 40-bit values in
// the 64-bit lanes; a byte shuffle gathers each 128-bit lane's ten bytes, which are stored with
// 16-byte stores whose excess the next group overwrites. The last group is stored so that
// nothing past the polynomial's 640 bytes is written.
VESK_AVX2_FN void polyz_pack_19_avx2(std::uint8_t *r, const std::int32_t a[256]) noexcept {
  const __m256i gamma1 = _mm256_set1_epi32(1 << 19);
  const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF);
  const __m256i gather = _mm256_setr_epi8(0, 1, 2, 3, 4, 8, 9, 10, 11, 12, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3,
                                          4, 8, 9, 10, 11, 12, -1, -1, -1, -1, -1, -1);
  for (int g = 0; g < 32; ++g) {
    const __m256i t = _mm256_sub_epi32(gamma1, load_avx2(a + 8 * g));
    const __m256i pairs =
        _mm256_or_si256(_mm256_and_si256(t, low32), _mm256_slli_epi64(_mm256_srli_epi64(t, 32), 20));
    const __m256i bytes = _mm256_shuffle_epi8(pairs, gather);
    const __m128i lo = _mm256_castsi256_si128(bytes), hi = _mm256_extracti128_si256(bytes, 1);
    std::uint8_t *const out = r + 20 * g;
    if (g < 31) {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 10), hi);
    } else {
      // out[0..15] from lo, then out[4..19] = lo[4..9] || hi[0..9].
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out), lo);
      const __m128i first6 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
      const __m128i tail = _mm_or_si128(_mm_and_si128(_mm_srli_si128(lo, 4), first6), _mm_slli_si128(hi, 6));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4), tail);
    }
  }
}

// MakeHint on every coefficient (see mldsa::make_hint): h_i = 1 when a0_i > gamma2,
// a0_i < -gamma2, or a0_i = -gamma2 with a1_i != 0; returns the number of ones, counted without
// a branch.
VESK_AVX2_FN unsigned make_hint_avx2(std::int32_t h[256], const std::int32_t a0[256],
                                     const std::int32_t a1[256], std::int32_t gamma2) noexcept {
  const __m256i g = _mm256_set1_epi32(gamma2), minus_g = _mm256_set1_epi32(-gamma2);
  const __m256i zero = _mm256_setzero_si256();
  __m256i count = zero;
  for (int v = 0; v < 32; ++v) {
    const __m256i low = load_avx2(a0 + 8 * v), high = load_avx2(a1 + 8 * v);
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(low, g), _mm256_cmpgt_epi32(minus_g, low));
    const __m256i edge =
        _mm256_andnot_si256(_mm256_cmpeq_epi32(high, zero), _mm256_cmpeq_epi32(low, minus_g));
    const __m256i hint = _mm256_or_si256(outside, edge);  // all ones where the hint is 1
    count = _mm256_sub_epi32(count, hint);
    store_avx2(h + 8 * v, _mm256_srli_epi32(hint, 31));
  }
  __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(count), _mm256_extracti128_si256(count, 1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return static_cast<unsigned>(_mm_cvtsi128_si32(sum));
}

}  // namespace vesk::mldsa::avx2
