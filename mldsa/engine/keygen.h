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
#include "mldsa/engine/sign.h"
#include "mldsa/engine/verify.h"
#include "mldsa/engine/wipe.h"

namespace vesk::mldsa {

// Row i of t = A s1 + s2 from A-hat, NTT(s1) and s2, split by Power2Round into (t1_i, t0_i)
// (FIPS 204 Algorithm 6 lines 5 and 6). The temporary row of t is wiped.
template <class P, Backend B>
void public_row(Poly &t0, Poly &t1, const PolyVec<P::l> &arow, const PolyVec<P::l> &s1hat,
                const Poly &s2) noexcept {
  Poly t;
  WipeGuard wipe_t(t);
  B::template pointwise_acc<P::l>(t, arow, s1hat);
  B::invntt_tomont(t);
  poly_add(t, s2);
  B::reduce(t);
  B::caddq(t);
  for (int j = 0; j < kN; ++j) {
    const Split split = power2round(t.coeffs[j]);
    t1.coeffs[j] = split.high;
    t0.coeffs[j] = split.low;
  }
}

// From A-hat, NTT(s1) and s2: t = A s1 + s2 split by Power2Round into (t1, t0), pk = rho || t1
// and tr = H(pk) (FIPS 204 Algorithm 6 lines 5 to 9).
template <class P, Backend B>
void public_from_expanded(PolyVec<P::k> &t0, PolyVec<P::k> &t1, std::uint8_t tr[kTrBytes], std::uint8_t *pk,
                          const std::uint8_t rho[kSeedBytes], const PolyMat<P> &mat,
                          const PolyVec<P::l> &s1hat, const PolyVec<P::k> &s2) noexcept {
  for (int i = 0; i < P::k; ++i) {
    public_row<P, B>(t0.vec[i], t1.vec[i], mat.rows[i], s1hat, s2.vec[i]);
  }
  pack_pk<P>(pk, rho, t1);
  mld_H<B>(tr, kTrBytes, pk, P::kPublicKeyBytes, nullptr, 0, nullptr, 0);
}

// Key generation from rho and rho' (FIPS 204 Algorithm 6 lines 3 to 9) as one batch of lane
// streams: ExpandS first, then ExpandA's entries in order, and tr = H(pk) beside them. Each s1_j
// is transformed as soon as it is sampled; as soon as s1, s2 and row i of A are there, row i of
// t is formed and split (public_row) and t1_i packed into pk, so the hash of pk runs on its
// bytes as they come (its stream waits while its next block is not yet written). A-hat and
// NTT(s1) are the caller's (to be wiped).
template <class P, Backend B>
class KeygenStreams {
 public:
  KeygenStreams(PolyVec<P::l> &s1, PolyVec<P::k> &s2, PolyVec<P::k> &t0, PolyVec<P::k> &t1,
                std::uint8_t tr[kTrBytes], std::uint8_t *pk, PolyMat<P> &mat, PolyVec<P::l> &s1hat,
                const std::uint8_t rho[kSeedBytes], const std::uint8_t rhoprime[kCrhBytes]) noexcept
      : secrets_(s1, s2, rhoprime),
        matrix_(mat, rho),
        s1_(s1),
        s2_(s2),
        t0_(t0),
        t1_(t1),
        tr_(tr),
        pk_(pk),
        mat_(mat),
        s1hat_(s1hat) {
    std::memcpy(pk, rho, kSeedBytes);
  }

  bool next(vesk::fips202::Stream &stream) noexcept {
    // The hash of pk once all but its last rows are there, or once nothing else is left.
    if (!hashing_ && rows_ >= kHashFromRows) {
      return start_hash(stream);
    }
    if (secrets_.next(stream) || matrix_.next(stream)) {
      return true;
    }
    return !hashing_ && start_hash(stream);
  }

