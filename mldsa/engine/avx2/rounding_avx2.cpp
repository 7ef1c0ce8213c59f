// Conditional addition of q, the norm check, and FIPS 204 Decompose (Algorithm 36) and UseHint
// (Algorithm 40) in vector form for the two values of gamma2. No branch depends on a
// coefficient value.
#include "mldsa/engine/avx2/simd_avx2.h"
#include "mldsa/engine/avx2/tables_avx2.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa::avx2 {
namespace {

// Decompose of eight coefficients in [0, q) for gamma2 = (q - 1) / Divisor (88 or 32).
// t := (a + 127) >> 7 fits in 16 bits; the high part is round((t * c div 2^16) / 2^s), a
// 16-bit unsigned high multiply followed by a rounding high multiply by 2^(15 - s)
// (c = 11275, s = 8 for 88; c = 1025, s = 6 for 32), which equals (t * c + 2^(15 + s)) >> (16 + s)
// of the scalar rule. Above the last interval (a > (Divisor - 1) * gamma2) the high part
// becomes 0 and the low part a - q, written as a - a1' * 2 * gamma2 - 1 with the unclamped a1'.
template <int Divisor>
static inline VESK_AVX2_FN void decompose8_avx2(__m256i a, __m256i &a1, __m256i &a0) {
  constexpr std::int32_t gamma2 = (kQ - 1) / Divisor;
  constexpr std::int16_t multiplier = Divisor == 88 ? 11275 : 1025;
  constexpr std::int16_t rounding = Divisor == 88 ? 128 : 512;
  const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(127)), 7);
  const __m256i high = _mm256_mulhi_epu16(t, _mm256_set1_epi32(multiplier));
  const __m256i unclamped = _mm256_mulhrs_epi16(high, _mm256_set1_epi32(rounding));
  const __m256i top = _mm256_cmpgt_epi32(a, _mm256_set1_epi32((Divisor - 1) * gamma2));
  a0 = _mm256_sub_epi32(a, _mm256_mullo_epi32(unclamped, _mm256_set1_epi32(2 * gamma2)));
  a0 = _mm256_add_epi32(a0, top);  // top is -1 in the lanes above the last interval
  a1 = _mm256_andnot_si256(top, unclamped);
}

template <int Divisor>
static inline VESK_AVX2_FN void poly_decompose_avx2(std::int32_t *a1, std::int32_t *a) {
  for (int i = 0; i < 256; i += 8) {
    __m256i high, low;
    decompose8_avx2<Divisor>(load_avx2(a + i), high, low);
    store_avx2(a1 + i, high);
    store_avx2(a + i, low);
  }
}

// UseHint: a1 + h when a0 > 0, else a1 - h, modulo 44 (gamma2 = (q - 1) / 88) or 16.
template <int Divisor>
static inline VESK_AVX2_FN void poly_use_hint_avx2(std::int32_t *b, const std::int32_t *a,
                                                   const std::int32_t *h) {
  for (int i = 0; i < 256; i += 8) {
    __m256i a1, a0;
    decompose8_avx2<Divisor>(load_avx2(a + i), a1, a0);
    const __m256i hint = load_avx2(h + i);
    const __m256i positive = _mm256_cmpgt_epi32(a0, _mm256_setzero_si256());
    // delta = h where a0 > 0, -h elsewhere: (h XOR m) - m with m the all-ones mask of a0 <= 0.
    const __m256i negate = _mm256_xor_si256(positive, _mm256_set1_epi32(-1));
    const __m256i delta = _mm256_sub_epi32(_mm256_xor_si256(hint, negate), negate);
    __m256i r = _mm256_add_epi32(a1, delta);
    if constexpr (Divisor == 88) {
      // r is in [-1, 44]: -1 wraps to 43 and 44 to 0.
      r = _mm256_add_epi32(
          r, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), r), _mm256_set1_epi32(44)));
      r = _mm256_sub_epi32(
          r, _mm256_and_si256(_mm256_cmpgt_epi32(r, _mm256_set1_epi32(43)), _mm256_set1_epi32(44)));
    } else {
      r = _mm256_and_si256(r, _mm256_set1_epi32(15));
    }
    store_avx2(b + i, r);
  }
}

}  // namespace
}  // namespace vesk::mldsa::avx2

using namespace vesk::mldsa::avx2;

extern "C" {

VESK_AVX2_FN void mldsa_avx2_poly_caddq_avx2(int32_t a[256]) {
  const __m256i q = _mm256_set1_epi32(vesk::mldsa::kQ);
  for (int i = 0; i < 256; i += 8) {
    const __m256i x = load_avx2(a + i);
    store_avx2(a + i, _mm256_add_epi32(x, _mm256_and_si256(q, _mm256_srai_epi32(x, 31))));
  }
}

// Folds |a_i| of the whole polynomial into one maximum and compares once: no early exit.
VESK_AVX2_FN int mldsa_avx2_mld_poly_chknorm_avx2(const int32_t a[256], int32_t bound) {
  if (bound <= 0) {
    return 1;  // no magnitude is below a bound of 0 or less (the bound is public)
  }
  __m256i max = _mm256_setzero_si256();
  for (int i = 0; i < 256; i += 8) {
    max = _mm256_max_epu32(max, _mm256_abs_epi32(load_avx2(a + i)));
  }
  // max >= bound as an unsigned comparison, so that |INT32_MIN| (read as 2^31) fails too.
  const __m256i over = _mm256_cmpeq_epi32(_mm256_max_epu32(max, _mm256_set1_epi32(bound)), max);
  return _mm256_testz_si256(over, over) ? 0 : 1;
}

VESK_AVX2_FN void mldsa_avx2_mld_poly_decompose_88_avx2(int32_t a1[256], int32_t a[256]) {
  poly_decompose_avx2<88>(a1, a);
}
VESK_AVX2_FN void mldsa_avx2_mld_poly_decompose_32_avx2(int32_t a1[256], int32_t a[256]) {
  poly_decompose_avx2<32>(a1, a);
}
VESK_AVX2_FN void mldsa_avx2_mld_poly_use_hint_88_avx2(int32_t b[256], const int32_t a[256],
                                                       const int32_t h[256]) {
  poly_use_hint_avx2<88>(b, a, h);
}
VESK_AVX2_FN void mldsa_avx2_mld_poly_use_hint_32_avx2(int32_t b[256], const int32_t a[256],
                                                       const int32_t h[256]) {
  poly_use_hint_avx2<32>(b, a, h);
}

}  // extern "C"
