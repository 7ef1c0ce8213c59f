// Slot-wise Montgomery products of the ML-DSA AVX2 back-end. The slot order does not matter
// here, so these routines serve both the natural and the AVX2 NTT order.
#include "mldsa/engine/avx2/simd_avx2.h"
#include "mldsa/engine/avx2/tables_avx2.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa::avx2 {
namespace {

// w_i := (sum over the L members of u_j,i * v_j,i) * 2^-32: the exact 64-bit products are
// summed (matrix entries in [0, q), vector entries below 9q: at most 7 * 9q^2 < 2^31 * q) and
// reduced once, as the portable accumulation does.
template <int L>
static inline VESK_AVX2_FN void pointwise_acc_avx2(std::int32_t *w, const std::int32_t *u,
                                                   const std::int32_t *v, const std::int32_t *qdata) {
  const __m256i q = load_avx2(qdata + kQdataQ);
  const __m256i qinv = load_avx2(qdata + kQdataQinv);
  for (int i = 0; i < 256; i += 8) {
    __m256i sum_even = _mm256_setzero_si256(), sum_odd = _mm256_setzero_si256();
    for (int j = 0; j < L; ++j) {
      const __m256i x = load_avx2(u + 256 * j + i), y = load_avx2(v + 256 * j + i);
      sum_even = _mm256_add_epi64(sum_even, _mm256_mul_epi32(x, y));
      sum_odd = _mm256_add_epi64(sum_odd, _mm256_mul_epi32(odd_lanes_avx2(x), odd_lanes_avx2(y)));
    }
    store_avx2(w + i, montreduce64_avx2(sum_even, sum_odd, qinv, q));
  }
}

}  // namespace
}  // namespace vesk::mldsa::avx2

using namespace vesk::mldsa::avx2;

extern "C" {

VESK_AVX2_FN void mldsa_avx2_pointwise_avx2(int32_t c[256], const int32_t a[256], const int32_t b[256],
                                            const int32_t *qdata) {
  pointwise_acc_avx2<1>(c, a, b, qdata);
}

VESK_AVX2_FN void mldsa_avx2_pointwise_acc_l4_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                                   const int32_t *qdata) {
  pointwise_acc_avx2<4>(w, u, v, qdata);
}

VESK_AVX2_FN void mldsa_avx2_pointwise_acc_l5_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                                   const int32_t *qdata) {
  pointwise_acc_avx2<5>(w, u, v, qdata);
}

VESK_AVX2_FN void mldsa_avx2_pointwise_acc_l7_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                                   const int32_t *qdata) {
  pointwise_acc_avx2<7>(w, u, v, qdata);
}

}  // extern "C"
