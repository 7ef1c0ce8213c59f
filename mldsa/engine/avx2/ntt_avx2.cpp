// The NTT of the ML-DSA AVX2 back-end (FIPS 204, Algorithms 41 and 42) on 32 vectors of eight
// 32-bit lanes, with the butterflies, twiddles and arithmetic of the portable transform, so
// that each value equals the portable one exactly (only its position differs).
//
// Forward schedule: the layers len = 128 .. 8 pair whole vectors and use one broadcast twiddle
// per pair; then each 64-coefficient block is transposed, after which the layers len = 4, 2, 1
// again pair whole vectors, now with one twiddle per lane. The transposition is what leaves
// each block in the AVX2 order (portable index 64b + 8r + c at 64b + 8c + r). The inverse runs
// the same steps backwards with Gentleman-Sande butterflies and ends in natural order; its
// per-lane twiddles come from a table laid out in the order it consumes them, and its last
// layer folds in the final factor, as the portable transform does.
#include "mldsa/engine/avx2/simd_avx2.h"
#include "mldsa/engine/avx2/tables_avx2.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa::avx2 {
namespace {

// A twiddle pair (zeta * q^-1, zeta) and zeta's odd lanes in even position (the per-lane
// twiddles come so from their tables; the broadcast ones hold the same value in every lane).
struct TwiddleAvx2 {
  __m256i zeta_qinv, zeta, zeta_odd;
};

// Twiddle k of the broadcast layers, in all eight lanes (odd lanes hold the same value).
static inline VESK_AVX2_FN TwiddleAvx2 broadcast_twiddle_avx2(const std::int32_t *qdata, int k) {
  const __m256i zeta_qinv = _mm256_set1_epi32(qdata[kQdataZetasQinv + k]);
  const __m256i zeta = _mm256_set1_epi32(qdata[kQdataZetas + k]);
  return {zeta_qinv, zeta, zeta};
}

// Per-lane twiddle vector v (0..6) of block b from one of the precomputed tables.
static inline VESK_AVX2_FN TwiddleAvx2 lane_twiddle_avx2(const LaneTwiddleTable &table, int b, int v) {
  const std::int32_t *p = table.data() + (kLaneTwiddleVectors * b + v) * kLaneTwiddleValues;
  return {load_avx2(p), load_avx2(p + 8), load_avx2(p + 16)};
}

static inline VESK_AVX2_FN __m256i twiddle_montmul_avx2(__m256i a, const TwiddleAvx2 &z, __m256i q) {
  return montmul_avx2(a, z.zeta_qinv, z.zeta, z.zeta_odd, q);
}

// Cooley-Tukey: t := zeta * b; (a, b) := (a + t, a - t).
static inline VESK_AVX2_FN void ct_butterfly_avx2(__m256i &a, __m256i &b, const TwiddleAvx2 &z, __m256i q) {
  const __m256i t = twiddle_montmul_avx2(b, z, q);
  b = _mm256_sub_epi32(a, t);
  a = _mm256_add_epi32(a, t);
}

// Gentleman-Sande with the negated twiddle -zeta: (a, b) := (a + b, -zeta * (a - b)), computed
// as zeta * (b - a), the same 64-bit product.
static inline VESK_AVX2_FN void gs_butterfly_avx2(__m256i &a, __m256i &b, const TwiddleAvx2 &z, __m256i q) {
  const __m256i d = _mm256_sub_epi32(b, a);
  a = _mm256_add_epi32(a, b);
  b = twiddle_montmul_avx2(d, z, q);
}

}  // namespace
}  // namespace vesk::mldsa::avx2

using namespace vesk::mldsa::avx2;

