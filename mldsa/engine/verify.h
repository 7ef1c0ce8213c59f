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
// mu_w1 is mu || w1Encode(w1'), the input of the final hash.
template <class P>
struct VerifyValues {
  static constexpr std::size_t kW1Offset = kCrhBytes;
  std::uint8_t mu_w1[kCrhBytes + P::k * P::kPolyW1PackedBytes];
  std::uint8_t ctilde[P::kCtildeBytes];
  std::uint8_t ctilde2[P::kCtildeBytes];
  std::uint8_t challenge_block[kShake256Rate];  // the first SHAKE256 block of c~
  Poly c;                                       // NTT(c)
  PolyVec<P::l> z;                              // NTT(z)
  PolyVec<P::k> u, w1, h;
};

// Row i of Algorithm 8 lines 9 and 10 with NTT(c) and NTT(z) in v, and row i of A-hat and of
// NTT(t1 2^d) given: w'_i := A_i NTT(z) - c NTT(t1_i 2^d) back in the normal domain, canonical,
// then w1'_i := UseHint(h_i, w'_i), encoded into its place in mu_w1. t1hat_i may be v.u.vec[i].
template <class P, Backend B>
void verify_row(VerifyValues<P> &v, int i, const PolyVec<P::l> &arow, const Poly &t1hat_i) noexcept {
  Poly &w = v.w1.vec[i];
  B::template pointwise_acc<P::l>(w, arow, v.z);
  B::pointwise(v.u.vec[i], v.c, t1hat_i);
  poly_sub(w, v.u.vec[i]);
  B::reduce(w);
  B::invntt_tomont(w);
  B::caddq(w);
  B::template use_hint<P::gamma2>(w, w, v.h.vec[i]);
  polyw1_pack<P::gamma2>(v.mu_w1 + VerifyValues<P>::kW1Offset + i * P::kPolyW1PackedBytes, w);
}

// NTT(c) from c~ and its first SHAKE256 block (SampleInBall), into v.c.
template <class P, Backend B>
void verify_challenge(VerifyValues<P> &v) noexcept {
  poly_challenge_public<P, B>(v.c, v.ctilde, v.challenge_block);
  B::ntt(v.c);
}

// The comparison of c~ with c~' = H(mu || w1Encode(w1')): 0 or -1.
template <class P>
int verify_verdict(const VerifyValues<P> &v) noexcept {
  return vesk::ct::compare_mask(v.ctilde, v.ctilde2, P::kCtildeBytes) == 0 ? 0 : -1;
}

// Algorithm 8 from line 9 on, with c~, NTT(z), h, mu and the challenge block in v and the key's
// A-hat and NTT(t1 2^d) given. t1hat may be v.u itself. 0 or -1.
template <class P, Backend B>
int verify_with_key(VerifyValues<P> &v, const PolyMat<P> &mat, const PolyVec<P::k> &t1hat) noexcept {
  vesk::impl::record(vesk::impl::Family::kMlDsa, B::kVariant);
  verify_challenge<P, B>(v);
  for (int i = 0; i < P::k; ++i) {
    verify_row<P, B>(v, i, mat.rows[i], t1hat.vec[i]);
  }
  B::shake256(v.ctilde2, P::kCtildeBytes, v.mu_w1, sizeof v.mu_w1);
  return verify_verdict(v);
}

// Verification's hashing as one batch of lane streams: tr = H(pk) (unless mu is given), the first
// SHAKE256 block of c~, ExpandA's entries in order, and c~' = H(mu || w1Encode(w1')) beside
// them. When tr is there, mu is hashed from it (single-state: the message is not copied); when
// the challenge block is there, NTT(c) is formed; as soon as row i of A is there too, row i of
// w1' is formed and encoded (verify_row), so the final hash takes its blocks as they are written
// (its stream waits while its next block is not). NTT(z) and NTT(t1 2^d) (in v.u) are formed
// before.
template <class P, Backend B>
class VerifyStreams {
 public:
  VerifyStreams(VerifyValues<P> &v, PolyMat<P> &mat, const std::uint8_t rho[kSeedBytes],
                const std::uint8_t *pk, std::uint8_t tr[kTrBytes], const std::uint8_t *pre,
                std::uint64_t prelen, const std::uint8_t *m, std::uint64_t mlen, bool have_mu) noexcept
      : matrix_(mat, rho),
        v_(v),
        mat_(mat),
        pk_(pk),
        tr_(tr),
        pre_(pre),
        prelen_(prelen),
        m_(m),
        mlen_(mlen),
        tr_sent_(have_mu),
        mu_ready_(have_mu) {}

