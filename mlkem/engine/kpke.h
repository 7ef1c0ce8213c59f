// K-PKE, the public-key encryption scheme under ML-KEM (FIPS 203 Algorithms 13 to 15), as
// templates over a parameter set P and an arithmetic backend B (backend.h). Every working area
// that holds secrets is wiped before return.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>

#include "common/declassify.h"
#include "common/impl.h"
#include "fips202/keccak.h"
#include "mlkem/engine/backend.h"
#include "mlkem/engine/matrix.h"
#include "mlkem/engine/ntt.h"
#include "mlkem/engine/params.h"
#include "mlkem/engine/polyvec.h"
#include "mlkem/engine/serialize.h"
#include "mlkem/engine/wipe.h"

namespace vesk::mlkem {

// The PRF draws of key generation's 2K noise polynomials (FIPS 203 Algorithm 13 lines 8 to 15):
// s with nonces 0 .. K-1, e with K .. 2K-1, each SHAKE256(sigma || nonce) of 64 eta1 bytes, as
// lane streams that run beside the matrix. Secret: the owner wipes it.
template <class P>
struct KeygenNoise {
  static constexpr int kCount = 2 * P::k;
  static constexpr std::size_t kBytes = 64 * P::eta1;
  static_assert(kCount <= static_cast<int>(kMaxBatchStreams));
  std::uint8_t ext[kCount][kSymBytes + 1];
  std::uint8_t out[kCount][kBytes];

  void prepare(const std::uint8_t sigma[kSymBytes], vesk::fips202::Stream *streams) {
    for (int i = 0; i < kCount; ++i) {
      std::memcpy(ext[i], sigma, kSymBytes);
      ext[i][kSymBytes] = static_cast<std::uint8_t>(i);
      streams[i] = vesk::fips202::shake256_stream(ext[i], sizeof ext[i], out[i], kBytes);
    }
  }
  // SamplePolyCBD_eta1 of draw i (s_i, or e_(i-K) from i = K on), then its NTT.
  template <class B>
  void finish_ntt(int i, PolyVec<P::k> &s, PolyVec<P::k> &e) const {
    Poly &r = i < P::k ? s.vec[i] : e.vec[i - P::k];
    B::template poly_cbd<P::eta1>(r, out[i]);
    B::poly_ntt(r);
  }
};

// How key generation cuts its lane work into batches, so that H(ek) can run in lanes beside the
// matrix. t-hat_i = sum_j A-hat[i][j] o s-hat_j + e-hat_i needs row i of A-hat, all of s and e_i
// only, so once a batch has completed a row, that row of ek is encoded and the next batch absorbs
// the whole SHA3-256 blocks of ek that are complete in one more lane (a sponge carried across
// batches, fips202/lanes.h). Batch b hashes kEntries[b] matrix entries (three SHAKE128 blocks
// each), the next kNoise[b] noise draws (one block each for eta1 = 2, two for eta1 = 3) and the
// blocks of ek completed so far; the blocks that need the last row run alone on the single-state
// permutation after the matrix. Counted in permutations (4-way + single-state, G included):
// - ML-KEM-768: one batch (9 entries, 6 draws) then H alone is 8 + 11. Batches of 3, 3, 3
//   entries with the draws in the first are 4, 3 and 3 4-way calls (H's first 2 blocks in the
//   second, 3 more in the third), then 4 blocks alone: 10 + 5.
// - ML-KEM-1024: one pass is 14 + 13. Batches of 7, 3, 3, 3 entries (7 draws, then the last
//   one) fill every lane: 7, 3, 3 and 3 4-way calls with 2, 3 and 3 blocks of H beside the
//   matrix, 4 blocks alone: 16 + 5.
// - ML-KEM-512: its two-block draws leave no lane free: one batch, 5 + 7 (batches after the first
//   row cost a 4-way call more than the two single-state blocks they would take over).
// A 4-way call costs about 1.7 single-state permutations (AVX2 on Zen 5), so the cut saves
// about 6 single-state permutations of time for ML-KEM-768 and 1024. A backend that hashes one
// stream at a time (kFourLanes false) gains nothing from the cut: one batch, H after the matrix.
template <class P, bool kFourLanes>
struct KeygenBatches {
  static constexpr int kEntries[] = {P::k * P::k}, kNoise[] = {2 * P::k};
};
template <>
struct KeygenBatches<MlKem768, true> {
  static constexpr int kEntries[] = {3, 3, 3}, kNoise[] = {6, 0, 0};
};
template <>
struct KeygenBatches<MlKem1024, true> {
  static constexpr int kEntries[] = {7, 3, 3, 3}, kNoise[] = {7, 1, 0, 0};
};

// The batches cover the matrix and the draws; all of s comes in the first batch (its products
// start with the first row), e_i no later than the batch that completes row i, and the extra
// streams of a batch (its draws, and from the second batch on a piece of H) within the matrix
// sampler's room for them.
template <class P, class C>
constexpr bool keygen_batches_valid() {
  constexpr int n = static_cast<int>(std::size(C::kEntries));
  if (static_cast<int>(std::size(C::kNoise)) != n || C::kNoise[0] < P::k) {
    return false;
  }
  int entries = 0, noise = 0;
  for (int b = 0; b < n; ++b) {
    entries += C::kEntries[b];
    noise += C::kNoise[b];
    if (noise < P::k + entries / P::k ||
        C::kNoise[b] + (b > 0 ? 1 : 0) > static_cast<int>(kMaxBatchStreams)) {
      return false;
    }
  }
  return entries == P::k * P::k && noise == 2 * P::k;
}

// The PRF draws of encryption's 2K + 1 noise polynomials from r (FIPS 203 Algorithm 14 lines 9
// to 17) as lane streams: y (eta1) with nonces 0 .. K-1, e1 (eta2) with K .. 2K-1, e2 (eta2) with
// 2K, each SHAKE256(r || nonce). As streams they share the four lanes with each other (ML-KEM-512's
// e2 runs beside its other four draws) and with other independent hashes of the same step (the
// matrix entries or J(z || c) of decapsulation). Secret: the owner wipes it.
template <class P>
struct EncryptNoise {
  static constexpr int kCount = 2 * P::k + 1;
  static constexpr std::size_t kBytes1 = 64 * P::eta1, kBytes2 = 64 * P::eta2;
  std::uint8_t ext[kCount][kSymBytes + 1];
  std::uint8_t out[kCount][kBytes1 > kBytes2 ? kBytes1 : kBytes2];

