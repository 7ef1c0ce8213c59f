// AVX2 multiplication in the NTT domain (FIPS 203, Algorithms 11 and 12, summed over a vector):
// the multiplication cache and the product-sums for K = 2, 3, 4.
//
// In the transposed order each block of 32 positions holds the first members of 16 pairs and
// then their second members, so no shuffle is needed. Block t holds pairs whose γ is
// +ζ-entry(64 + ⌊i/2⌋) for even t and its negative for odd t; the cache stores the product
// with the positive twiddle and the product-sum applies the sign.
#include <immintrin.h>

#include "common/cpu.h"
#include "mlkem/engine/avx2/simd_avx2.h"
#include "vesk/engine/mlkem_avx2.h"

namespace vesk::mlkem::avx2 {
namespace {

template <int K>
static inline VESK_AVX2_FN void basemul_acc_avx2(int16_t *r, const int16_t *a, const int16_t *b,
                                                 const int16_t *b_cache) {
  for (int t = 0; t < 8; ++t) {
    Vec r0 = _mm256_setzero_si256(), r1 = _mm256_setzero_si256();
    for (int k = 0; k < K; ++k) {
      const int16_t *ak = a + 256 * k + 32 * t, *bk = b + 256 * k + 32 * t;
      Vec a0 = load_avx2(ak), a1 = load_avx2(ak + 16);
      Vec b0 = load_avx2(bk), b1 = load_avx2(bk + 16);
      Vec c = load_avx2(b_cache + 128 * k + 16 * t);
      Vec cached = mont_mul_avx2(a1, c);  // a1 · b1 · ζ, sign applied below
      r0 = _mm256_add_epi16(r0, mont_mul_avx2(a0, b0));
      r0 = (t & 1) ? _mm256_sub_epi16(r0, cached) : _mm256_add_epi16(r0, cached);
      r1 = _mm256_add_epi16(r1, mont_mul_avx2(a0, b1));
      r1 = _mm256_add_epi16(r1, mont_mul_avx2(a1, b0));
    }
    store_avx2(r + 32 * t, r0);
    store_avx2(r + 32 * t + 16, r1);
  }
}

}  // namespace
}  // namespace vesk::mlkem::avx2

using namespace vesk::mlkem::avx2;

extern "C" {

// Entry 16t + m: the second member of the pair at positions 32t + m, 32t + 16 + m times the
// (unsigned) twiddle of the pair.
VESK_AVX2_FN void mlkem_avx2_poly_mulcache_compute_avx2(int16_t *cache, const int16_t *p, const int16_t *qd) {
  for (int t = 0; t < 8; ++t) {
    Vec z = load_avx2(qd + qoff::kCachePlain + 16 * (t / 2));
    Vec zt = load_avx2(qd + qoff::kCacheTwisted + 16 * (t / 2));
    store_avx2(cache + 16 * t, mont_const_avx2(load_avx2(p + 32 * t + 16), zt, z));
  }
}

VESK_AVX2_FN void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k2(int16_t *r, const int16_t *a,
                                                                          const int16_t *b,
                                                                          const int16_t *b_cache) {
  basemul_acc_avx2<2>(r, a, b, b_cache);
}
VESK_AVX2_FN void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k3(int16_t *r, const int16_t *a,
                                                                          const int16_t *b,
                                                                          const int16_t *b_cache) {
  basemul_acc_avx2<3>(r, a, b, b_cache);
}
VESK_AVX2_FN void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k4(int16_t *r, const int16_t *a,
                                                                          const int16_t *b,
                                                                          const int16_t *b_cache) {
  basemul_acc_avx2<4>(r, a, b, b_cache);
}

}  // extern "C"
