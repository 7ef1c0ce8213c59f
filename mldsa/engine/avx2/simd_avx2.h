// Inline AVX2 helpers of the ML-DSA back-end: Montgomery products in vector form and the 8x8
// transpose of 32-bit lanes. Every helper carries the AVX2 target attribute and "avx2" in its
// name, so no portable code can ever pick up one of its copies.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "common/cpu.h"

namespace vesk::mldsa::avx2 {

static inline VESK_AVX2_FN __m256i load_avx2(const std::int32_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
static inline VESK_AVX2_FN void store_avx2(std::int32_t *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// Moves the odd 32-bit lanes into the even positions (the ones _mm256_mul_epi32 reads).
static inline VESK_AVX2_FN __m256i odd_lanes_avx2(__m256i v) { return _mm256_srli_epi64(v, 32); }

// Joins the high halves of the 64-bit lanes of even (for the even 32-bit lanes) and odd (for the
// odd lanes) into one vector of 32-bit results.
static inline VESK_AVX2_FN __m256i join_high_avx2(__m256i even, __m256i odd) {
  return _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
}

// Montgomery product of a with the constant pair (zeta * q^-1 mod 2^32, zeta), lane by lane:
// t := low32(a * zeta_qinv); r := high32(a * zeta) - high32(t * q). The low halves of the two
// 64-bit products agree, so r is the high half of their exact difference: equal, value for
// value, to the Montgomery reduction of a * zeta, in (-q, q). t takes one 32-bit multiplication
// for all eight lanes; the odd lanes of zeta are passed in even position (zeta_odd) so that
// loops hoist their extraction.
static inline VESK_AVX2_FN __m256i montmul_avx2(__m256i a, __m256i zeta_qinv, __m256i zeta, __m256i zeta_odd,
                                                __m256i q) {
  const __m256i t = _mm256_mullo_epi32(a, zeta_qinv);
  const __m256i tq_even = _mm256_mul_epi32(t, q);
  const __m256i tq_odd = _mm256_mul_epi32(odd_lanes_avx2(t), q);
  const __m256i p_even = _mm256_mul_epi32(a, zeta);
  const __m256i p_odd = _mm256_mul_epi32(odd_lanes_avx2(a), zeta_odd);
  return join_high_avx2(_mm256_sub_epi64(p_even, tq_even), _mm256_sub_epi64(p_odd, tq_odd));
}

// Montgomery reduction of two vectors of 64-bit sums (even lanes, odd lanes) into one vector
// of eight 32-bit results: t := low32(s) * q^-1; r := (s - t * q) / 2^32.
static inline VESK_AVX2_FN __m256i montreduce64_avx2(__m256i sum_even, __m256i sum_odd, __m256i qinv,
                                                     __m256i q) {
  const __m256i tq_even = _mm256_mul_epi32(_mm256_mul_epi32(sum_even, qinv), q);
  const __m256i tq_odd = _mm256_mul_epi32(_mm256_mul_epi32(sum_odd, qinv), q);
  return join_high_avx2(_mm256_sub_epi64(sum_even, tq_even), _mm256_sub_epi64(sum_odd, tq_odd));
}

// Transposes the 8x8 matrix of 32-bit values held in r[0..7] (row i in r[i]).
static inline VESK_AVX2_FN void transpose8x8_avx2(__m256i r[8]) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

}  // namespace vesk::mldsa::avx2