  void prepare(const std::uint8_t r[kSymBytes], vesk::fips202::Stream *streams) {
    for (int i = 0; i < kCount; ++i) {
      std::memcpy(ext[i], r, kSymBytes);
      ext[i][kSymBytes] = static_cast<std::uint8_t>(i);
      streams[i] =
          vesk::fips202::shake256_stream(ext[i], sizeof ext[i], out[i], i < P::k ? kBytes1 : kBytes2);
    }
  }
  // SamplePolyCBD of each draw.
  template <class B>
  void finish(PolyVec<P::k> &y, PolyVec<P::k> &e1, Poly &e2) const {
    for (int i = 0; i < P::k; ++i) {
      B::template poly_cbd<P::eta1>(y.vec[i], out[i]);
      B::template poly_cbd<P::eta2>(e1.vec[i], out[P::k + i]);
    }
    B::template poly_cbd<P::eta2>(e2, out[2 * P::k]);
  }
};

// The hashing of encryption's noise streams when nothing else runs beside them.
template <class B>
struct NoiseAlone {
  void operator()(vesk::fips202::Stream *streams, std::size_t count) const {
    B::hash_streams(streams, count);
  }
};

// K-PKE.KeyGen (FIPS 203 Algorithm 13) from the 32-byte seed d: pk = ByteEncode_12(t-hat) || rho,
// sk = ByteEncode_12(s-hat). With hash_pk given, also H(pk) = SHA3-256(pk) there (ML-KEM's
// key generation), hashed in the lanes the matrix leaves free (KeygenBatches). Always returns 0.
template <class P, class B>
int indcpa_keypair_derand(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *coins,
                          std::uint8_t *hash_pk = nullptr) {
  constexpr int kK = P::k;
  using Batches = KeygenBatches<P, B::kVariant != vesk::impl::Variant::kPortable>;
  static_assert(keygen_batches_valid<P, Batches>());
  constexpr unsigned kRate = vesk::fips202::kSha3_256Rate;
  struct Work {
    alignas(32) std::uint8_t g[2 * kSymBytes];  // G input d || K, then rho || sigma
    PolyMat<kK> a;
    PolyVec<kK> s, e, t;
    PolyVecMulcache<kK> s_cache;
    KeygenNoise<P> noise;
    vesk::fips202::Stream streams[KeygenNoise<P>::kCount + 1];  // the draws, then a piece of H
  } w;
  WipeGuard guard(w);
  std::uint64_t h_state[25] = {};  // H's sponge between batches (a one-shot hash's state: wiped)
  WipeGuard h_guard(h_state, sizeof h_state);

  std::memcpy(w.g, coins, kSymBytes);
  w.g[kSymBytes] = static_cast<std::uint8_t>(kK);  // domain separation by the module rank
  B::sha3_512(w.g, w.g, kSymBytes + 1);
  const std::uint8_t *rho = w.g, *sigma = w.g + kSymBytes;
  vesk::ct::declassify(rho, kSymBytes);  // rho goes into the public key; SampleNTT rejects on it
  std::memcpy(pk + polyvec_bytes<P>(), rho, kSymBytes);

  // The matrix, the noise and H's blocks are independent within a batch: the short draws and
  // H's piece after the matrix entries, so that they fill the lanes the entries leave.
  w.noise.prepare(sigma, w.streams);
  int entries = 0, noise = 0, rows = 0;
  std::size_t absorbed = 0;  // bytes of pk in H's sponge
  for (std::size_t b = 0; b < std::size(Batches::kEntries); ++b) {
    const int n_noise = Batches::kNoise[b];
    vesk::fips202::Stream extra[kMaxBatchStreams];
    for (int i = 0; i < n_noise; ++i) {
      extra[i] = w.streams[noise + i];
    }
    std::size_t n_extra = static_cast<std::size_t>(n_noise);
    const std::size_t ready = (static_cast<std::size_t>(rows) * kPolyBytes / kRate) * kRate;
    if (hash_pk != nullptr && ready > absorbed) {
      extra[n_extra++] = {pk + absorbed, ready - absorbed,           nullptr, 0,
                          kRate,         vesk::fips202::kSha3Domain, h_state};
      absorbed = ready;
    }
    gen_matrix_with<B, kK>(w.a, rho, false, extra, n_extra, entries, entries + Batches::kEntries[b],
                           ExtraStreams::kLast);
    for (int i = noise; i < noise + n_noise; ++i) {
      w.noise.template finish_ntt<B>(i, w.s, w.e);
    }
    if (b == 0) {
      polyvec_mulcache_compute<B>(w.s_cache, w.s);
    }
    entries += Batches::kEntries[b];
    noise += n_noise;
    // The rows of t-hat this batch has completed, encoded into pk.
    for (; rows < entries / kK; ++rows) {
      Poly &t = w.t.vec[rows];
      B::template polyvec_basemul_acc_montgomery_cached<kK>(t, w.a.row[rows], w.s, w.s_cache);
      B::poly_tomont(t);  // cancels the R^-1 of the product-sum
      ref::poly_add(t, w.e.vec[rows]);
      B::poly_reduce(t);
      B::poly_tobytes(pk + static_cast<std::size_t>(rows) * kPolyBytes, t);
    }
  }
  polyvec_reduce<B>(w.s);
  polyvec_tobytes<B>(sk, w.s);

  if (hash_pk != nullptr) {  // the blocks of H that needed the last row, and its padding
    vesk::fips202::Stream last =
        vesk::fips202::sha3_256_stream(pk + absorbed, public_key_bytes<P>() - absorbed, hash_pk);
    last.state = h_state;
    B::hash_streams(&last, 1);
  }
  return 0;
}

// K-PKE.Encrypt (FIPS 203 Algorithm 14) of the 32-byte message m with coins r, under a key whose
// decoded t-hat and transposed matrix `at` (lines 2 to 8) are given: the form of a prepared
// encapsulation key, and the common part of every encryption. hash_noise(streams, count) hashes
// the noise streams, alone or in one batch with other independent streams of the caller (which
// may complete `at` there: it is read only afterwards). Always returns 0.
template <class P, class B, class HashNoise = NoiseAlone<B>>
int indcpa_enc_prepared(std::uint8_t *ct, const std::uint8_t *m, const std::uint8_t *coins,
                        const PolyMat<P::k> &at, const PolyVec<P::k> &t, HashNoise &&hash_noise = {}) {
  constexpr int kK = P::k;
  struct Work {
    PolyVec<kK> y, e1, u;
    PolyVecMulcache<kK> y_cache;
    Poly v, mu, e2;
    EncryptNoise<P> noise;
    vesk::fips202::Stream noise_streams[EncryptNoise<P>::kCount];
  } w;
  WipeGuard guard(w);

  B::poly_frommsg(w.mu, m);
  w.noise.prepare(coins, w.noise_streams);
  hash_noise(w.noise_streams, EncryptNoise<P>::kCount);
  w.noise.template finish<B>(w.y, w.e1, w.e2);

  polyvec_ntt<B>(w.y);
  polyvec_mulcache_compute<B>(w.y_cache, w.y);
  for (int i = 0; i < kK; ++i) {
    B::template polyvec_basemul_acc_montgomery_cached<kK>(w.u.vec[i], at.row[i], w.y, w.y_cache);
  }
  B::template polyvec_basemul_acc_montgomery_cached<kK>(w.v, t, w.y, w.y_cache);
  polyvec_invntt_tomont<B>(w.u);  // also cancels the R^-1 of the product-sums
  B::poly_invntt_tomont(w.v);

  polyvec_add(w.u, w.e1);
  ref::poly_add(w.v, w.e2);
  ref::poly_add(w.v, w.mu);
  polyvec_reduce<B>(w.u);
  B::poly_reduce(w.v);

  polyvec_compress_du<P, B>(ct, w.u);
  B::template poly_compress<P::dv>(ct + polyvec_compressed_bytes<P>(), w.v);
  return 0;
}

// K-PKE.Encrypt (FIPS 203 Algorithm 14) of the 32-byte message m under pk with coins r, with the
// transposed matrix `at` already sampled from the rho of pk (lines 4 to 8), so that the callers
// can hash it together with their other independent streams. t-hat is decoded without
// reduction: callers have run the modulus check on pk, or use the pk covered by the hash check
// of the decapsulation key. Always returns 0.
template <class P, class B>
int indcpa_enc_with_matrix(std::uint8_t *ct, const std::uint8_t *m, const std::uint8_t *pk,
                           const std::uint8_t *coins, const PolyMat<P::k> &at) {
  PolyVec<P::k> t;
  WipeGuard guard(t);
  polyvec_frombytes<B>(t, pk);
  return indcpa_enc_prepared<P, B>(ct, m, coins, at, t);
}

// K-PKE.Encrypt (FIPS 203 Algorithm 14) sampling its own matrix. Always returns 0.
template <class P, class B>
int indcpa_enc(std::uint8_t *ct, const std::uint8_t *m, const std::uint8_t *pk, const std::uint8_t *coins) {
  PolyMat<P::k> at;
  WipeGuard guard(at);
  gen_matrix<B, P::k>(at, pk + polyvec_bytes<P>(), true);
  return indcpa_enc_with_matrix<P, B>(ct, m, pk, coins, at);
}

// K-PKE.Decrypt (FIPS 203 Algorithm 15) with the decoded s-hat:
// m = ByteEncode_1(Compress_1(v' - NTT^-1(s-hat o NTT(u')))). Always returns 0.
template <class P, class B>
int indcpa_dec_prepared(std::uint8_t *m, const std::uint8_t *ct, const PolyVec<P::k> &s) {
  constexpr int kK = P::k;
  struct Work {
    PolyVec<kK> u;
    PolyVecMulcache<kK> u_cache;
    Poly v, w;
  } w;
  WipeGuard guard(w);

  polyvec_decompress_du<P, B>(w.u, ct);
  B::template poly_decompress<P::dv>(w.v, ct + polyvec_compressed_bytes<P>());

  polyvec_ntt<B>(w.u);
  polyvec_mulcache_compute<B>(w.u_cache, w.u);
  B::template polyvec_basemul_acc_montgomery_cached<kK>(w.w, s, w.u, w.u_cache);
  B::poly_invntt_tomont(w.w);

  ref::poly_sub(w.v, w.w);
  B::poly_reduce(w.v);
  B::poly_tomsg(m, w.v);
  return 0;
}

// K-PKE.Decrypt (FIPS 203 Algorithm 15) under the encoded sk. Always returns 0.
template <class P, class B>
int indcpa_dec(std::uint8_t *m, const std::uint8_t *ct, const std::uint8_t *sk) {
  PolyVec<P::k> s;
  WipeGuard guard(s);
  polyvec_frombytes<B>(s, sk);
  return indcpa_dec_prepared<P, B>(m, ct, s);
}

}  // namespace vesk::mlkem
