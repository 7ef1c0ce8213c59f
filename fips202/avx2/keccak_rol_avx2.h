// The lane rotations of the AVX2 4-way Keccak-f[1600], in the AVX2 and AVX-512VL forms, shared by every code
// that runs its rounds on 256-bit vectors of lanes (the 4-way permutation here, the SLH-DSA chain steps).
// Vector shifts are the bottleneck (there is no 64-bit vector rotate in AVX2), so rotations by a
// whole number of bytes are shuffles, and a rotation by 8k + 1 is a shuffle and x + x.
#pragma once

#include <immintrin.h>

#include "common/cpu.h"

namespace vesk::fips202::avx2 {

// Rotation of each 64-bit word left by n; the byte-multiple rotations 8 and 56 are one shuffle.
template <int n>
inline VESK_AVX2_FN __attribute__((always_inline)) __m256i rol_avx2(__m256i x) {
  if constexpr (n == 0) {
    return x;
  } else if constexpr (n == 1) {
    // x + x is the left shift by one on any vector ALU, sparing the shift unit.
    return _mm256_or_si256(_mm256_add_epi64(x, x), _mm256_srli_epi64(x, 63));
  } else if constexpr (n == 8) {
    const __m256i shuffle = _mm256_setr_epi8(7, 0, 1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14, 7, 0, 1, 2,
                                             3, 4, 5, 6, 15, 8, 9, 10, 11, 12, 13, 14);
    return _mm256_shuffle_epi8(x, shuffle);
  } else if constexpr (n == 56) {
    const __m256i shuffle = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8, 1, 2, 3, 4,
                                             5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8);
    return _mm256_shuffle_epi8(x, shuffle);
  } else if constexpr (n == 25 || n == 41) {
    // A whole-byte rotation by n - 1 as one shuffle, then a rotation by one.
    constexpr int k = (n - 1) / 8;
    const __m256i shuffle = _mm256_setr_epi8(
        (8 - k) % 8, (9 - k) % 8, (10 - k) % 8, (11 - k) % 8, (12 - k) % 8, (13 - k) % 8, (14 - k) % 8,
        (15 - k) % 8, 8 + (8 - k) % 8, 8 + (9 - k) % 8, 8 + (10 - k) % 8, 8 + (11 - k) % 8, 8 + (12 - k) % 8,
        8 + (13 - k) % 8, 8 + (14 - k) % 8, 8 + (15 - k) % 8, (8 - k) % 8, (9 - k) % 8, (10 - k) % 8,
        (11 - k) % 8, (12 - k) % 8, (13 - k) % 8, (14 - k) % 8, (15 - k) % 8, 8 + (8 - k) % 8,
        8 + (9 - k) % 8, 8 + (10 - k) % 8, 8 + (11 - k) % 8, 8 + (12 - k) % 8, 8 + (13 - k) % 8,
        8 + (14 - k) % 8, 8 + (15 - k) % 8);
    const __m256i y = _mm256_shuffle_epi8(x, shuffle);
    return _mm256_or_si256(_mm256_add_epi64(y, y), _mm256_srli_epi64(y, 63));
  } else {
    return _mm256_or_si256(_mm256_slli_epi64(x, n), _mm256_srli_epi64(x, 64 - n));
  }
}

#define VESK_AVX512VL_FN __attribute__((target("avx2,avx512f,avx512vl")))

// The same with AVX-512VL's vprolq.
template <int n>
inline VESK_AVX512VL_FN __attribute__((always_inline)) __m256i rol_avx512vl(__m256i x) {
  if constexpr (n == 0) {
    return x;
  } else {
    return _mm256_rol_epi64(x, n);
  }
}

}  // namespace vesk::fips202::avx2
