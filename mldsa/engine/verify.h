// FIPS 204 verification: ML-DSA.Verify_internal (Algorithm 8), ML-DSA.Verify with a context
// (Algorithm 3), verification over an external mu, HashML-DSA.Verify (Algorithm 5) and the
// opening of a signed message. Every intermediate value is wiped, public ones included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ct.h"
#include "common/impl.h"
#include "fips202/lanes.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/polyvec.h"
#include "mldsa/engine/prefix.h"
#include "mldsa/engine/sampling.h"
#include "mldsa/engine/wipe.h"

namespace vesk::mldsa {

// The values of one verification (FIPS 204 Algorithm 8), wiped after it, public ones included.
template <class P>
struct VerifyValues {
  std::uint8_t mu[kCrhBytes];
  std::uint8_t ctilde[P::kCtildeBytes];
  std::uint8_t ctilde2[P::kCtildeBytes];
  std::uint8_t challenge_block[kShake256Rate];  // the first SHAKE256 block of c~
  std::uint8_t w1_packed[P::k * P::kPolyW1PackedBytes];
  Poly c;
  PolyVec<P::l> z;
  PolyVec<P::k> u, w1, h;
};

// Algorithm 8 from line 9 on, with c~, z, h, mu and the challenge block in v and the key's
// A-hat and NTT(t1 2^d) given: u := c NTT(t1 2^d), w' := A NTT(z) - u, w1' := UseHint(h, w'),
// and the comparison of c~ with H(mu || w1Encode(w1')). t1hat may be v.u itself. 0 or -1.
template <class P, Backend B>
int verify_with_key(VerifyValues<P> &v, const PolyMat<P> &mat, const PolyVec<P::k> &t1hat) noexcept {
  vesk::impl::record(vesk::impl::Family::kMlDsa, B::kVariant);
  poly_challenge_public<P, B>(v.c, v.ctilde, v.challenge_block);
  B::ntt(v.c);
  for (int i = 0; i < P::k; ++i) {
    B::pointwise(v.u.vec[i], v.c, t1hat.vec[i]);
  }
  // w' := A NTT(z) - u, back to the normal domain, canonical.
  polyvec_ntt<B>(v.z);
  polyvec_matrix_pointwise_montgomery<P, B>(v.w1, mat, v.z);
  polyvec_sub(v.w1, v.u);
  polyvec_reduce<B>(v.w1);
  polyvec_invntt_tomont<B>(v.w1);
  polyvec_caddq<B>(v.w1);
  // w1' := UseHint(h, w'); c~' := H(mu || w1Encode(w1'))
  for (int i = 0; i < P::k; ++i) {
    B::template use_hint<P::gamma2>(v.w1.vec[i], v.w1.vec[i], v.h.vec[i]);
  }
  polyveck_pack_w1<P>(v.w1_packed, v.w1);
  mld_H<B>(v.ctilde2, P::kCtildeBytes, v.mu, kCrhBytes, v.w1_packed, sizeof v.w1_packed, nullptr, 0);
  return vesk::ct::compare_mask(v.ctilde, v.ctilde2, P::kCtildeBytes) == 0 ? 0 : -1;
}

// 0 when sig is a valid signature of (pre, m) or of the external mu, -1 otherwise.
template <class P, Backend B>
int verify_internal(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m, std::uint64_t mlen,
                    const std::uint8_t *pre, std::uint64_t prelen, const std::uint8_t *pk,
                    int externalmu) noexcept {
  if (siglen != P::kSigBytes) {
    return -1;
  }
  struct Values {
    std::uint8_t rho[kSeedBytes];
    std::uint8_t tr[kTrBytes];
    VerifyValues<P> v;  // v.u holds t1, then NTT(t1 2^d)
    PolyMat<P> mat;
  };
  Values values;
  WipeGuard wipe(values);
  VerifyValues<P> &v = values.v;

  unpack_pk<P>(values.rho, v.u, pk);
  if (unpack_sig<P, B>(v.ctilde, v.z, v.h, sig) != 0) {
    return -1;
  }
  if (polyvec_chknorm<B>(v.z, P::gamma1 - P::beta) != 0) {
    return -1;
  }

  // tr = H(pk), the first SHAKE256 block of c~ for SampleInBall and the matrix are independent:
  // one batch of lane streams.
  vesk::fips202::Stream streams[2];
  std::size_t stream_count = 0;
  if (!externalmu) {
    streams[stream_count++] = vesk::fips202::shake256_stream(pk, P::kPublicKeyBytes, values.tr, kTrBytes);
  }
  streams[stream_count++] =
      vesk::fips202::shake256_stream(v.ctilde, P::kCtildeBytes, v.challenge_block, sizeof v.challenge_block);
  polyvec_matrix_expand_with<P, B>(values.mat, values.rho, streams, stream_count);
  if (externalmu) {
    std::memcpy(v.mu, m, kCrhBytes);
  } else {
    mld_H<B>(v.mu, kCrhBytes, values.tr, kTrBytes, pre, prelen, m, mlen);
  }
  for (int i = 0; i < P::k; ++i) {
    poly_shiftl(v.u.vec[i]);
    B::ntt(v.u.vec[i]);
  }
  return verify_with_key<P, B>(v, values.mat, v.u);
}

// verify_internal under a prepared public key: A-hat, NTT(t1 2^d) and tr = H(pk) expanded.
template <class P, Backend B>
int verify_internal_prepared(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                             std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                             const PolyMat<P> &mat, const PolyVec<P::k> &t1hat,
                             const std::uint8_t tr[kTrBytes], int externalmu) noexcept {
  if (siglen != P::kSigBytes) {
    return -1;
  }
  VerifyValues<P> v;
  WipeGuard wipe(v);
  if (unpack_sig<P, B>(v.ctilde, v.z, v.h, sig) != 0) {
    return -1;
  }
  if (polyvec_chknorm<B>(v.z, P::gamma1 - P::beta) != 0) {
    return -1;
  }
  B::shake256(v.challenge_block, sizeof v.challenge_block, v.ctilde, P::kCtildeBytes);
  if (externalmu) {
    std::memcpy(v.mu, m, kCrhBytes);
  } else {
    mld_H<B>(v.mu, kCrhBytes, tr, kTrBytes, pre, prelen, m, mlen);
  }
  return verify_with_key<P, B>(v, mat, t1hat);
}

// ML-DSA.Verify over pre = 0 || ctxlen || ctx.
template <class P, Backend B>
int verify(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m, std::uint64_t mlen,
           const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *pk) noexcept {
  std::uint8_t prefix[kPrefixMaxBytes];
  WipeGuard wipe_prefix(prefix, sizeof prefix);
  const std::size_t prefix_len = prepare_domain_separation_prefix(prefix, nullptr, 0, ctx, ctxlen, 0);
  if (prefix_len == 0) {
    return -1;
  }
  return verify_internal<P, B>(sig, siglen, m, mlen, prefix, prefix_len, pk, 0);
}

template <class P, Backend B>
int verify_extmu(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t mu[kCrhBytes],
                 const std::uint8_t *pk) noexcept {
  return verify_internal<P, B>(sig, siglen, mu, kCrhBytes, nullptr, 0, pk, 1);
}

// HashML-DSA.Verify: the prefix 1 || ctxlen || ctx || OID || ph is verified as the message.
template <class P, Backend B>
int verify_pre_hash_internal(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *ph,
                             std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                             const std::uint8_t *pk, std::int32_t hash_id) noexcept {
  std::uint8_t prefix[kPrefixMaxBytes];
  WipeGuard wipe_prefix(prefix, sizeof prefix);
  const std::size_t prefix_len = prepare_pre_hash_prefix(prefix, ph, phlen, ctx, ctxlen, hash_id);
  if (prefix_len == 0) {
    return -1;
  }
  return verify_internal<P, B>(sig, siglen, prefix, prefix_len, nullptr, 0, pk, 0);
}

// Opens sm = sig || m into m, which must hold smlen - SIGBYTES bytes (the message) and may equal
// sm. On failure mlen is 0 and the same smlen - SIGBYTES bytes of m are zeroed (none when smlen is
// shorter than a signature): a failure never writes more than a success would.
template <class P, Backend B>
int open(std::uint8_t *m, std::uint64_t *mlen, const std::uint8_t *sm, std::uint64_t smlen,
         const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *pk) noexcept {
  std::uint8_t prefix[kPrefixMaxBytes];
  WipeGuard wipe_prefix(prefix, sizeof prefix);
  const std::size_t prefix_len =
      smlen < P::kSigBytes ? 0 : prepare_domain_separation_prefix(prefix, nullptr, 0, ctx, ctxlen, 0);
  if (prefix_len != 0) {
    const std::uint64_t msg_len = smlen - P::kSigBytes;
    if (verify_internal<P, B>(sm, P::kSigBytes, sm + P::kSigBytes, msg_len, prefix, prefix_len, pk, 0) == 0) {
      if (msg_len != 0) {
        std::memmove(m, sm + P::kSigBytes, msg_len);
      }
      *mlen = msg_len;
      return 0;
    }
  }
  *mlen = 0;
  if (smlen > P::kSigBytes) {
    std::memset(m, 0, smlen - P::kSigBytes);
  }
  return -1;
}

}  // namespace vesk::mldsa
