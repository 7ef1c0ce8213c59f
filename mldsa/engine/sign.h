// FIPS 204 signing: ML-DSA.Sign_internal (Algorithm 7) with its rejection loop, ML-DSA.Sign
// with a context (Algorithm 2), signing over an external mu, HashML-DSA.Sign (Algorithm 4)
// with caller-supplied randomness, and the signed-message form sig || m.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/declassify.h"
#include "common/impl.h"
#include "common/random.h"
#include "common/secure.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/polyvec.h"
#include "mldsa/engine/prefix.h"
#include "mldsa/engine/rounding.h"
#include "mldsa/engine/sampling.h"
#include "mldsa/engine/wipe.h"

namespace vesk::mldsa {

// The values of one signing attempt; wiped after every attempt, accepted or rejected.
template <class P>
struct SigningAttempt {
  PolyVec<P::l> y;
  PolyVec<P::k> w1;
  PolyVec<P::k> w0;
  // NTT(y) is needed only for A NTT(y); its storage then holds c s2, then c t0, then the hints.
  union {
    PolyVec<P::l> yhat;
    PolyVec<P::k> tmp;
  };
  Poly z;
  Poly c;
  std::uint8_t ctilde[P::kCtildeBytes];
};

// c s1_i and c s2_i from one inverse NTT. Every coefficient skDecode gives s1 and s2 lies in
// [-s_max, eta] (eta - v for a 3-bit v when eta = 2, a 4-bit v when eta = 4), so each coefficient
// of c s1_i and c s2_i is an integer of magnitude at most tau s_max. With 2^e above twice that
// bound, c (s1_i + 2^e s2_i) is the integer c s1_i + 2^e c s2_i, far inside (-q/2, q/2): the
// inverse NTT of NTT(c) o NTT(s1_i + 2^e s2_i) gives it modulo q, and its centred representative
// splits into the two products exactly. Both are then the exact integers, so the sums with y_i
// and w0 need no reduction.
template <class P>
struct PackedProducts {
  static constexpr std::int32_t kSecretMax = (P::eta == 2 ? 7 : 15) - P::eta;  // largest |eta - v|
  static constexpr std::int32_t kBound = P::tau * kSecretMax;                  // |c s|, s from skDecode
  static constexpr int kShift = std::bit_width(static_cast<std::uint32_t>(2 * kBound));  // 2^e > 2 bound
  static constexpr std::int32_t kScale = std::int32_t{1} << kShift;
  // 2^e * 2^32 mod q, centred: pointwise by it multiplies by 2^e.
  static constexpr std::int32_t kScaleMont = [] {
    const auto r = static_cast<std::int32_t>((static_cast<std::int64_t>(kScale) << 32) % kQ);
    return r > (kQ - 1) / 2 ? r - kQ : r;
  }();
  static_assert(kScale > 2 * kBound);
  static_assert(kBound + static_cast<std::int64_t>(kScale) * kBound < (kQ - 1) / 2);
};

// NTT(s1_i + 2^e s2_i) for i < l (l <= k in every set), reduced, in the backend's order.
template <class P, Backend B>
void pack_secret_products(PolyVec<P::l> &packed, const PolyVec<P::l> &s1hat,
                          const PolyVec<P::k> &s2hat) noexcept {
  static_assert(P::l <= P::k);
  Poly scale;
  for (auto &x : scale.coeffs) {
    x = PackedProducts<P>::kScaleMont;
  }
  for (int i = 0; i < P::l; ++i) {
    B::pointwise(packed.vec[i], scale, s2hat.vec[i]);
    poly_add(packed.vec[i], s1hat.vec[i]);
    B::reduce(packed.vec[i]);
  }
}

// packed holds c s1_i + 2^e c s2_i modulo q in (-q, q): cs1 := c s1_i, packed := c s2_i.
template <class P>
void split_products(Poly &cs1, Poly &packed) noexcept {
  using PP = PackedProducts<P>;
  constexpr std::int32_t half = (kQ - 1) / 2;
  for (int i = 0; i < kN; ++i) {
    std::int32_t v = packed.coeffs[i];
    v -= kQ & ((half - v) >> 31);  // centred: the exact integer
    v += kQ & ((v + half) >> 31);
    const std::int32_t high = (v + PP::kScale / 2) >> PP::kShift;
    cs1.coeffs[i] = v - high * PP::kScale;
    packed.coeffs[i] = high;
  }
}

// Runs the rejection loop's body once. Returns the hint count when every check passed, or -1
// when the attempt is rejected; on acceptance the signature holds z, c~ and the hints.
// What the attempt loop discloses is declassified where it is decided: the verdict of each
// check (the standard's loop repeats on it) and, once the attempt is accepted, the hints that go
// into the signature. c~ stays secret until then: a rejected attempt's challenge is never
// published, so SampleInBall discloses only its rejections of discarded candidates.
template <class P, Backend B>
int signing_attempt(SigningAttempt<P> &at, MaskSampler<P, B> &masks, std::uint8_t *sig, std::uint16_t attempt,
                    const PolyMat<P> &mat, const PolyVec<P::l> &packed, const PolyVec<P::k> &s2hat,
                    const PolyVec<P::k> &t0hat, const std::uint8_t mu[kCrhBytes],
                    const std::uint8_t rhopp[kCrhBytes]) noexcept {
  // y := ExpandMask(rho'', attempt); w := A NTT(y); (w1, w0) := Decompose(w)
  masks.expand(at.y, rhopp, attempt);
  at.yhat = at.y;
  polyvec_ntt<B>(at.yhat);
  polyvec_matrix_pointwise_montgomery<P, B>(at.w1, mat, at.yhat);
  polyvec_invntt_tomont<B>(at.w1);
  polyvec_caddq<B>(at.w1);
  at.w0 = at.w1;
  for (int i = 0; i < P::k; ++i) {
    B::template decompose<P::gamma2>(at.w1.vec[i], at.w0.vec[i]);
  }

  // c~ := H(mu || w1Encode(w1)), with the signature buffer as scratch for the packed w1.
  polyveck_pack_w1<P>(sig, at.w1);
  mld_H<B>(at.ctilde, P::kCtildeBytes, mu, kCrhBytes, sig, P::k * P::kPolyW1PackedBytes, nullptr, 0);
  poly_challenge<P, B>(at.c, at.ctilde);
  B::ntt(at.c);

  // z_i := y_i + c s1_i, each stored once it passes ||z_i|| < gamma1 - beta; c s2_i comes out of
  // the same inverse NTT and waits in tmp.
  for (int i = 0; i < P::l; ++i) {
    B::pointwise(at.tmp.vec[i], at.c, packed.vec[i]);
    B::invntt_tomont(at.tmp.vec[i]);
    split_products<P>(at.z, at.tmp.vec[i]);
    poly_add(at.z, at.y.vec[i]);
    if (vesk::ct::declassified(B::chknorm(at.z, P::gamma1 - P::beta)) != 0) {
      return -1;
    }
    pack_sig_z<P, B>(sig, at.z, i);
  }

  // r0 := w0 - c s2 with ||r0|| < gamma2 - beta (the rows past l alone need their own product).
  for (int i = P::l; i < P::k; ++i) {
    B::pointwise(at.tmp.vec[i], at.c, s2hat.vec[i]);
    B::invntt_tomont(at.tmp.vec[i]);
    B::reduce(at.tmp.vec[i]);
  }
  polyvec_sub(at.w0, at.tmp);
  if (vesk::ct::declassified(polyvec_chknorm<B>(at.w0, P::gamma2 - P::beta)) != 0) {
    return -1;
  }

  // ||c t0|| < gamma2.
  polyvec_pointwise_poly_montgomery<B>(at.tmp, at.c, t0hat);
  polyvec_invntt_tomont<B>(at.tmp);
  polyvec_reduce<B>(at.tmp);
  if (vesk::ct::declassified(polyvec_chknorm<B>(at.tmp, P::gamma2)) != 0) {
    return -1;
  }

  // h := MakeHint(r0 + c t0, w1) with at most omega ones.
  polyvec_add(at.w0, at.tmp);
  unsigned count = 0;
  for (int i = 0; i < P::k; ++i) {
    count += B::template make_hint<P::gamma2>(at.tmp.vec[i], at.w0.vec[i], at.w1.vec[i]);
  }
  if (vesk::ct::declassified(count) > static_cast<unsigned>(P::omega)) {
    return -1;
  }
  vesk::ct::declassify(&at.tmp, sizeof at.tmp);       // the hints of an accepted attempt
  vesk::ct::declassify(at.ctilde, sizeof at.ctilde);  // and its c~, both part of the signature
  count = vesk::ct::declassified(count);
  pack_sig_c_h<P>(sig, at.ctilde, at.tmp, count);
  return static_cast<int>(count);
}

// The secret half of a signing key in the form the attempt loop reads: NTT(s1), NTT(s2),
// NTT(t0) and K (skDecode, FIPS 204 Algorithm 25, then Algorithm 7 lines 1 to 4). Secret.
template <class P>
struct SigningSecrets {
  PolyVec<P::l> s1hat;
  PolyVec<P::k> s2hat, t0hat;
  std::uint8_t key[kSeedBytes];
};

// ML-DSA.Sign_internal (FIPS 204 Algorithm 7) from line 6 on, with A-hat, tr and the secrets
// already expanded: the form of a prepared key and the common part of every signing. mu is
// H(tr || pre || m) or, with externalmu, the first 64 bytes of m. 0 on success; -1 after the
// attempt limit, with siglen 0 and the signature zeroed.
template <class P, Backend B>
int signature_internal_prepared(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m,
                                std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                                const std::uint8_t rnd[kRndBytes], const PolyMat<P> &mat,
                                const std::uint8_t tr[kTrBytes], const SigningSecrets<P> &secrets,
                                int externalmu) noexcept {
  vesk::impl::record(vesk::impl::Family::kMlDsa, B::kVariant);
  struct PerSignature {  // secret, and the same for every attempt
    std::uint8_t mu[kCrhBytes];
    std::uint8_t rhopp[kCrhBytes];
    PolyVec<P::l> packed;  // NTT(s1_i + 2^e s2_i), which does not depend on the attempt
  };
  PerSignature values;
  SigningAttempt<P> at;
  MaskSampler<P, B> masks;
  WipeGuard wipe_values(values), wipe_at(at), wipe_masks(masks);

  if (externalmu) {
    std::memcpy(values.mu, m, kCrhBytes);
  } else {
    mld_H<B>(values.mu, kCrhBytes, tr, kTrBytes, pre, prelen, m, mlen);
  }
  mld_H<B>(values.rhopp, kCrhBytes, secrets.key, kSeedBytes, rnd, kRndBytes, values.mu, kCrhBytes);
  pack_secret_products<P, B>(values.packed, secrets.s1hat, secrets.s2hat);

  for (std::uint16_t attempt = 0; attempt < P::kAttemptLimit; ++attempt) {
    const int accepted = signing_attempt<P, B>(at, masks, sig, attempt, mat, values.packed, secrets.s2hat,
                                               secrets.t0hat, values.mu, values.rhopp);
    if (accepted >= 0) {
      *siglen = P::kSigBytes;
      return 0;  // wipe_at wipes the accepted attempt's values
    }
    wipe(&at, sizeof at);
  }
  wipe(sig, P::kSigBytes);
  *siglen = 0;
  return -1;
}

// ML-DSA.Sign_internal (FIPS 204 Algorithm 7) under the encoded sk: skDecode, ExpandA and the
// NTTs of s1, s2 and t0 into the stack, then signature_internal_prepared.
template <class P, Backend B>
int signature_internal(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m, std::uint64_t mlen,
                       const std::uint8_t *pre, std::uint64_t prelen, const std::uint8_t rnd[kRndBytes],
                       const std::uint8_t *sk, int externalmu) noexcept {
  struct Parts {
    std::uint8_t rho[kSeedBytes];
    std::uint8_t tr[kTrBytes];
    PolyMat<P> mat;
    SigningSecrets<P> secrets;
  };
  Parts parts;
  WipeGuard wipe_parts(parts);
  unpack_sk<P>(parts.rho, parts.tr, parts.secrets.key, parts.secrets.t0hat, parts.secrets.s1hat,
               parts.secrets.s2hat, sk);
  polyvec_matrix_expand<P, B>(parts.mat, parts.rho);
  polyvec_ntt<B>(parts.secrets.s1hat);
  polyvec_ntt<B>(parts.secrets.s2hat);
  polyvec_ntt<B>(parts.secrets.t0hat);
  return signature_internal_prepared<P, B>(sig, siglen, m, mlen, pre, prelen, rnd, parts.mat, parts.tr,
                                           parts.secrets, externalmu);
}

// A failed signing leaves no partial signature behind.
template <class P>
int fail_signature(std::uint8_t *sig, std::uint64_t *siglen, int result) noexcept {
  wipe(sig, P::kSigBytes);
  *siglen = 0;
  return result;
}

// ML-DSA.Sign: hedged, over pre = 0 || ctxlen || ctx. -1 if ctxlen > 255, -3 if the random
// source fails; on any failure siglen is 0 and the signature zeroed.
template <class P, Backend B>
int signature(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m, std::uint64_t mlen,
              const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *sk) noexcept {
  std::uint8_t prefix[kPrefixMaxBytes];
  std::uint8_t rnd[kRndBytes];
  WipeGuard wipe_prefix(prefix, sizeof prefix), wipe_rnd(rnd, sizeof rnd);
  const std::size_t prefix_len = prepare_domain_separation_prefix(prefix, nullptr, 0, ctx, ctxlen, 0);
  if (prefix_len == 0) {
    return fail_signature<P>(sig, siglen, -1);
  }
  if (vesk::random_bytes(rnd, kRndBytes) != 0) {
    return fail_signature<P>(sig, siglen, -3);
  }
  vesk::ct::secret(rnd, kRndBytes);
  const int result = signature_internal<P, B>(sig, siglen, m, mlen, prefix, prefix_len, rnd, sk, 0);
  if (result != 0) {
    return fail_signature<P>(sig, siglen, result);
  }
  return 0;
}

// Signing over a caller's mu (64 bytes). A random-source failure gives -3 with siglen 0 and
// leaves the signature buffer as it was.
template <class P, Backend B>
int signature_extmu(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t mu[kCrhBytes],
                    const std::uint8_t *sk) noexcept {
  vesk::Wiped<std::uint8_t[kRndBytes]> rnd;
  if (vesk::random_bytes(*rnd, kRndBytes) != 0) {
    *siglen = 0;
    return -3;
  }
  vesk::ct::secret(*rnd, kRndBytes);
  return signature_internal<P, B>(sig, siglen, mu, kCrhBytes, nullptr, 0, *rnd, sk, 1);
}

// Signed message sm = sig || m. m is first moved to sm + signature size (it may already lie
// there or overlap it); smlen becomes signature size + mlen, or mlen after a failure.
template <class P, Backend B>
int sign(std::uint8_t *sm, std::uint64_t *smlen, const std::uint8_t *m, std::uint64_t mlen,
         const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *sk) noexcept {
  if (mlen != 0) {
    std::memmove(sm + P::kSigBytes, m, mlen);
  }
  const int result = signature<P, B>(sm, smlen, sm + P::kSigBytes, mlen, ctx, ctxlen, sk);
  *smlen += mlen;
  return result;
}

// HashML-DSA.Sign with the caller's rnd: mu = H(tr || 1 || ctxlen || ctx || OID || ph).
template <class P, Backend B>
int signature_pre_hash_internal(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *ph,
                                std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                                const std::uint8_t rnd[kRndBytes], const std::uint8_t *sk,
                                std::int32_t hash_id) noexcept {
  std::uint8_t prefix[kPrefixMaxBytes];
  WipeGuard wipe_prefix(prefix, sizeof prefix);
  const std::size_t prefix_len = prepare_pre_hash_prefix(prefix, ph, phlen, ctx, ctxlen, hash_id);
  if (prefix_len == 0) {
    return fail_signature<P>(sig, siglen, -1);
  }
  const int result = signature_internal<P, B>(sig, siglen, prefix, prefix_len, nullptr, 0, rnd, sk, 0);
  if (result != 0) {
    return fail_signature<P>(sig, siglen, result);
  }
  return 0;
}

}  // namespace vesk::mldsa
