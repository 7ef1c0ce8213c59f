// AVX2 forward and inverse NTT (FIPS 203, Algorithms 9 and 10), the order conversion and the
// coefficient-wise reductions.
//
// Within each half of 128 coefficients, the index bits b6..b0 are spread over the register
// number (3 bits) and the lane number (4 bits). Every butterfly level pairs indices that differ
// in one bit; before a level, one exchange moves that bit into the register number, so that
// each butterfly works on two whole registers. After the last level the lanes hold b6..b3 and
// the registers b2..b0: that is the transposed order in which the NTT domain is kept.
#include <immintrin.h>

#include "common/cpu.h"
#include "mlkem/engine/avx2/simd_avx2.h"
#include "vesk/engine/mlkem_avx2.h"

namespace vesk::mlkem::avx2 {
namespace {

// Twiddle vectors of level l (2..7) of one half: a twisted vector followed by a plain one.
struct Twiddle {
  Vec twisted, plain;
};

static inline VESK_AVX2_FN Twiddle twiddle_avx2(const std::int16_t *qd, int offset) {
  return {load_avx2(qd + offset), load_avx2(qd + offset + 16)};
}

// Lane reversal (lane l <- lane 15 - l): reverse the words of each 128-bit lane, then swap the
// two lanes. The inverse transform reads the forward twiddles of the other half this way: its
// block m of a level uses the forward twiddle of block (blocks - 1 - m).
static inline VESK_AVX2_FN Vec reverse_lanes_avx2(Vec v, Vec word_reverse) {
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, word_reverse), 0x4E);
}
static inline VESK_AVX2_FN Twiddle reversed_twiddle_avx2(const std::int16_t *qd, int offset,
                                                         Vec word_reverse) {
  return {reverse_lanes_avx2(load_avx2(qd + offset), word_reverse),
          reverse_lanes_avx2(load_avx2(qd + offset + 16), word_reverse)};
}

static inline VESK_AVX2_FN void ntt_half_avx2(std::int16_t *p, const std::int16_t *qd, int half) {
  Vec x[8];
  for (int i = 0; i < 8; ++i) {
    x[i] = load_avx2(p + 16 * i);
  }
  Twiddle t = twiddle_avx2(qd, qoff::level(half, 2));
  for (int i = 0; i < 4; ++i) {
    ct_butterfly_avx2(x[i], x[i + 4], t.twisted, t.plain);  // b6
  }
  for (int i = 0; i < 4; ++i) {
    exchange128_avx2(x[i], x[i + 4]);
  }
  t = twiddle_avx2(qd, qoff::level(half, 3));
  for (int i : {0, 1, 4, 5}) {
    ct_butterfly_avx2(x[i], x[i + 2], t.twisted, t.plain);  // b5
  }
  for (int i : {0, 1, 4, 5}) {
    exchange64_avx2(x[i], x[i + 2]);
  }
  t = twiddle_avx2(qd, qoff::level(half, 4));
  for (int i : {0, 2, 4, 6}) {
    ct_butterfly_avx2(x[i], x[i + 1], t.twisted, t.plain);  // b4
  }
  for (int i : {0, 2, 4, 6}) {
    exchange32_avx2(x[i], x[i + 1]);
  }
  t = twiddle_avx2(qd, qoff::level(half, 5));
  for (int i = 0; i < 4; ++i) {
    ct_butterfly_avx2(x[i], x[i + 4], t.twisted, t.plain);  // b3
  }
  for (int i = 0; i < 4; ++i) {
    exchange16_avx2(x[i], x[i + 4]);
  }
  t = twiddle_avx2(qd, qoff::level(half, 6));
  for (int i : {0, 1, 4, 5}) {
    ct_butterfly_avx2(x[i], x[i + 2], t.twisted, t.plain);  // b2
  }
  Twiddle even = twiddle_avx2(qd, qoff::level(half, 7));
  Twiddle odd = twiddle_avx2(qd, qoff::level(half, 7) + 32);
  ct_butterfly_avx2(x[0], x[1], even.twisted, even.plain);  // b1; the twiddle index ends in b2
  ct_butterfly_avx2(x[4], x[5], even.twisted, even.plain);
  ct_butterfly_avx2(x[2], x[3], odd.twisted, odd.plain);
  ct_butterfly_avx2(x[6], x[7], odd.twisted, odd.plain);
  for (int i = 0; i < 8; ++i) {
    store_avx2(p + 16 * kOrderRow[i], x[i]);
  }
}