  void done(const vesk::fips202::Stream &stream) noexcept {
    if (stream.out == tr_) {
      return;
    }
    const int t = matrix_.done(stream);
    if (t >= 0) {
      ++row_entries_[t / P::l];
    } else {
      const int r = secrets_.done(stream);
      if (r < P::l) {
        s1hat_.vec[r] = s1_.vec[r];
        B::ntt(s1hat_.vec[r]);
      }
      ++secrets_done_;
    }
    while (rows_ < P::k && secrets_done_ == P::l + P::k && row_entries_[rows_] == P::l) {
      public_row<P, B>(t0_.vec[rows_], t1_.vec[rows_], mat_.rows[rows_], s1hat_, s2_.vec[rows_]);
      polyt1_pack(pk_ + kSeedBytes + rows_ * kPolyT1PackedBytes, t1_.vec[rows_]);
      ++rows_;
    }
  }

  // The bytes of pk written so far: rho and the packed rows of t1.
  std::size_t ready(const vesk::fips202::Stream &stream) const noexcept {
    return stream.out == tr_ ? kSeedBytes + static_cast<std::size_t>(rows_) * kPolyT1PackedBytes
                             : stream.in_len;
  }

 private:
  // Started earlier, the hash of pk outruns the rows and its lane stands idle in the 4-way
  // permutations while it waits; started later, more of it runs alone at the end. With the last
  // one (ML-DSA-44) or two rows to come, measured with callgrind, the two are best balanced.
  static constexpr int kHashFromRows = P::k <= 4 ? P::k - 1 : P::k - 2;

  bool start_hash(vesk::fips202::Stream &stream) noexcept {
    hashing_ = true;
    stream = vesk::fips202::shake256_stream(pk_, P::kPublicKeyBytes, tr_, kTrBytes);
    return true;
  }

  SecretStreams<P, B> secrets_;
  MatrixStreams<P, B> matrix_;
  PolyVec<P::l> &s1_;
  PolyVec<P::k> &s2_;
  PolyVec<P::k> &t0_;
  PolyVec<P::k> &t1_;
  std::uint8_t *tr_;
  std::uint8_t *pk_;
  PolyMat<P> &mat_;
  PolyVec<P::l> &s1hat_;
  int secrets_done_ = 0;
  int row_entries_[P::k] = {};
  int rows_ = 0;  // rows of t formed and packed, in order
  bool hashing_ = false;
};

// From rho, s1 and s2: t0, t1, tr and pk (public_from_expanded). The temporaries NTT(s1) and A
// are wiped.
template <class P, Backend B>
void compute_t0_t1_tr_from_sk_components(PolyVec<P::k> &t0, PolyVec<P::k> &t1, std::uint8_t tr[kTrBytes],
                                         std::uint8_t *pk, const std::uint8_t rho[kSeedBytes],
                                         const PolyVec<P::l> &s1, const PolyVec<P::k> &s2) noexcept {
  PolyMat<P> mat;
  PolyVec<P::l> s1hat;
  WipeGuard wipe_mat(mat), wipe_s1hat(s1hat);
  polyvec_matrix_expand<P, B>(mat, rho);
  s1hat = s1;
  polyvec_ntt<B>(s1hat);
  public_from_expanded<P, B>(t0, t1, tr, pk, rho, mat, s1hat, s2);
}

// KeygenStreams run through the lanes, with A-hat and NTT(s1) on this frame (wiped). Out of
// line, so that they leave the stack before the caller packs the key.
template <class P, Backend B>
__attribute__((noinline)) void keygen_batch(PolyVec<P::l> &s1, PolyVec<P::k> &s2, PolyVec<P::k> &t0,
                                            PolyVec<P::k> &t1, std::uint8_t tr[kTrBytes], std::uint8_t *pk,
                                            const std::uint8_t rho[kSeedBytes],
                                            const std::uint8_t rhoprime[kCrhBytes]) noexcept {
  PolyMat<P> mat;
  PolyVec<P::l> s1hat;
  WipeGuard wipe_mat(mat), wipe_s1hat(s1hat);
  KeygenStreams<P, B> streams(s1, s2, t0, t1, tr, pk, mat, s1hat, rho, rhoprime);
  B::hash_stream_source(stream_source(streams));
}

// ML-DSA.KeyGen_internal: (rho, rho', K) = H(xi || k || l, 128), then the rest of the key in one
// batch of lane streams (KeygenStreams) and the encoding of sk. Always 0.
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
  keygen_batch<P, B>(s1, s2, t0, t1, tr, pk, rho, rhoprime);
  pack_sk<P>(sk, rho, tr, key, t0, s1, s2);
  return 0;
}

