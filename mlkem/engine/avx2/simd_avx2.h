// Vector building blocks of the AVX2 ML-KEM routines: 16 coefficients per register, Montgomery
// and Barrett reduction in 16-bit lanes, the butterflies and the register exchanges that move
// one index bit between the register number and the lane number.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "common/cpu.h"
#include "mlkem/engine/avx2/tables_avx2.h"

namespace vesk::mlkem::avx2 {

using Vec = __m256i;

static inline VESK_AVX2_FN Vec load_avx2(const std::int16_t *p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(p));
}
static inline VESK_AVX2_FN void store_avx2(std::int16_t *p, Vec v) {
  _mm256_store_si256(reinterpret_cast<__m256i *>(p), v);
}
static inline VESK_AVX2_FN Vec q_avx2() { return _mm256_set1_epi16(kQ); }

// Montgomery product by a constant given with its twisted form: a · z · 2^-16 mod q.
static inline VESK_AVX2_FN Vec mont_const_avx2(Vec a, Vec z_twisted, Vec z) {
  Vec lo = _mm256_mullo_epi16(a, z_twisted);
  Vec hi = _mm256_mulhi_epi16(a, z);
  return _mm256_sub_epi16(hi, _mm256_mulhi_epi16(lo, q_avx2()));
}

// Montgomery product of two variable vectors: a · b · 2^-16 mod q, in (-q, q) for |a · b| < 2^15 · q.
static inline VESK_AVX2_FN Vec mont_mul_avx2(Vec a, Vec b) {
  Vec lo = _mm256_mullo_epi16(a, b);
  Vec hi = _mm256_mulhi_epi16(a, b);
  Vec u = _mm256_mullo_epi16(lo, _mm256_set1_epi16(kQinv));
  return _mm256_sub_epi16(hi, _mm256_mulhi_epi16(u, q_avx2()));
}

// Barrett reduction with t = round(a · 20159 / 2^26), the same quotient as the portable
// reduction, so the result is the same representative in [-1664, 1664].
static inline VESK_AVX2_FN Vec barrett_avx2(Vec a) {
  Vec t = _mm256_mulhi_epi16(a, _mm256_set1_epi16(20159));
  t = _mm256_mulhrs_epi16(t, _mm256_set1_epi16(32));
  return _mm256_sub_epi16(a, _mm256_mullo_epi16(t, q_avx2()));
}

// Cooley-Tukey butterfly: t = b · ζ; (a, b) := (a + t, a - t).
static inline VESK_AVX2_FN void ct_butterfly_avx2(Vec &a, Vec &b, Vec zt, Vec z) {
  Vec t = mont_const_avx2(b, zt, z);
  b = _mm256_sub_epi16(a, t);
  a = _mm256_add_epi16(a, t);
}

// Gentleman-Sande butterfly: (a, b) := (a + b, (b - a) · ζ).
static inline VESK_AVX2_FN void gs_butterfly_avx2(Vec &a, Vec &b, Vec zt, Vec z) {
  Vec d = _mm256_sub_epi16(b, a);
  a = _mm256_add_epi16(a, b);
  b = mont_const_avx2(d, zt, z);
}

// Register exchanges. Each takes the elements of A and B whose lane bit (128-bit half, 64-bit,
// 32-bit or 16-bit position) is 0 into A and those where it is 1 into B, interleaved so that
// the lane bit now tells A from B. Each is its own inverse.
static inline VESK_AVX2_FN void exchange128_avx2(Vec &a, Vec &b) {
  Vec t = _mm256_permute2x128_si256(a, b, 0x20);
  b = _mm256_permute2x128_si256(a, b, 0x31);
  a = t;
}
static inline VESK_AVX2_FN void exchange64_avx2(Vec &a, Vec &b) {
  Vec t = _mm256_unpacklo_epi64(a, b);
  b = _mm256_unpackhi_epi64(a, b);
  a = t;
}
static inline VESK_AVX2_FN void exchange32_avx2(Vec &a, Vec &b) {
  Vec t = _mm256_blend_epi32(a, _mm256_slli_epi64(b, 32), 0xAA);
  b = _mm256_blend_epi32(_mm256_srli_epi64(a, 32), b, 0xAA);
  a = t;
}
static inline VESK_AVX2_FN void exchange16_avx2(Vec &a, Vec &b) {
  Vec t = _mm256_blend_epi16(a, _mm256_slli_epi32(b, 16), 0xAA);
  b = _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA);
  a = t;
}

// The eight registers of one half (128 coefficients) go from natural order (register i holds
// coefficients 16i .. 16i + 15) to the transposed NTT order through four exchanges; register i
// then belongs at memory row kOrderRow[i]. The inverse runs the exchanges backwards.
inline constexpr int kOrderRow[8] = {0, 2, 4, 6, 1, 3, 5, 7};

static inline VESK_AVX2_FN void natural_to_ntt_order_avx2(Vec (&x)[8]) {
  for (int i = 0; i < 4; ++i) {
    exchange128_avx2(x[i], x[i + 4]);
  }
  for (int i : {0, 1, 4, 5}) {
    exchange64_avx2(x[i], x[i + 2]);
  }
  for (int i : {0, 2, 4, 6}) {
    exchange32_avx2(x[i], x[i + 1]);
  }
  for (int i = 0; i < 4; ++i) {
    exchange16_avx2(x[i], x[i + 4]);
  }
}
static inline VESK_AVX2_FN void ntt_order_to_natural_avx2(Vec (&x)[8]) {
  for (int i = 0; i < 4; ++i) {
    exchange16_avx2(x[i], x[i + 4]);
  }
  for (int i : {0, 2, 4, 6}) {
    exchange32_avx2(x[i], x[i + 1]);
  }
  for (int i : {0, 1, 4, 5}) {
    exchange64_avx2(x[i], x[i + 2]);
  }
  for (int i = 0; i < 4; ++i) {
    exchange128_avx2(x[i], x[i + 4]);
  }
}

}  // namespace vesk::mlkem::avx2
