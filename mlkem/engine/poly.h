// The polynomial types of the ML-KEM engine, shared by every build: a polynomial of
// Z_q[X]/(X^256 + 1), its multiplication cache, and the vector and matrix forms. No field
// records the domain or the range; the code that produces a value knows both.
#pragma once

#include <cstdint>

#include "mlkem/engine/params.h"

namespace vesk::mlkem {

// mlk_poly: coefficient i of X^i in the normal domain, or slot i of the NTT representation (in
// the backend's slot order) in the NTT domain. 32-byte aligned for the vector routines.
struct alignas(32) Poly {
  std::int16_t coeffs[kN];
};

// mlk_poly_mulcache: one value per degree-1 residue of an NTT-domain polynomial.
struct alignas(32) PolyMulcache {
  std::int16_t coeffs[kN / 2];
};

// mlk_polyvec and mlk_polyvec_mulcache.
template <int K>
struct PolyVec {
  Poly vec[K];
};
template <int K>
struct PolyVecMulcache {
  PolyMulcache vec[K];
};

// mlk_polymat: the K x K public matrix, row-major; entry (i, j) is row[i].vec[j].
template <int K>
struct PolyMat {
  PolyVec<K> row[K];
  Poly &entry(int index) { return row[index / K].vec[index % K]; }
};

}  // namespace vesk::mlkem
