// FIPS 204 ML-DSA.KeyGen_internal (Algorithm 6) and ML-DSA.KeyGen (Algorithm 1).
#pragma once

#include <cstdint>
#include <cstring>

#include "common/declassify.h"
#include "common/impl.h"
#include "common/random.h"
#include "common/secure.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/polyvec.h"
#include "mldsa/engine/rounding.h"
#include "mldsa/engine/sampling.h"
#include "mldsa/engine/wipe.h"

namespace mldsa {

// From rho, s1 and s2: t = A s1 + s2 split by Power2Round into (t1, t0), pk = rho || t1 and
// tr = H(pk). The temporaries t, NTT(s1) and A are wiped.
template <class P, Backend B>
void compute_t0_t1_tr_from_sk_components(PolyVec<P::k> &t0, PolyVec<P::k> &t1, std::uint8_t tr[kTrBytes],
                                         std::uint8_t *pk, const std::uint8_t rho[kSeedBytes],
                                         const PolyVec<P::l> &s1, const PolyVec<P::k> &s2) noexcept {
  PolyMat<P> mat;
  PolyVec<P::l> s1hat;
  PolyVec<P::k> t;
  WipeGuard wipe_mat(mat), wipe_s1hat(s1hat), wipe_t(t);
  polyvec_matrix_expand<P, B>(mat, rho);
  s1hat = s1;
  polyvec_ntt<B>(s1hat);
  polyvec_matrix_pointwise_montgomery<P, B>(t, mat, s1hat);
  polyvec_invntt_tomont<B>(t);
  polyvec_add(t, s2);
  polyvec_reduce<B>(t);
  polyvec_caddq<B>(t);
  for (int i = 0; i < P::k; ++i)
    for (int j = 0; j < kN; ++j) {
      const Split s = power2round(t.vec[i].coeffs[j]);
      t1.vec[i].coeffs[j] = s.high;
      t0.vec[i].coeffs[j] = s.low;
    }
  pack_pk<P>(pk, rho, t1);
  mld_H<B>(tr, kTrBytes, pk, P::kPublicKeyBytes, nullptr, 0, nullptr, 0);
}

// ML-DSA.KeyGen_internal: (rho, rho', K) = H(xi || k || l, 128), then ExpandS, t and the
// encodings. Always 0.
template <class P, Backend B>
int keypair_internal(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t seed[kSeedBytes]) noexcept {
  vesk::impl::record(vesk::impl::Family::kMlDsa, B::kVariant);
  std::uint8_t input[kSeedBytes + 2];
  std::uint8_t expanded[2 * kSeedBytes + kCrhBytes];
  std::uint8_t tr[kTrBytes];
  PolyVec<P::l> s1;
  PolyVec<P::k> s2, t0, t1;
  WipeGuard wipe_input(input, sizeof input), wipe_expanded(expanded, sizeof expanded), wipe_tr(tr, sizeof tr);
  WipeGuard wipe_s1(s1), wipe_s2(s2), wipe_t0(t0), wipe_t1(t1);
  std::memcpy(input, seed, kSeedBytes);
  input[kSeedBytes] = P::k;
  input[kSeedBytes + 1] = P::l;
  B::shake256(expanded, sizeof expanded, input, sizeof input);
  const std::uint8_t *rho = expanded;
  vesk::ct::declassify(rho, kSeedBytes);  // rho goes into the public key; RejNTTPoly rejects on it
  const std::uint8_t *rhoprime = expanded + kSeedBytes;
  const std::uint8_t *key = expanded + kSeedBytes + kCrhBytes;
  expand_s<P, B>(s1, s2, rhoprime);
  compute_t0_t1_tr_from_sk_components<P, B>(t0, t1, tr, pk, rho, s1, s2);
  pack_sk<P>(sk, rho, tr, key, t0, s1, s2);
  return 0;
}

// ML-DSA.KeyGen: xi from the random source; -3 (nothing written) if it fails.
template <class P, Backend B>
int keypair(std::uint8_t *pk, std::uint8_t *sk) noexcept {
  vesk::Wiped<std::uint8_t[kSeedBytes]> seed;
  if (vesk::random_bytes(*seed, kSeedBytes) != 0) return -3;
  vesk::ct::secret(*seed, kSeedBytes);
  return keypair_internal<P, B>(pk, sk, *seed);
}

}  // namespace mldsa
