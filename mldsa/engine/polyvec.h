// Vector and matrix forms of the polynomial operations, over a parameter set's k and l, and
// the three-part SHAKE256 helper H of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mldsa/engine/backend.h"
#include "mldsa/engine/poly.h"

namespace vesk::mldsa {

template <Backend B, int M>
void polyvec_ntt(PolyVec<M> &v) noexcept {
  for (int i = 0; i < M; ++i) {
    B::ntt(v.vec[i]);
  }
}
template <Backend B, int M>
void polyvec_invntt_tomont(PolyVec<M> &v) noexcept {
  for (int i = 0; i < M; ++i) {
    B::invntt_tomont(v.vec[i]);
  }
}
template <Backend B, int M>
void polyvec_reduce(PolyVec<M> &v) noexcept {
  for (int i = 0; i < M; ++i) {
    B::reduce(v.vec[i]);
  }
}
template <Backend B, int M>
void polyvec_caddq(PolyVec<M> &v) noexcept {
  for (int i = 0; i < M; ++i) {
    B::caddq(v.vec[i]);
  }
}
// OR of the members' norm-check results: 0 when every coefficient is below the bound.
template <Backend B, int M>
std::uint32_t polyvec_chknorm(const PolyVec<M> &v, std::int32_t bound) noexcept {
  std::uint32_t fail = 0;
  for (int i = 0; i < M; ++i) {
    fail |= B::chknorm(v.vec[i], bound);
  }
  return fail;
}
inline void poly_add(Poly &a, const Poly &b) noexcept {
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] += b.coeffs[i];
  }
}
inline void poly_sub(Poly &a, const Poly &b) noexcept {
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] -= b.coeffs[i];
  }
}
inline void poly_shiftl(Poly &a) noexcept {
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.coeffs[i]) << kD);
  }
}
template <int M>
void polyvec_add(PolyVec<M> &a, const PolyVec<M> &b) noexcept {
  for (int i = 0; i < M; ++i) {
    poly_add(a.vec[i], b.vec[i]);
  }
}
template <int M>
void polyvec_sub(PolyVec<M> &a, const PolyVec<M> &b) noexcept {
  for (int i = 0; i < M; ++i) {
    poly_sub(a.vec[i], b.vec[i]);
  }
}
// r_j := c o v_j for every member.
template <Backend B, int M>
void polyvec_pointwise_poly_montgomery(PolyVec<M> &r, const Poly &c, const PolyVec<M> &v) noexcept {
  for (int i = 0; i < M; ++i) {
    B::pointwise(r.vec[i], c, v.vec[i]);
  }
}
// t_i := <A_i, v> for each row, one Montgomery reduction per coefficient.
template <class P, Backend B>
void polyvec_matrix_pointwise_montgomery(PolyVec<P::k> &t, const PolyMat<P> &mat,
                                         const PolyVec<P::l> &v) noexcept {
  for (int i = 0; i < P::k; ++i) {
    B::template pointwise_acc<P::l>(t.vec[i], mat.rows[i], v);
  }
}

// mld_H: out := SHAKE256(in1 || in2 || in3, outlen); in2 and in3 are absorbed only when their
// lengths are non-zero.
template <Backend B>
void mld_H(std::uint8_t *out, std::size_t outlen, const std::uint8_t *in1, std::size_t len1,
           const std::uint8_t *in2, std::size_t len2, const std::uint8_t *in3, std::size_t len3) noexcept {
  typename B::ShakeCtx state;
  B::shake256_init(&state);
  B::shake256_absorb(&state, in1, len1);
  if (len2 != 0) {
    B::shake256_absorb(&state, in2, len2);
  }
  if (len3 != 0) {
    B::shake256_absorb(&state, in3, len3);
  }
  B::shake256_finalize(&state);
  B::shake256_squeeze(out, outlen, &state);
  B::shake256_release(&state);
}

}  // namespace vesk::mldsa