extern "C" {

VESK_AVX2_FN void mldsa_avx2_ntt_avx2(int32_t a[256], const int32_t *qdata) {
  const __m256i q = load_avx2(qdata + kQdataQ);
  // Layers len = 128 and 64 on the vectors v, v + 8, v + 16, v + 24.
  {
    const TwiddleAvx2 z1 = broadcast_twiddle_avx2(qdata, 1);
    const TwiddleAvx2 z2 = broadcast_twiddle_avx2(qdata, 2), z3 = broadcast_twiddle_avx2(qdata, 3);
    for (int v = 0; v < 8; ++v) {
      __m256i x0 = load_avx2(a + 8 * v), x1 = load_avx2(a + 8 * (v + 8));
      __m256i x2 = load_avx2(a + 8 * (v + 16)), x3 = load_avx2(a + 8 * (v + 24));
      ct_butterfly_avx2(x0, x2, z1, q);
      ct_butterfly_avx2(x1, x3, z1, q);
      ct_butterfly_avx2(x0, x1, z2, q);
      ct_butterfly_avx2(x2, x3, z3, q);
      store_avx2(a + 8 * v, x0);
      store_avx2(a + 8 * (v + 8), x1);
      store_avx2(a + 8 * (v + 16), x2);
      store_avx2(a + 8 * (v + 24), x3);
    }
  }
  // Per 64-coefficient block: layers len = 32, 16, 8, the transposition, layers len = 4, 2, 1.
  for (int b = 0; b < 4; ++b) {
    __m256i x[8];
    for (int v = 0; v < 8; ++v) {
      x[v] = load_avx2(a + 64 * b + 8 * v);
    }
    const TwiddleAvx2 z32 = broadcast_twiddle_avx2(qdata, 4 + b);
    for (int v = 0; v < 4; ++v) {
      ct_butterfly_avx2(x[v], x[v + 4], z32, q);
    }
    for (int g = 0; g < 2; ++g) {
      const TwiddleAvx2 z16 = broadcast_twiddle_avx2(qdata, 8 + 2 * b + g);
      ct_butterfly_avx2(x[4 * g], x[4 * g + 2], z16, q);
      ct_butterfly_avx2(x[4 * g + 1], x[4 * g + 3], z16, q);
    }
    for (int g = 0; g < 4; ++g) {
      ct_butterfly_avx2(x[2 * g], x[2 * g + 1], broadcast_twiddle_avx2(qdata, 16 + 4 * b + g), q);
    }
    transpose8x8_avx2(x);
    const TwiddleAvx2 z4 = lane_twiddle_avx2(kNttLaneTwiddles, b, 0);
    for (int c = 0; c < 4; ++c) {
      ct_butterfly_avx2(x[c], x[c + 4], z4, q);
    }
    for (int m = 0; m < 2; ++m) {
      const TwiddleAvx2 z2 = lane_twiddle_avx2(kNttLaneTwiddles, b, 1 + m);
      ct_butterfly_avx2(x[4 * m], x[4 * m + 2], z2, q);
      ct_butterfly_avx2(x[4 * m + 1], x[4 * m + 3], z2, q);
    }
    for (int m = 0; m < 4; ++m) {
      ct_butterfly_avx2(x[2 * m], x[2 * m + 1], lane_twiddle_avx2(kNttLaneTwiddles, b, 3 + m), q);
    }
    for (int v = 0; v < 8; ++v) {
      store_avx2(a + 64 * b + 8 * v, x[v]);
    }
  }
}

VESK_AVX2_FN void mldsa_avx2_invntt_avx2(int32_t a[256], const int32_t *qdata) {
  const __m256i q = load_avx2(qdata + kQdataQ);
  for (int b = 0; b < 4; ++b) {
    __m256i x[8];
    for (int v = 0; v < 8; ++v) {
      x[v] = load_avx2(a + 64 * b + 8 * v);
    }
    // len = 1: group 32b + 4r + m reads mld_zetas[255 - (32b + 4r + m)].
    for (int m = 0; m < 4; ++m) {
      gs_butterfly_avx2(x[2 * m], x[2 * m + 1], lane_twiddle_avx2(kInvNttLaneTwiddles, b, m), q);
    }
    // len = 2: group 16b + 2r + m reads mld_zetas[127 - (16b + 2r + m)].
    for (int m = 0; m < 2; ++m) {
      const TwiddleAvx2 z2 = lane_twiddle_avx2(kInvNttLaneTwiddles, b, 4 + m);
      gs_butterfly_avx2(x[4 * m], x[4 * m + 2], z2, q);
      gs_butterfly_avx2(x[4 * m + 1], x[4 * m + 3], z2, q);
    }
    // len = 4: group 8b + r reads mld_zetas[63 - (8b + r)].
    const TwiddleAvx2 z4 = lane_twiddle_avx2(kInvNttLaneTwiddles, b, 6);
    for (int c = 0; c < 4; ++c) {
      gs_butterfly_avx2(x[c], x[c + 4], z4, q);
    }
    transpose8x8_avx2(x);
    // len = 8, 16, 32 on whole vectors of the block, natural order from here on.
    for (int g = 0; g < 4; ++g) {
      gs_butterfly_avx2(x[2 * g], x[2 * g + 1], broadcast_twiddle_avx2(qdata, 31 - 4 * b - g), q);
    }
    for (int g = 0; g < 2; ++g) {
      const TwiddleAvx2 z16 = broadcast_twiddle_avx2(qdata, 15 - 2 * b - g);
      gs_butterfly_avx2(x[4 * g], x[4 * g + 2], z16, q);
      gs_butterfly_avx2(x[4 * g + 1], x[4 * g + 3], z16, q);
    }
    const TwiddleAvx2 z32 = broadcast_twiddle_avx2(qdata, 7 - b);
    for (int v = 0; v < 4; ++v) {
      gs_butterfly_avx2(x[v], x[v + 4], z32, q);
    }
    for (int v = 0; v < 8; ++v) {
      store_avx2(a + 64 * b + 8 * v, x[v]);
    }
  }
  // Layers len = 64 and 128; the last one folds in the final factor f = 2^64 / 256 (pairs
  // (f * q^-1, f) for the sums and (zf * q^-1, zf) for the differences).
  const TwiddleAvx2 z2 = broadcast_twiddle_avx2(qdata, 2), z3 = broadcast_twiddle_avx2(qdata, 3);
  const __m256i f_qinv = load_avx2(qdata + kQdataFQinv), f_value = load_avx2(qdata + kQdataF);
  const TwiddleAvx2 f = {f_qinv, f_value, f_value};  // the same value in every lane
  const __m256i zf_qinv = _mm256_set1_epi32(kInvNttLastZetaQinv),
                zf_value = _mm256_set1_epi32(kInvNttLastZeta);
  const TwiddleAvx2 zf = {zf_qinv, zf_value, zf_value};
  for (int v = 0; v < 8; ++v) {
    __m256i x0 = load_avx2(a + 8 * v), x1 = load_avx2(a + 8 * (v + 8));
    __m256i x2 = load_avx2(a + 8 * (v + 16)), x3 = load_avx2(a + 8 * (v + 24));
    gs_butterfly_avx2(x0, x1, z3, q);
    gs_butterfly_avx2(x2, x3, z2, q);
    store_avx2(a + 8 * v, twiddle_montmul_avx2(_mm256_add_epi32(x0, x2), f, q));
    store_avx2(a + 8 * (v + 8), twiddle_montmul_avx2(_mm256_add_epi32(x1, x3), f, q));
    store_avx2(a + 8 * (v + 16), twiddle_montmul_avx2(_mm256_sub_epi32(x0, x2), zf, q));
    store_avx2(a + 8 * (v + 24), twiddle_montmul_avx2(_mm256_sub_epi32(x1, x3), zf, q));
  }
}

VESK_AVX2_FN void mldsa_avx2_nttunpack_avx2(int32_t a[256]) {
  for (int b = 0; b < 4; ++b) {
    __m256i x[8];
    for (int v = 0; v < 8; ++v) {
      x[v] = load_avx2(a + 64 * b + 8 * v);
    }
    transpose8x8_avx2(x);
    for (int v = 0; v < 8; ++v) {
      store_avx2(a + 64 * b + 8 * v, x[v]);
    }
  }
}

}  // extern "C"
