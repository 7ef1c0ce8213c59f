// The exported set-named helper mld_compute_t0_t1_tr_from_sk_components44/65/87 over flat
// coefficient arrays: the vectors are copied into aligned engine vectors and back, so callers'
// int32_t arrays need no particular alignment.
#pragma once

#include <cstdint>
#include <cstring>

#include "mldsa/engine/keygen.h"
#include "mldsa/engine/wipe.h"

namespace vesk::mldsa {

static_assert(sizeof(PolyVec<4>) == 4 * 256 * sizeof(std::int32_t), "vectors are flat coefficient arrays");

template <class P, class B>
void compute_t0_t1_tr_flat(std::int32_t *t0, std::int32_t *t1, std::uint8_t *tr, std::uint8_t *pk,
                           const std::uint8_t *rho, const std::int32_t *s1, const std::int32_t *s2) {
  PolyVec<P::l> s1v;
  PolyVec<P::k> s2v, t0v, t1v;
  WipeGuard w1(s1v), w2(s2v), w3(t0v), w4(t1v);
  std::memcpy(&s1v, s1, sizeof s1v);
  std::memcpy(&s2v, s2, sizeof s2v);
  compute_t0_t1_tr_from_sk_components<P, B>(t0v, t1v, tr, pk, rho, s1v, s2v);
  std::memcpy(t0, &t0v, sizeof t0v);
  std::memcpy(t1, &t1v, sizeof t1v);
}

}  // namespace vesk::mldsa
