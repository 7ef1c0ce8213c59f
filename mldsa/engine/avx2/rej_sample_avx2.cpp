// The vectorised rejection samplers of the ML-DSA AVX2 back-end: FIPS 204 RejNTTPoly
// (Algorithm 30) over the first 840-byte buffer and RejBoundedPoly (Algorithm 31) over the
// first one or two SHAKE256 blocks. Each vector step tests eight candidates, turns their
// acceptance into an 8-bit mask and stores the accepted ones in order with one look-up of the
// compaction table; when fewer than eight places are left, or the input runs short, the scalar
// rule takes over at the first candidate not yet examined. Branches and table indices depend
// only on which candidates are accepted, the pattern the standard itself discloses; for
// RejBoundedPoly, whose candidates come from the secret rho', those decisions are declassified
// where they are taken.
#include "common/declassify.h"
#include "mldsa/engine/avx2/simd_avx2.h"
#include "mldsa/engine/avx2/tables_avx2.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa::avx2 {
namespace {

constexpr int kN = 256;
constexpr int kUniformBytes = 840;     // 5 SHAKE128 blocks
constexpr int kLastUniformStep = 792;  // a 32-byte load from here still ends inside the buffer

// Stores the lanes of x selected by the 8-bit mask, in lane order, at out; writes all eight
// lanes (the caller keeps eight places free) and returns the number selected.
static inline VESK_AVX2_FN int compact_store_avx2(std::int32_t *out, __m256i x, int mask) {
  const __m128i order =
      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(mldsa_avx2_mld_rej_uniform_table[mask]));
  store_avx2(out, _mm256_permutevar8x32_epi32(x, _mm256_cvtepu8_epi32(order)));
  return __builtin_popcount(static_cast<unsigned>(mask));
}

// Eight nibbles of four bytes, low nibble before high nibble of each byte, one per 32-bit lane.
static inline VESK_AVX2_FN __m256i nibbles_avx2(__m128i bytes, int group) {
  const __m128i spread = _mm_add_epi8(_mm_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0),
                                      _mm_set1_epi8(static_cast<char>(4 * group)));
  const __m256i wide = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(bytes, spread));
  return _mm256_and_si256(_mm256_srlv_epi32(wide, _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4)),
                          _mm256_set1_epi32(15));
}

// The coefficient of an accepted nibble v: 2 - (v mod 5) for eta = 2 (v < 15), 4 - v for eta = 4.
// v mod 5 = v - 5 * ((13 v) >> 6) for v < 15, without a division.
static inline VESK_AVX2_FN __m256i eta_values_avx2(__m256i v, int eta) {
  if (eta == 4) {
    return _mm256_sub_epi32(_mm256_set1_epi32(4), v);
  }
  const __m256i quotient = _mm256_srli_epi32(_mm256_mullo_epi16(v, _mm256_set1_epi32(13)), 6);
  const __m256i five_q = _mm256_add_epi32(_mm256_slli_epi32(quotient, 2), quotient);
  return _mm256_add_epi32(_mm256_sub_epi32(_mm256_set1_epi32(2), v), five_q);
}

inline std::int32_t eta_value(unsigned v, int eta) {
  if (eta == 4) {
    return 4 - static_cast<std::int32_t>(v);
  }
  const unsigned quotient = (v * 13) >> 6;
  return 2 - static_cast<std::int32_t>(v - 5 * quotient);
}

template <int Eta>
static inline VESK_AVX2_FN int rej_eta_avx2(std::int32_t *a, const std::uint8_t *buf) {
  constexpr int len = Eta == 2 ? 136 : 272;
  constexpr unsigned accept_below = Eta == 2 ? 15 : 9;
  const __m256i bound = _mm256_set1_epi32(static_cast<std::int32_t>(accept_below));
  int ctr = 0;
  int pos = 0;
  bool vector_done = false;
  while (!vector_done && pos + 16 <= len) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + pos));
    for (int group = 0; group < 4; ++group) {
      const __m256i v = nibbles_avx2(bytes, group);
      const int mask =
          vesk::ct::declassified(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(bound, v))));
      ctr += compact_store_avx2(a + ctr, eta_values_avx2(v, Eta), mask);
      pos += 4;
      if (ctr > kN - 8) {
        vector_done = true;
        break;
      }
    }
  }
  // Scalar rule from the first byte not yet processed: low nibble, then the high nibble if
  // the polynomial still needs coefficients.
  while (ctr < kN && pos < len) {
    const unsigned lo = buf[pos] & 15u, hi = buf[pos] >> 4;
    ++pos;
    const bool take_lo = vesk::ct::declassified(lo < accept_below);
    const bool take_hi = vesk::ct::declassified(hi < accept_below);
    if (take_lo) {
      a[ctr++] = eta_value(lo, Eta);
    }
    if (ctr < kN && take_hi) {
      a[ctr++] = eta_value(hi, Eta);
    }
  }
  return ctr;
}

}  // namespace
}  // namespace vesk::mldsa::avx2

using namespace vesk::mldsa::avx2;

extern "C" {

VESK_AVX2_FN int mldsa_avx2_mld_rej_uniform_avx2(int32_t a[256], const uint8_t buf[840]) {
  // Candidates 0..3 come from bytes 0..11 of the step, 4..7 from bytes 12..23: the 64-bit
  // permutation puts bytes 0..15 in the low lane and 8..23 in the high lane, and the byte
  // shuffle places each 3-byte group into its 32-bit lane.
  const __m256i shuffle = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1,
                                           7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const __m256i low23 = _mm256_set1_epi32(0x7FFFFF);
  const __m256i q = _mm256_set1_epi32(vesk::mldsa::kQ);
  int ctr = 0;
  int pos = 0;
  while (ctr <= kN - 8 && pos <= kLastUniformStep) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(buf + pos));
    x = _mm256_permute4x64_epi64(x, 0x94);
    x = _mm256_and_si256(_mm256_shuffle_epi8(x, shuffle), low23);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(q, x)));
    ctr += compact_store_avx2(a + ctr, x, mask);
    pos += 24;
  }
  while (ctr < kN && pos + 3 <= kUniformBytes) {
    const std::uint32_t candidate = buf[pos] | (static_cast<std::uint32_t>(buf[pos + 1]) << 8) |
                                    (static_cast<std::uint32_t>(buf[pos + 2] & 0x7F) << 16);
    pos += 3;
    if (candidate < static_cast<std::uint32_t>(vesk::mldsa::kQ)) {
      a[ctr++] = static_cast<std::int32_t>(candidate);
    }
  }
  return ctr;
}

VESK_AVX2_FN int mldsa_avx2_mld_rej_uniform_eta2_avx2(int32_t a[256], const uint8_t buf[136]) {
  return rej_eta_avx2<2>(a, buf);
}

VESK_AVX2_FN int mldsa_avx2_mld_rej_uniform_eta4_avx2(int32_t a[256], const uint8_t buf[272]) {
  return rej_eta_avx2<4>(a, buf);
}

}  // extern "C"
