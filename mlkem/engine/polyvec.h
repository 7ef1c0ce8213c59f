// Vector forms of the polynomial operations, over any backend: each applies the polynomial
// operation to the K members in index order.
#pragma once

#include <cstdint>

#include "mlkem/engine/backend.h"
#include "mlkem/engine/ntt.h"
#include "mlkem/engine/params.h"

namespace vesk::mlkem {

template <class B, int K>
void polyvec_ntt(PolyVec<K> &v) {
  for (Poly &p : v.vec) {
    B::poly_ntt(p);
  }
}
template <class B, int K>
void polyvec_invntt_tomont(PolyVec<K> &v) {
  for (Poly &p : v.vec) {
    B::poly_invntt_tomont(p);
  }
}
template <class B, int K>
void polyvec_tomont(PolyVec<K> &v) {
  for (Poly &p : v.vec) {
    B::poly_tomont(p);
  }
}
template <class B, int K>
void polyvec_reduce(PolyVec<K> &v) {
  for (Poly &p : v.vec) {
    B::poly_reduce(p);
  }
}
template <int K>
void polyvec_add(PolyVec<K> &v, const PolyVec<K> &w) {
  for (int k = 0; k < K; ++k) {
    ref::poly_add(v.vec[k], w.vec[k]);
  }
}
template <class B, int K>
void polyvec_mulcache_compute(PolyVecMulcache<K> &cache, const PolyVec<K> &v) {
  for (int k = 0; k < K; ++k) {
    B::poly_mulcache_compute(cache.vec[k], v.vec[k]);
  }
}

// ByteEncode_12 / ByteDecode_12 of the members: member k at bytes 384 k.
template <class B, int K>
void polyvec_tobytes(std::uint8_t *out, const PolyVec<K> &v) {
  for (int k = 0; k < K; ++k) {
    B::poly_tobytes(out + k * kPolyBytes, v.vec[k]);
  }
}
template <class B, int K>
void polyvec_frombytes(PolyVec<K> &v, const std::uint8_t *in) {
  for (int k = 0; k < K; ++k) {
    B::poly_frombytes(v.vec[k], in + k * kPolyBytes);
  }
}

// Compression of u with d = du: member k at bytes 32 du k.
template <class P, class B>
void polyvec_compress_du(std::uint8_t *out, const PolyVec<P::k> &v) {
  for (int k = 0; k < P::k; ++k) {
    B::template poly_compress<P::du>(out + k * poly_compressed_bytes(P::du), v.vec[k]);
  }
}
template <class P, class B>
void polyvec_decompress_du(PolyVec<P::k> &v, const std::uint8_t *in) {
  for (int k = 0; k < P::k; ++k) {
    B::template poly_decompress<P::du>(v.vec[k], in + k * poly_compressed_bytes(P::du));
  }
}

}  // namespace vesk::mlkem