// ML-DSA.KeyGen: xi from the random source; -3 (nothing written) if it fails.
template <class P, Backend B>
int keypair(std::uint8_t *pk, std::uint8_t *sk) noexcept {
  vesk::Wiped<std::uint8_t[kSeedBytes]> seed;
  if (vesk::random_bytes(*seed, kSeedBytes) != 0) {
    return -3;
  }
  vesk::ct::secret(*seed, kSeedBytes);
  return keypair_internal<P, B>(pk, sk, *seed);
}

// A prepared public key: A-hat, NTT(t1 2^d) and tr = H(pk), what verification (FIPS 204
// Algorithm 8 lines 1 to 9) derives from pk alone. Public.
template <class P>
struct PreparedPublicKey {
  PolyMat<P> mat;
  PolyVec<P::k> t1hat;
  std::uint8_t tr[kTrBytes];
};

// A prepared private key: its public half, then what signing derives from sk. Secret.
template <class P>
struct PreparedPrivateKey {
  PreparedPublicKey<P> pub;
  SigningSecrets<P> secrets;
};

// NTT(t1 2^d) from t1, in place.
template <class P, Backend B>
void t1_to_ntt_domain(PolyVec<P::k> &t1) noexcept {
  for (int i = 0; i < P::k; ++i) {
    poly_shiftl(t1.vec[i]);
    B::ntt(t1.vec[i]);
  }
}

// Prepares pk: pkDecode, then A-hat with tr = H(pk) as one batch of lane streams. Always 0
// (every encoding of the public-key length decodes).
template <class P, Backend B>
int prepare_public_key(PreparedPublicKey<P> &key, const std::uint8_t *pk) noexcept {
  std::uint8_t rho[kSeedBytes];
  unpack_pk<P>(rho, key.t1hat, pk);
  const vesk::fips202::Stream hash_pk =
      vesk::fips202::shake256_stream(pk, P::kPublicKeyBytes, key.tr, kTrBytes);
  polyvec_matrix_expand_with<P, B>(key.mat, rho, &hash_pk, 1);
  t1_to_ntt_domain<P, B>(key.t1hat);
  return 0;
}