static inline VESK_AVX2_FN void invntt_half_avx2(std::int16_t *p, const std::int16_t *qd, int half) {
  const Vec rev = load_avx2(qd + qoff::kWordReverse);
  const int other = 1 - half;
  Vec x[8];
  for (int i = 0; i < 8; ++i) {
    x[i] = load_avx2(p + 16 * kOrderRow[i]);
  }
  Twiddle t = reversed_twiddle_avx2(qd, qoff::level(other, 7) + 32, rev);  // reversal flips b2
  gs_butterfly_avx2(x[0], x[1], t.twisted, t.plain);
  gs_butterfly_avx2(x[4], x[5], t.twisted, t.plain);
  t = reversed_twiddle_avx2(qd, qoff::level(other, 7), rev);
  gs_butterfly_avx2(x[2], x[3], t.twisted, t.plain);
  gs_butterfly_avx2(x[6], x[7], t.twisted, t.plain);
  t = reversed_twiddle_avx2(qd, qoff::level(other, 6), rev);
  for (int i : {0, 1, 4, 5}) {
    gs_butterfly_avx2(x[i], x[i + 2], t.twisted, t.plain);
    x[i] = barrett_avx2(x[i]);  // sums of two levels stay below 4q; bring them back below q
  }
  for (int i = 0; i < 4; ++i) {
    exchange16_avx2(x[i], x[i + 4]);
  }
  t = reversed_twiddle_avx2(qd, qoff::level(other, 5), rev);
  for (int i = 0; i < 4; ++i) {
    gs_butterfly_avx2(x[i], x[i + 4], t.twisted, t.plain);
  }
  for (int i : {0, 2, 4, 6}) {
    exchange32_avx2(x[i], x[i + 1]);
  }
  t = reversed_twiddle_avx2(qd, qoff::level(other, 4), rev);
  for (int i : {0, 2, 4, 6}) {
    gs_butterfly_avx2(x[i], x[i + 1], t.twisted, t.plain);
    x[i] = barrett_avx2(x[i]);
  }
  for (int i : {0, 1, 4, 5}) {
    exchange64_avx2(x[i], x[i + 2]);
  }
  t = reversed_twiddle_avx2(qd, qoff::level(other, 3), rev);
  for (int i : {0, 1, 4, 5}) {
    gs_butterfly_avx2(x[i], x[i + 2], t.twisted, t.plain);
  }
  for (int i = 0; i < 4; ++i) {
    exchange128_avx2(x[i], x[i + 4]);
  }
  t = reversed_twiddle_avx2(qd, qoff::level(other, 2), rev);
  for (int i = 0; i < 4; ++i) {
    gs_butterfly_avx2(x[i], x[i + 4], t.twisted, t.plain);
    x[i] = barrett_avx2(x[i]);
  }
  for (int i = 0; i < 8; ++i) {
    store_avx2(p + 16 * i, x[i]);
  }
}

}  // namespace
}  // namespace vesk::mlkem::avx2

using namespace vesk::mlkem::avx2;

extern "C" {

// FIPS 203 Algorithm 9. Level 1 pairs the two halves; levels 2-7 run on each half in registers.
// No reduction: input below q in magnitude gives output below 8q.
VESK_AVX2_FN void mlkem_avx2_ntt_avx2(int16_t *p, const int16_t *qd) {
  const Vec zt = _mm256_set1_epi16(qd[qoff::kLevel1]);
  const Vec z = _mm256_set1_epi16(qd[qoff::kLevel1 + 4]);
  for (int i = 0; i < 8; ++i) {
    Vec a = load_avx2(p + 16 * i), b = load_avx2(p + 128 + 16 * i);
    ct_butterfly_avx2(a, b, zt, z);
    store_avx2(p + 16 * i, a);
    store_avx2(p + 128 + 16 * i, b);
  }
  ntt_half_avx2(p, qd, 0);
  ntt_half_avx2(p + 128, qd, 1);
}

// FIPS 203 Algorithm 10 with the factor 1/128 and the Montgomery factor R folded into one
// initial product by 1441 = 2^25 mod q. Output in natural order, below 2q in magnitude.
VESK_AVX2_FN void mlkem_avx2_invntt_avx2(int16_t *p, const int16_t *qd) {
  const Vec ft = _mm256_set1_epi16(twisted(1441)), f = _mm256_set1_epi16(1441);
  for (int i = 0; i < 16; ++i) {
    store_avx2(p + 16 * i, mont_const_avx2(load_avx2(p + 16 * i), ft, f));
  }
  invntt_half_avx2(p, qd, 0);
  invntt_half_avx2(p + 128, qd, 1);
  const Vec zt = _mm256_set1_epi16(qd[qoff::kLevel1]);
  const Vec z = _mm256_set1_epi16(qd[qoff::kLevel1 + 4]);
  for (int i = 0; i < 8; ++i) {
    Vec a = load_avx2(p + 16 * i), b = load_avx2(p + 128 + 16 * i);
    gs_butterfly_avx2(a, b, zt, z);
    store_avx2(p + 16 * i, a);
    store_avx2(p + 128 + 16 * i, b);
  }
}

VESK_AVX2_FN void mlkem_avx2_nttunpack_avx2(int16_t *p) {
  for (int half = 0; half < 2; ++half) {
    int16_t *h = p + 128 * half;
    Vec x[8];
    // Standard slot order is the natural order of the output of an in-place transform.
    for (int i = 0; i < 8; ++i) {
      x[i] = load_avx2(h + 16 * i);
    }
    natural_to_ntt_order_avx2(x);
    for (int i = 0; i < 8; ++i) {
      store_avx2(h + 16 * kOrderRow[i], x[i]);
    }
  }
}

// Canonical representatives in [0, q): Barrett reduction, then q added where negative.
VESK_AVX2_FN void mlkem_avx2_reduce_avx2(int16_t *p) {
  const Vec q = q_avx2();
  for (int i = 0; i < 16; ++i) {
    Vec r = barrett_avx2(load_avx2(p + 16 * i));
    r = _mm256_add_epi16(r, _mm256_and_si256(_mm256_srai_epi16(r, 15), q));
    store_avx2(p + 16 * i, r);
  }
}

// a · R mod q as the Montgomery product by R^2 mod q = 1353.
VESK_AVX2_FN void mlkem_avx2_tomont_avx2(int16_t *p) {
  const Vec ft = _mm256_set1_epi16(twisted(1353)), f = _mm256_set1_epi16(1353);
  for (int i = 0; i < 16; ++i) {
    store_avx2(p + 16 * i, mont_const_avx2(load_avx2(p + 16 * i), ft, f));
  }
}

}  // extern "C"
