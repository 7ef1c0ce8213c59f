// Polynomials of Z_q[X]/(X^256 + 1) and their vectors. A polynomial does not record whether it is
// in the normal or the NTT domain, nor its coefficient range: the code that uses it tracks both.
#pragma once

#include <cstdint>

#include "mldsa/engine/params.h"

namespace vesk::mldsa {

// mld_poly: element i is the coefficient of X^i, or the i-th NTT slot. Aligned for vector code.
struct alignas(32) Poly {
  std::int32_t coeffs[kN];
};

// mld_polyvecl (M = l) and mld_polyveck (M = k).
template <int M>
struct PolyVec {
  Poly vec[M];
};

// mld_polymat: row i is an mld_polyvecl; entry (i, j) is polynomial i*l + j.
template <class P>
struct PolyMat {
  PolyVec<P::l> rows[P::k];
};

}  // namespace vesk::mldsa
