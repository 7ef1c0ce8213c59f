// The public matrix A-hat (FIPS 203 Algorithm 13 line 3 to 7) and the PRF noise of K-PKE,
// over any backend.
#pragma once

#include <cstdint>
#include <cstring>

#include "mlkem/engine/backend.h"
#include "mlkem/engine/cbd.h"
#include "mlkem/engine/params.h"
#include "mlkem/engine/sampling.h"
#include "mlkem/engine/wipe.h"

namespace mlkem {

// Entry (i, j) of `a` (row-major) is SampleNTT(rho || x || y) with (x, y) = (j, i), so that
// transposed = false gives A-hat and transposed = true its transpose (used by encryption). Four
// entries per 4-way call in row-major order; when K*K is not a multiple of four the last entry
// comes from the single sampler. The entries end in the backend's NTT order.
template <class B, int K>
void gen_matrix(PolyMat<K> &a, const std::uint8_t rho[kSymBytes], bool transposed) {
  constexpr int total = K * K;
  alignas(32) std::uint8_t seeds[4 * ref::kMatrixSeedSlot];
  WipeGuard guard(seeds, sizeof seeds);
  for (int lane = 0; lane < 4; ++lane) std::memcpy(seeds + lane * ref::kMatrixSeedSlot, rho, kSymBytes);
  auto set_index = [&](int lane, int entry) {
    const int i = entry / K, j = entry % K;
    std::uint8_t *slot = seeds + lane * ref::kMatrixSeedSlot;
    slot[32] = static_cast<std::uint8_t>(transposed ? i : j);
    slot[33] = static_cast<std::uint8_t>(transposed ? j : i);
  };
  constexpr int batches = total / 4;
  for (int batch = 0; batch < batches; ++batch) {
    const int first = 4 * batch;
    for (int lane = 0; lane < 4; ++lane) set_index(lane, first + lane);
    B::poly_rej_uniform_x4(a.entry(first), a.entry(first + 1), a.entry(first + 2), a.entry(first + 3), seeds);
  }
  if constexpr (total % 4 != 0) {
    for (int entry = 4 * batches; entry < total; ++entry) {
      set_index(0, entry);
      B::poly_rej_uniform(a.entry(entry), seeds);
    }
  }
  for (int e = 0; e < total; ++e) B::poly_from_standard_order(a.entry(e));
}

// r_j = SamplePolyCBD(PRF(seed, nonce_j)) for four lanes: lanes 0 and 1 with Eta01, lanes 2 and 3
// with Eta23. r3 may be null (its nonce is then a placeholder). The PRF outputs and the
// extended seeds are wiped.
template <class B, int Eta01, int Eta23>
void poly_getnoise_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                      std::uint8_t nonce0, std::uint8_t nonce1, std::uint8_t nonce2, std::uint8_t nonce3) {
  constexpr std::size_t len01 = 64 * Eta01, len23 = 64 * Eta23;
  constexpr std::size_t cap = len01 > len23 ? len01 : len23;
  struct Work {
    alignas(32) std::uint8_t ext[4][kSymBytes + 1];
    alignas(32) std::uint8_t out[4][cap];
  } w;
  WipeGuard guard(w);
  const std::uint8_t nonces[4] = {nonce0, nonce1, nonce2, nonce3};
  for (int j = 0; j < 4; ++j) {
    std::memcpy(w.ext[j], seed, kSymBytes);
    w.ext[j][kSymBytes] = nonces[j];
  }
  std::uint8_t *const outs[4] = {w.out[0], w.out[1], w.out[2], w.out[3]};
  const std::uint8_t *const ins[4] = {w.ext[0], w.ext[1], w.ext[2], w.ext[3]};
  B::prf_x4(outs, len01, len23, ins, r3 != nullptr);
  ref::poly_cbd<Eta01>(*r0, w.out[0]);
  ref::poly_cbd<Eta01>(*r1, w.out[1]);
  ref::poly_cbd<Eta23>(*r2, w.out[2]);
  if (r3 != nullptr) ref::poly_cbd<Eta23>(*r3, w.out[3]);
}

// The per-set forms: getnoise_eta1_4x (all lanes eta1) and getnoise_eta1122_4x (ML-KEM-512:
// lanes 0, 1 with eta1 = 3, lanes 2, 3 with eta2 = 2).
template <class B, class P>
void poly_getnoise_eta1_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                           std::uint8_t n0, std::uint8_t n1, std::uint8_t n2, std::uint8_t n3) {
  poly_getnoise_4x<B, P::eta1, P::eta1>(r0, r1, r2, r3, seed, n0, n1, n2, n3);
}
template <class B, class P>
void poly_getnoise_eta1122_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                              std::uint8_t n0, std::uint8_t n1, std::uint8_t n2, std::uint8_t n3) {
  poly_getnoise_4x<B, P::eta1, P::eta2>(r0, r1, r2, r3, seed, n0, n1, n2, n3);
}

// r = SamplePolyCBD_eta2(PRF_eta2(seed, nonce)); wipes its 128-byte output and 33-byte input.
template <class B, class P>
void poly_getnoise_eta2(Poly &r, const std::uint8_t seed[kSymBytes], std::uint8_t nonce) {
  struct Work {
    std::uint8_t ext[kSymBytes + 1];
    std::uint8_t out[64 * P::eta2];
  } w;
  WipeGuard guard(w);
  std::memcpy(w.ext, seed, kSymBytes);
  w.ext[kSymBytes] = nonce;
  B::shake256(w.out, sizeof w.out, w.ext, sizeof w.ext);
  ref::poly_cbd<P::eta2>(r, w.out);
}

}  // namespace mlkem
