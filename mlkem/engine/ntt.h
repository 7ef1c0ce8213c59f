// Portable polynomial arithmetic of the ML-KEM engine (FIPS 203 section 4.3): the NTT and its
// inverse, the multiplication cache, the NTT-domain product-sum, Montgomery conversion and
// reduction, addition and subtraction. Portable NTT-domain values are in the standard slot
// order of FIPS 203. Every routine runs in time independent of the coefficient values.
#pragma once

#include "mlkem/engine/poly.h"

namespace vesk::mlkem::ref {

void poly_ntt(Poly &a);                 // FIPS 203 Algorithm 9, input in (-q, q), output in (-8q, 8q)
void poly_invntt_tomont(Poly &a);       // FIPS 203 Algorithm 10, times R; any input, output in (-q, q)
void poly_tomont(Poly &a);              // a_i * R mod q, in (-q, q)
void poly_reduce(Poly &a);              // canonical representative in [0, q)
void poly_add(Poly &a, const Poly &b);  // a += b, no reduction
void poly_sub(Poly &a, const Poly &b);  // a -= b, no reduction
void poly_mulcache_compute(PolyMulcache &cache, const Poly &a);  // cache[i] = a[2i+1] * gamma_i

// r = (sum_k a_k o b_k) * R^-1: FIPS 203 Algorithm 11 summed over the vector, one Montgomery
// reduction per output coefficient. Instantiated for K = 1, 2, 3, 4.
template <int K>
void polyvec_basemul_acc_montgomery_cached(Poly &r, const PolyVec<K> &a, const PolyVec<K> &b,
                                           const PolyVecMulcache<K> &b_cache);

}  // namespace vesk::mlkem::ref
