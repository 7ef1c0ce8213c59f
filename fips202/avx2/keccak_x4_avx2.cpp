// AVX2 4-way Keccak-f[1600]: lane i of the four states (25 lanes apart) is gathered into one
// 256-bit vector with 4x4 transposes of 64-bit words, the 24 rounds run on 25 such vectors with
// the same round code as the portable permutation, and the lanes are scattered back in place.
// The rotations (fips202/avx2/keccak_rol_avx2.h) spare the vector shifts.
// keccakf1600x4_permute_avx512vl is the same code on the same 256-bit vectors for processors with
// AVX-512VL, whose vprolq rotates in one instruction and whose vpternlogq merges the three-input
// XORs of theta and the XOR-AND-NOT of chi; keccakf1600x4_permute_wide takes the form
// the implementation selector has in force (common/impl.h): AVX-512VL where cpu::avx512vl_usable().
#include "fips202/avx2/keccak_x4_avx2.h"

#include <immintrin.h>

#include <atomic>
#include <cstdint>

#include "common/cpu.h"
#include "common/impl.h"
#include "fips202/avx2/keccak_rol_avx2.h"
#include "fips202/keccak_constants.h"
#include "vesk/hash.h"

namespace vesk::fips202::avx2 {

namespace {

constexpr auto kRho = keccak_rho_offsets;

#define VESK_K_XOR(a, b) _mm256_xor_si256((a), (b))
#define VESK_K_ANDN(a, b) _mm256_andnot_si256((a), (b))
#define VESK_K_ROL(a, n) rol_avx2<(n)>(a)
#define VESK_K_RC(i) _mm256_set1_epi64x(static_cast<long long>(keccak_round_constants[(i)]))
#include "fips202/keccak_round.inc"

// 4x4 transpose of 64-bit words: row j of the input becomes column j of the output.
inline VESK_AVX2_FN __attribute__((always_inline)) void transpose4_avx2(__m256i &r0, __m256i &r1, __m256i &r2,
                                                                        __m256i &r3) {
  const __m256i t0 = _mm256_unpacklo_epi64(r0, r1);
  const __m256i t1 = _mm256_unpackhi_epi64(r0, r1);
  const __m256i t2 = _mm256_unpacklo_epi64(r2, r3);
  const __m256i t3 = _mm256_unpackhi_epi64(r2, r3);
  r0 = _mm256_permute2x128_si256(t0, t2, 0x20);
  r1 = _mm256_permute2x128_si256(t1, t3, 0x20);
  r2 = _mm256_permute2x128_si256(t0, t2, 0x31);
  r3 = _mm256_permute2x128_si256(t1, t3, 0x31);
}

inline VESK_AVX2_FN __attribute__((always_inline)) __m256i load_avx2(const std::uint64_t *p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

inline VESK_AVX2_FN __attribute__((always_inline)) void store_avx2(std::uint64_t *p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}

// Lanes i .. i + 3 of the four states into four vectors (one lane each, state j in word j).
inline VESK_AVX2_FN __attribute__((always_inline)) void gather4_avx2(const std::uint64_t *s, int i,
                                                                     __m256i &l0, __m256i &l1, __m256i &l2,
                                                                     __m256i &l3) {
  l0 = load_avx2(s + i);
  l1 = load_avx2(s + 25 + i);
  l2 = load_avx2(s + 50 + i);
  l3 = load_avx2(s + 75 + i);
  transpose4_avx2(l0, l1, l2, l3);
}

// The inverse: four lane vectors back to lanes i .. i + 3 of the four states.
inline VESK_AVX2_FN __attribute__((always_inline)) void scatter4_avx2(std::uint64_t *s, int i, __m256i l0,
                                                                      __m256i l1, __m256i l2, __m256i l3) {
  transpose4_avx2(l0, l1, l2, l3);
  store_avx2(s + i, l0);
  store_avx2(s + 25 + i, l1);
  store_avx2(s + 50 + i, l2);
  store_avx2(s + 75 + i, l3);
}

}  // namespace

// The permutation of the four states at the local pointer s: gather the lanes into vectors, 24 rounds with
// the lane operations the VESK_K_* macros name where the body is expanded, scatter them back.
#define VESK_KECCAK_X4_PERMUTE()                                                            \
  __m256i A00, A10, A20, A30, A40, A01, A11, A21, A31, A41, A02, A12, A22, A32, A42;        \
  __m256i A03, A13, A23, A33, A43, A04, A14, A24, A34, A44;                                 \
  __m256i E00, E10, E20, E30, E40, E01, E11, E21, E31, E41, E02, E12, E22, E32, E42;        \
  __m256i E03, E13, E23, E33, E43, E04, E14, E24, E34, E44;                                 \
  __m256i c0, c1, c2, c3, c4, d0, d1, d2, d3, d4, b0, b1, b2, b3, b4;                       \
  gather4_avx2(s, 0, A00, A10, A20, A30);                                                   \
  gather4_avx2(s, 4, A40, A01, A11, A21);                                                   \
  gather4_avx2(s, 8, A31, A41, A02, A12);                                                   \
  gather4_avx2(s, 12, A22, A32, A42, A03);                                                  \
  gather4_avx2(s, 16, A13, A23, A33, A43);                                                  \
  gather4_avx2(s, 20, A04, A14, A24, A34);                                                  \
  A44 = _mm256_set_epi64x(static_cast<long long>(s[99]), static_cast<long long>(s[74]),     \
                          static_cast<long long>(s[49]), static_cast<long long>(s[24]));    \
  _Pragma("GCC unroll 3") for (int round = 0; round < 24; round += 2) {                     \
    VESK_KECCAK_ROUND(A, E, round);                                                         \
    VESK_KECCAK_ROUND(E, A, round + 1);                                                     \
  }                                                                                         \
  scatter4_avx2(s, 0, A00, A10, A20, A30);                                                  \
  scatter4_avx2(s, 4, A40, A01, A11, A21);                                                  \
  scatter4_avx2(s, 8, A31, A41, A02, A12);                                                  \
  scatter4_avx2(s, 12, A22, A32, A42, A03);                                                 \
  scatter4_avx2(s, 16, A13, A23, A33, A43);                                                 \
  scatter4_avx2(s, 20, A04, A14, A24, A34);                                                 \
  const __m128i low = _mm256_castsi256_si128(A44), high = _mm256_extracti128_si256(A44, 1); \
  s[24] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(low));                               \
  s[49] = static_cast<std::uint64_t>(_mm_extract_epi64(low, 1));                            \
  s[74] = static_cast<std::uint64_t>(_mm_cvtsi128_si64(high));                              \
  s[99] = static_cast<std::uint64_t>(_mm_extract_epi64(high, 1));

VESK_AVX2_FN void keccakf1600x4_permute_avx2(std::uint64_t *s) noexcept { VESK_KECCAK_X4_PERMUTE(); }

#undef VESK_K_ROL
#define VESK_K_ROL(a, n) rol_avx512vl<(n)>(a)

VESK_AVX512VL_FN void keccakf1600x4_permute_avx512vl(std::uint64_t *s) noexcept { VESK_KECCAK_X4_PERMUTE(); }

void keccakf1600x4_permute_wide(std::uint64_t *s) noexcept {
  using impl::Family, impl::Variant;
  if (impl::chosen(Family::kKeccakX4) == Variant::kAvx512vl) {
    impl::record(Family::kKeccakX4, Variant::kAvx512vl);
    keccakf1600x4_permute_avx512vl(s);
  } else {
    impl::record(Family::kKeccakX4, Variant::kAvx2);
    keccakf1600x4_permute_avx2(s);
  }
}

}  // namespace vesk::fips202::avx2

extern "C" {

// The AVX2 builds' 4-way permutation under each engine family's name; one implementation.
VESK_AVX2_FN void mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds(uint64_t *states) {
  vesk::fips202::avx2::keccakf1600x4_permute_avx2(states);
}

VESK_AVX2_FN void mldsa_avx2_KeccakP1600times4_PermuteAll_24rounds(uint64_t *states) {
  vesk::fips202::avx2::keccakf1600x4_permute_avx2(states);
}

}  // extern "C"