  bool next(vesk::fips202::Stream &stream) noexcept {
    if (!tr_sent_) {
      tr_sent_ = true;
      stream = vesk::fips202::shake256_stream(pk_, P::kPublicKeyBytes, tr_, kTrBytes);
      return true;
    }
    if (!block_sent_) {
      block_sent_ = true;
      stream = vesk::fips202::shake256_stream(v_.ctilde, P::kCtildeBytes, v_.challenge_block,
                                              sizeof v_.challenge_block);
      return true;
    }
    if (!hashing_ && mu_ready_ && rows_ >= kHashFromRows) {
      return start_hash(stream);
    }
    if (matrix_.next(stream)) {
      return true;
    }
    return !hashing_ && start_hash(stream);
  }

  void done(const vesk::fips202::Stream &stream) noexcept {
    if (stream.out == v_.ctilde2) {
      return;
    }
    if (stream.out == tr_) {
      mld_H<B>(v_.mu_w1, kCrhBytes, tr_, kTrBytes, pre_, prelen_, m_, mlen_);
      mu_ready_ = true;
    } else if (stream.out == v_.challenge_block) {
      verify_challenge<P, B>(v_);
      challenge_ready_ = true;
    } else {
      ++row_entries_[matrix_.done(stream) / P::l];
    }
    while (rows_ < P::k && challenge_ready_ && row_entries_[rows_] == P::l) {
      verify_row<P, B>(v_, rows_, mat_.rows[rows_], v_.u.vec[rows_]);
      ++rows_;
    }
  }

  // The bytes of mu || w1Encode(w1') written so far.
  std::size_t ready(const vesk::fips202::Stream &stream) const noexcept {
    if (stream.out != v_.ctilde2) {
      return stream.in_len;
    }
    return mu_ready_ ? kCrhBytes + static_cast<std::size_t>(rows_) * P::kPolyW1PackedBytes : 0;
  }

 private:
  // As for the hash of pk in key generation (KeygenStreams): started with the last row to come.
  static constexpr int kHashFromRows = P::k - 1;

  bool start_hash(vesk::fips202::Stream &stream) noexcept {
    hashing_ = true;
    stream = vesk::fips202::shake256_stream(v_.mu_w1, sizeof v_.mu_w1, v_.ctilde2, P::kCtildeBytes);
    return true;
  }

  MatrixStreams<P, B> matrix_;
  VerifyValues<P> &v_;
  PolyMat<P> &mat_;
  const std::uint8_t *pk_;
  std::uint8_t *tr_;
  const std::uint8_t *pre_;
  std::uint64_t prelen_;
  const std::uint8_t *m_;
  std::uint64_t mlen_;
  int row_entries_[P::k] = {};
  int rows_ = 0;  // rows of w1' formed and encoded, in order
  bool tr_sent_;
  bool mu_ready_;
  bool block_sent_ = false;
  bool challenge_ready_ = false;
  bool hashing_ = false;
};

// The batch of VerifyStreams, with A-hat on this frame (wiped). Out of line, so that the matrix
// leaves the stack before the caller goes on.
template <class P, Backend B>
__attribute__((noinline)) void verify_batch(VerifyValues<P> &v, const std::uint8_t rho[kSeedBytes],
                                            const std::uint8_t *pk, std::uint8_t tr[kTrBytes],
                                            const std::uint8_t *pre, std::uint64_t prelen,
                                            const std::uint8_t *m, std::uint64_t mlen,
                                            bool have_mu) noexcept {
  PolyMat<P> mat;
  WipeGuard wipe_mat(mat);
  VerifyStreams<P, B> streams(v, mat, rho, pk, tr, pre, prelen, m, mlen, have_mu);
  B::hash_stream_source(stream_source(streams));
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
  vesk::impl::record(vesk::impl::Family::kMlDsa, B::kVariant);
  if (externalmu) {
    std::memcpy(v.mu_w1, m, kCrhBytes);
  }
  polyvec_ntt<B>(v.z);
  for (int i = 0; i < P::k; ++i) {
    poly_shiftl(v.u.vec[i]);
    B::ntt(v.u.vec[i]);
  }
  verify_batch<P, B>(v, values.rho, pk, values.tr, pre, prelen, m, mlen, externalmu != 0);
  return verify_verdict(v);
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
    std::memcpy(v.mu_w1, m, kCrhBytes);
  } else {
    mld_H<B>(v.mu_w1, kCrhBytes, tr, kTrBytes, pre, prelen, m, mlen);
  }
  polyvec_ntt<B>(v.z);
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