// Prepares a private key from its 32-byte seed xi, its expanded key sk, or both, with or without
// its public key pk (each may be null, but not seed and sk together). The key is rebuilt from
// its seed by ML-DSA.KeyGen_internal (FIPS 204 Algorithm 6), or from the rho, s1 and s2 of sk
// (skDecode, Algorithm 25); every part given must then agree with it: the expanded key with the
// one the seed gives, the t0 and tr of an expanded key alone with those its rho, s1 and s2
// give, pk with the derived public key. 0 when they agree, -1 otherwise (the key is then not
// to be used; only the verdict is public).
template <class P, Backend B>
int prepare_private_key(PreparedPrivateKey<P> &key, const std::uint8_t *seed, const std::uint8_t *sk,
                        const std::uint8_t *pk) noexcept {
  struct Parts {
    std::uint8_t input[kSeedBytes + 2];
    std::uint8_t expanded[2 * kSeedBytes + kCrhBytes];  // rho || rho' || K from the seed
    std::uint8_t rho[kSeedBytes];
    std::uint8_t tr[kTrBytes];
    PolyVec<P::l> s1;
    PolyVec<P::k> s2, t0, derived_t0, t1;
    std::uint8_t derived_pk[P::kPublicKeyBytes];
    std::uint8_t derived_sk[P::kSecretKeyBytes];
  };
  Parts parts;
  WipeGuard wipe_parts(parts);
  SigningSecrets<P> &secrets = key.secrets;
  if (seed != nullptr) {
    std::memcpy(parts.input, seed, kSeedBytes);
    parts.input[kSeedBytes] = P::k;
    parts.input[kSeedBytes + 1] = P::l;
    B::shake256(parts.expanded, sizeof parts.expanded, parts.input, sizeof parts.input);
    std::memcpy(parts.rho, parts.expanded, kSeedBytes);
    std::memcpy(secrets.key, parts.expanded + kSeedBytes + kCrhBytes, kSeedBytes);
    vesk::ct::declassify(parts.rho, kSeedBytes);  // rho is public; RejNTTPoly rejects on it
    expand_s_and_a<P, B>(parts.s1, parts.s2, key.pub.mat, parts.expanded + kSeedBytes, parts.rho);
  } else {
    unpack_sk<P>(parts.rho, parts.tr, secrets.key, parts.t0, parts.s1, parts.s2, sk);
    vesk::ct::declassify(parts.rho, kSeedBytes);
    polyvec_matrix_expand<P, B>(key.pub.mat, parts.rho);
  }
  secrets.s1hat = parts.s1;
  polyvec_ntt<B>(secrets.s1hat);
  public_from_expanded<P, B>(parts.derived_t0, parts.t1, key.pub.tr, parts.derived_pk, parts.rho, key.pub.mat,
                             secrets.s1hat, parts.s2);

  std::uint8_t differs = 0;
  if (seed != nullptr && sk != nullptr) {
    pack_sk<P>(parts.derived_sk, parts.rho, key.pub.tr, secrets.key, parts.derived_t0, parts.s1, parts.s2);
    differs |= vesk::ct::compare_mask(parts.derived_sk, sk, P::kSecretKeyBytes);
  } else if (seed == nullptr) {
    differs |= vesk::ct::compare_mask(parts.tr, key.pub.tr, kTrBytes);
    differs |=
        vesk::ct::compare_mask(reinterpret_cast<const std::uint8_t *>(&parts.t0),
                               reinterpret_cast<const std::uint8_t *>(&parts.derived_t0), sizeof parts.t0);
  }
  if (pk != nullptr) {
    differs |= vesk::ct::compare_mask(parts.derived_pk, pk, P::kPublicKeyBytes);
  }

  secrets.s2hat = parts.s2;
  polyvec_ntt<B>(secrets.s2hat);
  secrets.t0hat = parts.derived_t0;
  polyvec_ntt<B>(secrets.t0hat);
  key.pub.t1hat = parts.t1;
  t1_to_ntt_domain<P, B>(key.pub.t1hat);
  return vesk::ct::declassified(differs) != 0 ? -1 : 0;
}

// The prepared operations over untyped key storage, for the C instances: the storage holds a
// PreparedPublicKey<P> or a PreparedPrivateKey<P> (whose first member is its public half).
template <class P, Backend B>
int prepare_public_key_at(void *key, const std::uint8_t *pk) noexcept {
  return prepare_public_key<P, B>(*static_cast<PreparedPublicKey<P> *>(key), pk);
}
template <class P, Backend B>
int prepare_private_key_at(void *key, const std::uint8_t *seed, const std::uint8_t *sk,
                           const std::uint8_t *pk) noexcept {
  return prepare_private_key<P, B>(*static_cast<PreparedPrivateKey<P> *>(key), seed, sk, pk);
}
template <class P, Backend B>
int signature_prepared_at(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m, std::uint64_t mlen,
                          const std::uint8_t *pre, std::uint64_t prelen, const std::uint8_t rnd[kRndBytes],
                          const void *key, int externalmu) noexcept {
  const auto &k = *static_cast<const PreparedPrivateKey<P> *>(key);
  return signature_internal_prepared<P, B>(sig, siglen, m, mlen, pre, prelen, rnd, k.pub.mat, k.pub.tr,
                                           k.secrets, externalmu);
}
template <class P, Backend B>
int verify_prepared_at(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                       std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen, const void *key,
                       int externalmu) noexcept {
  const auto &k = *static_cast<const PreparedPublicKey<P> *>(key);
  return verify_internal_prepared<P, B>(sig, siglen, m, mlen, pre, prelen, k.mat, k.t1hat, k.tr, externalmu);
}

}  // namespace vesk::mldsa
