// Uniform rejection sampling (FIPS 203, Algorithm 7, SampleNTT parse) sixteen candidates (two
// 12-byte groups of eight) at a time.
// The accept/reject pattern drives a table lookup and the count; it belongs to candidates of a
// public matrix, and rejected candidates are discarded, as the standard allows.
#include <immintrin.h>

#include <cstring>

#include "common/cpu.h"
#include "mlkem/engine/avx2/simd_avx2.h"
#include "mlkem/engine/sampling.h"
#include "vesk/engine/mlkem_avx2.h"

namespace {
constexpr unsigned kN = vesk::mlkem::kN;
}  // namespace

extern "C" {

VESK_AVX2_FN unsigned int mlkem_avx2_rej_uniform_asm(int16_t *r, const uint8_t *buf, unsigned int buflen,
                                                     const uint8_t *table) {
  // The accepted values go straight into r while a step's full 16-byte stores end inside it
  // (count + 16 <= 256); the last ones, from kSpillFrom on, into a spill buffer with room for
  // those stores, which is copied into r at the end (a few values, rather than a copy of the
  // whole polynomial). r[count..255] may hold rejected candidates on return.
  constexpr unsigned kSpillFrom = kN - 16;
  alignas(16) int16_t spill[32];
  unsigned spilled_from = kN;  // the count at the first store into the spill buffer
  const auto dst = [&](unsigned count) {
    if (count <= kSpillFrom) {
      return r + count;
    }
    if (spilled_from == kN) {
      spilled_from = count;
    }
    return spill + (count - kSpillFrom);
  };
  const __m128i pick = _mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11);
  const __m256i pick2 = _mm256_broadcastsi128_si256(pick);
  const __m256i bound = _mm256_set1_epi16(vesk::mlkem::kQ), low12 = _mm256_set1_epi16(0x0FFF);
  unsigned count = 0, pos = 0;
  // Two 12-byte groups per step, one in each 128-bit half: the same expansion, comparison and
  // table compaction as one group at a time, with the group at pos stored before the group at
  // pos + 12, so the accepted values keep their order.
  for (; count < kN && pos + 24 <= buflen; pos += 24) {
    __m128i lo, hi;
    if (pos + 28 <= buflen) {
      lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + pos));
      hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + pos + 12));
    } else {  // the last pair: never read past the end of the buffer
      alignas(16) uint8_t tail[32] = {};
      std::memcpy(tail, buf + pos, 24);
      lo = _mm_load_si128(reinterpret_cast<const __m128i *>(tail));
      hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail + 12));
    }
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    v = _mm256_shuffle_epi8(v, pick2);
    v = _mm256_blend_epi16(_mm256_and_si256(v, low12), _mm256_srli_epi16(v, 4), 0xAA);
    const __m256i ok = _mm256_cmpgt_epi16(bound, v);
    const auto masks =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(ok, _mm256_setzero_si256())));
    const unsigned mask0 = masks & 0xFF, mask1 = (masks >> 16) & 0xFF;
    const __m128i ctl0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table + 16 * mask0));
    const __m128i ctl1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table + 16 * mask1));
    const unsigned count1 = count + static_cast<unsigned>(__builtin_popcount(mask0));
    if (count <= kSpillFrom) {  // both stores end inside r: count1 <= count + 8
      _mm_storeu_si128(reinterpret_cast<__m128i *>(r + count),
                       _mm_shuffle_epi8(_mm256_castsi256_si128(v), ctl0));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(r + count1),
                       _mm_shuffle_epi8(_mm256_extracti128_si256(v, 1), ctl1));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst(count)),
                       _mm_shuffle_epi8(_mm256_castsi256_si128(v), ctl0));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(dst(count1)),
                       _mm_shuffle_epi8(_mm256_extracti128_si256(v, 1), ctl1));
    }
    count = count1 + static_cast<unsigned>(__builtin_popcount(mask1));
  }
  // A last single group (an odd number of groups).
  const __m128i bound1 = _mm_set1_epi16(vesk::mlkem::kQ);
  for (; count < kN && pos + 12 <= buflen; pos += 12) {
    __m128i v;
    if (pos + 16 <= buflen) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(buf + pos));
    } else {  // the last group: never read past the end of the buffer
      alignas(16) uint8_t tail[16] = {};
      std::memcpy(tail, buf + pos, 12);
      v = _mm_load_si128(reinterpret_cast<const __m128i *>(tail));
    }
    v = _mm_shuffle_epi8(v, pick);
    v = _mm_blend_epi16(_mm_and_si128(v, _mm_set1_epi16(0x0FFF)), _mm_srli_epi16(v, 4), 0xAA);
    __m128i ok = _mm_cmpgt_epi16(bound1, v);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ok, _mm_setzero_si128())));
    __m128i ctl = _mm_loadu_si128(reinterpret_cast<const __m128i *>(table + 16 * mask));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst(count)), _mm_shuffle_epi8(v, ctl));
    count += static_cast<unsigned>(__builtin_popcount(mask));
  }
  if (count > kN) {
    count = kN;
  }
  for (unsigned i = spilled_from; i < count; ++i) {
    r[i] = spill[i - kSpillFrom];
  }
  return count;
}

// The vector parser covers a fresh buffer of whole 12-byte groups; any other case continues
// the scalar parse from where the count stands.
unsigned int mlk_rej_uniform(int16_t *r, unsigned int count, const uint8_t *buf, unsigned int buflen) {
  if (count == 0 && buflen % 12 == 0) {
    return mlkem_avx2_rej_uniform_asm(r, buf, buflen, &mlkem_avx2_rej_uniform_table[0][0]);
  }
  return vesk::mlkem::ref::rej_uniform(r, count, buf, buflen);
}

}  // extern "C"
