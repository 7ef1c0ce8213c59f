// ML-KEM (FIPS 203 Algorithms 16 to 18) over K-PKE, with the input checks of FIPS 203 section 7
// and implicit rejection, as templates over a parameter set P and a backend B. Results: 0 for
// success, -1 for failure; outputs are not written when an operation fails.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/ct.h"
#include "common/declassify.h"
#include "common/impl.h"
#include "common/random.h"
#include "fips202/lanes.h"
#include "mlkem/engine/kpke.h"
#include "mlkem/engine/params.h"
#include "mlkem/engine/wipe.h"

namespace vesk::mlkem {

// Modulus check (FIPS 203 section 7.2): ByteEncode_12(ByteDecode_12(t-hat) mod q) == t-hat.
// rho is not examined.
template <class P, class B>
int check_pk(const std::uint8_t *pk) {
  struct Work {
    PolyVec<P::k> t;
    std::uint8_t reencoded[polyvec_bytes<P>()];
  } w;
  WipeGuard guard(w);
  polyvec_frombytes<B>(w.t, pk);
  polyvec_reduce<B>(w.t);
  polyvec_tobytes<B>(w.reencoded, w.t);
  return vesk::ct::compare_mask(pk, w.reencoded, polyvec_bytes<P>()) == 0 ? 0 : -1;
}

// Hash check (FIPS 203 section 7.3): H(ek embedded in dk) equals the hash stored in dk.
template <class P, class B>
int check_sk(const std::uint8_t *sk) {
  alignas(32) std::uint8_t h[kSymBytes];
  WipeGuard guard(h, sizeof h);
  B::sha3_256(h, sk + sk_offset_pk<P>(), public_key_bytes<P>());
  return vesk::ct::compare_mask(h, sk + sk_offset_hpk<P>(), kSymBytes) == 0 ? 0 : -1;
}

// ML-KEM.KeyGen_internal (FIPS 203 Algorithm 16) from coins d || z (64 bytes):
// sk = dk_pke || pk || H(pk) || z. Cannot fail.
template <class P, class B>
int keypair_derand(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *coins) {
  vesk::impl::record(vesk::impl::Family::kMlKem, B::kVariant);
  indcpa_keypair_derand<P, B>(pk, sk, coins, sk + sk_offset_hpk<P>());
  std::memcpy(sk + sk_offset_pk<P>(), pk, public_key_bytes<P>());
  std::memcpy(sk + sk_offset_z<P>(), coins + kSymBytes, kSymBytes);
  return 0;
}

// ML-KEM.KeyGen (FIPS 203 Algorithm 19) with 64 bytes from the library's random source.
template <class P, class B>
int keypair(std::uint8_t *pk, std::uint8_t *sk) {
  alignas(32) std::uint8_t coins[2 * kSymBytes];
  WipeGuard guard(coins, sizeof coins);
  if (vesk::random_bytes(coins, sizeof coins) != 0) {
    return -1;
  }
  vesk::ct::secret(coins, sizeof coins);
  return keypair_derand<P, B>(pk, sk, coins);
}

// A prepared encapsulation key: the transposed matrix (FIPS 203 Algorithm 14 lines 4 to 8, in the
// backend's NTT-domain order), the decoded t-hat and H(ek). Public.
template <class P>
struct PreparedEncapsKey {
  PolyMat<P::k> at;
  PolyVec<P::k> t;
  alignas(32) std::uint8_t hash_pk[kSymBytes];
};

// A prepared decapsulation key: its encapsulation key prepared, the decoded s-hat and the
// implicit-rejection secret z. Secret: its owner wipes it.
template <class P>
struct PreparedDecapsKey {
  PreparedEncapsKey<P> pub;
  PolyVec<P::k> s;
  alignas(32) std::uint8_t z[kSymBytes];
};

// The modulus check (FIPS 203 section 7.2) on t-hat decoded without reduction: re-encoding t-hat
// mod q gives the bytes of pk back exactly when every decoded coefficient is already below q, so
// the decoded key needs neither the reduction nor the re-encoding of check_pk. Every coefficient
// is examined. The decoded coefficients are 12-bit, so q - 1 - c lies in (-2^15, 2^15) and its
// 16-bit form has the top bit set exactly when c >= q: 16-bit lanes throughout, which the
// compiler vectorizes without widening.
template <int K>
bool polyvec_below_q(const PolyVec<K> &t) {
  std::uint16_t above = 0;
  for (const Poly &p : t.vec) {
    for (const std::int16_t c : p.coeffs) {
      above = static_cast<std::uint16_t>(above | static_cast<std::uint16_t>(kQ - 1 - c));
    }
  }
  return (above >> 15) == 0;
}

// Prepares pk after its modulus check (FIPS 203 section 7.2, on the decoded t-hat): H(ek) and the
// transposed matrix are independent hashes of pk, one batch of lane streams. -1 (key not to be
// used) when the check fails.
template <class P, class B>
int prepare_encaps_key(PreparedEncapsKey<P> &key, const std::uint8_t *pk) {
  polyvec_frombytes<B>(key.t, pk);
  if (!polyvec_below_q(key.t)) {
    return -1;
  }
  const vesk::fips202::Stream hash_pk =
      vesk::fips202::sha3_256_stream(pk, public_key_bytes<P>(), key.hash_pk);
  gen_matrix_with<B, P::k>(key.at, pk + polyvec_bytes<P>(), true, &hash_pk, 1);
  return 0;
}

// Prepares sk after the modulus check of the ek inside it and its hash check (FIPS 203
// section 7.3: H(ek) equals the hash stored in dk). -1 when a check fails.
template <class P, class B>
int prepare_decaps_key(PreparedDecapsKey<P> &key, const std::uint8_t *sk) {
  if (prepare_encaps_key<P, B>(key.pub, sk + sk_offset_pk<P>()) != 0) {
    return -1;
  }
  if (vesk::ct::compare_mask(key.pub.hash_pk, sk + sk_offset_hpk<P>(), kSymBytes) != 0) {
    return -1;
  }
  polyvec_frombytes<B>(key.s, sk);
  std::memcpy(key.z, sk + sk_offset_z<P>(), kSymBytes);
  return 0;
}

// ML-KEM.Encaps_internal (FIPS 203 Algorithm 17) with message m under a prepared key. Always 0.
template <class P, class B>
int enc_prepared(std::uint8_t *ct, std::uint8_t *ss, const PreparedEncapsKey<P> &key,
                 const std::uint8_t *coins) {
  vesk::impl::record(vesk::impl::Family::kMlKem, B::kVariant);
  struct Work {
    alignas(32) std::uint8_t buf[2 * kSymBytes];  // m || H(pk)
    alignas(32) std::uint8_t kr[2 * kSymBytes];   // (K, r) = G(m || H(pk))
  } w;
  WipeGuard guard(w);
  std::memcpy(w.buf, coins, kSymBytes);
  std::memcpy(w.buf + kSymBytes, key.hash_pk, kSymBytes);
  B::sha3_512(w.kr, w.buf, sizeof w.buf);
  indcpa_enc_prepared<P, B>(ct, w.buf, w.kr + kSymBytes, key.at, key.t);
  std::memcpy(ss, w.kr, kSharedSecretBytes);
  return 0;
}

// ML-KEM.Encaps_internal (FIPS 203 Algorithm 17) with message m, after the modulus check of pk:
// pk prepared on the stack, then the prepared encapsulation.
template <class P, class B>
int enc_derand(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *coins) {
  PreparedEncapsKey<P> key;
  WipeGuard guard(key);
  if (prepare_encaps_key<P, B>(key, pk) != 0) {
    return -1;
  }
  return enc_prepared<P, B>(ct, ss, key, coins);
}

// ML-KEM.Encaps (FIPS 203 Algorithm 20) with 32 bytes from the library's random source.
template <class P, class B>
int enc(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  alignas(32) std::uint8_t coins[kSymBytes];
  WipeGuard guard(coins, sizeof coins);
  if (vesk::random_bytes(coins, sizeof coins) != 0) {
    return -1;
  }
  vesk::ct::secret(coins, sizeof coins);
  return enc_derand<P, B>(ct, ss, pk, coins);
}

// The part of ML-KEM.Decaps_internal (FIPS 203 Algorithm 18) after the key checks, with the
// key's decoded s-hat and its transposed matrix given, and t-hat from t_after_decryption(),
// which is called once the decryption is done (so that the byte-oriented form can decode t-hat
// where s-hat was). hash_noise hashes the re-encryption's noise streams (indcpa_enc_prepared)
// together with what the caller still has to hash: J(z || c) into reject, or the last entries of
// `at`. The decryption, the re-encryption, the full-length comparison and the selection run on
// every call, so the time does not depend on whether the ciphertext is valid. A ciphertext that
// does not re-encrypt to itself yields J(z || c).
template <class P, class B, class TAfterDecryption, class HashNoise>
void dec_with_key(std::uint8_t *ss, const std::uint8_t *ct, const PolyMat<P::k> &at, const PolyVec<P::k> &s,
                  TAfterDecryption &&t_after_decryption, const std::uint8_t hash_pk[kSymBytes],
                  const std::uint8_t reject[kSymBytes], HashNoise &&hash_noise) {
  vesk::impl::record(vesk::impl::Family::kMlKem, B::kVariant);
  constexpr std::size_t ct_len = ciphertext_bytes<P>();
  struct Work {
    alignas(32) std::uint8_t buf[2 * kSymBytes];  // m' || h
    alignas(32) std::uint8_t kr[2 * kSymBytes];   // (K', r') = G(m' || h)
    alignas(32) std::uint8_t reenc[ct_len];       // the re-encryption of m'
  } w;
  WipeGuard guard(w);
  indcpa_dec_prepared<P, B>(w.buf, ct, s);
  std::memcpy(w.buf + kSymBytes, hash_pk, kSymBytes);
  B::sha3_512(w.kr, w.buf, sizeof w.buf);
  indcpa_enc_prepared<P, B>(w.reenc, w.buf, w.kr + kSymBytes, at, t_after_decryption(), hash_noise);
  const std::uint8_t fail = vesk::ct::compare_mask(ct, w.reenc, ct_len);
  // ss = K' when the ciphertexts match, J(z || c) otherwise, without a branch.
  for (std::size_t i = 0; i < kSharedSecretBytes; ++i) {
    ss[i] = static_cast<std::uint8_t>(w.kr[i] ^ (fail & (w.kr[i] ^ reject[i])));
  }
}

// How many entries of the re-encryption's matrix byte-oriented decapsulation draws in the batch
// of its hash check; the others are drawn in the batch of the encryption noise. ML-KEM-768's
// check batch (H(ek) and J(z || c), nine blocks each) with six entries of three blocks is nine
// 4-way permutations, and the three entries left with the seven one-block noise draws four
// more: 13 in all, where the whole matrix in the check batch (12) and the noise on its own (2)
// take 14. ML-KEM-512 and ML-KEM-1024 fill their lanes best with the whole matrix in the check
// batch.
template <class P>
inline constexpr int kDecapsCheckEntries = P::k == 3 ? 6 : P::k *P::k;

// ML-KEM.Decaps_internal (FIPS 203 Algorithm 18) with the hash check of sk. The hash check
// H(ek), the implicit-rejection secret J(z || c) and the transposed matrix of the re-encryption
// depend on sk and c only, so they run as one batch of lane streams (the matrix entries that do
// not fit the lanes best there run with the re-encryption's noise); the hash check then decides
// before anything else is computed, and on failure J's value is wiped unused and ss is not
// written. Result 0 otherwise (dec_with_key).
template <class P, class B>
int dec(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  constexpr std::size_t ct_len = ciphertext_bytes<P>();
  constexpr int kEntries = P::k * P::k, kCheckEntries = kDecapsCheckEntries<P>;
  static_assert(kCheckEntries == kEntries || EncryptNoise<P>::kCount <= static_cast<int>(kMaxBatchStreams));
  struct Work {
    alignas(32) std::uint8_t hash_pk[kSymBytes];      // H(ek) for the hash check
    alignas(32) std::uint8_t reject[kSymBytes];       // J(z || c)
    alignas(32) std::uint8_t zc[kSymBytes + ct_len];  // z || c
    PolyMat<P::k> at;
    union {  // s-hat for the decryption, then t-hat for the re-encryption
      PolyVec<P::k> s;
      PolyVec<P::k> t;
    } key;
  } w;
  WipeGuard guard(w);
  const std::uint8_t *pk = sk + sk_offset_pk<P>();
  const std::uint8_t *rho = pk + polyvec_bytes<P>();

  std::memcpy(w.zc, sk + sk_offset_z<P>(), kSymBytes);
  std::memcpy(w.zc + kSymBytes, ct, ct_len);
  const vesk::fips202::Stream streams[2] = {
      vesk::fips202::sha3_256_stream(pk, public_key_bytes<P>(), w.hash_pk),
      vesk::fips202::shake256_stream(w.zc, sizeof w.zc, w.reject, kSymBytes)};
  gen_matrix_with<B, P::k>(w.at, rho, true, streams, 2, 0, kCheckEntries);
  // Hash check (FIPS 203 section 7.3): H(ek embedded in dk) equals the hash stored in dk.
  if (vesk::ct::compare_mask(w.hash_pk, sk + sk_offset_hpk<P>(), kSymBytes) != 0) {
    return -1;
  }

  polyvec_frombytes<B>(w.key.s, sk);
  const auto decode_t = [&]() -> const PolyVec<P::k> & {
    polyvec_frombytes<B>(w.key.t, pk);
    return w.key.t;
  };
  const auto hash_noise = [&](vesk::fips202::Stream *noise, std::size_t count) {
    if constexpr (kCheckEntries < kEntries) {
      gen_matrix_with<B, P::k>(w.at, rho, true, noise, count, kCheckEntries, kEntries, ExtraStreams::kLast);
    } else {
      B::hash_streams(noise, count);
    }
  };
  dec_with_key<P, B>(ss, ct, w.at, w.key.s, decode_t, w.hash_pk, w.reject, hash_noise);
  return 0;
}

// ML-KEM.Decaps_internal (FIPS 203 Algorithm 18) under a prepared key, whose checks were made at
// preparation: dec_with_key, with J(z || c) hashed in the batch of the re-encryption's noise
// (its first lane; the one-block noise draws fill the other three). Always 0.
template <class P, class B>
int dec_prepared(std::uint8_t *ss, const std::uint8_t *ct, const PreparedDecapsKey<P> &key) {
  constexpr std::size_t ct_len = ciphertext_bytes<P>();
  constexpr std::size_t kNoise = EncryptNoise<P>::kCount;
  struct Work {
    alignas(32) std::uint8_t reject[kSymBytes];       // J(z || c)
    alignas(32) std::uint8_t zc[kSymBytes + ct_len];  // z || c
    vesk::fips202::Stream streams[1 + kNoise];
  } w;
  WipeGuard guard(w);
  std::memcpy(w.zc, key.z, kSymBytes);
  std::memcpy(w.zc + kSymBytes, ct, ct_len);
  const auto prepared_t = [&]() -> const PolyVec<P::k> & { return key.pub.t; };
  const auto hash_noise = [&](vesk::fips202::Stream *noise, std::size_t count) {
    w.streams[0] = vesk::fips202::shake256_stream(w.zc, sizeof w.zc, w.reject, kSymBytes);
    for (std::size_t i = 0; i < count; ++i) {
      w.streams[1 + i] = noise[i];
    }
    B::hash_streams(w.streams, 1 + count);
  };
  dec_with_key<P, B>(ss, ct, key.pub.at, key.s, prepared_t, key.pub.hash_pk, w.reject, hash_noise);
  return 0;
}

// The prepared operations over untyped key storage, for the C instances: the storage holds a
// PreparedEncapsKey<P> or a PreparedDecapsKey<P> (whose first member is its encapsulation key).
template <class P, class B>
int prepare_encaps_key_at(void *key, const std::uint8_t *pk) {
  return prepare_encaps_key<P, B>(*static_cast<PreparedEncapsKey<P> *>(key), pk);
}
template <class P, class B>
int prepare_decaps_key_at(void *key, const std::uint8_t *sk) {
  return prepare_decaps_key<P, B>(*static_cast<PreparedDecapsKey<P> *>(key), sk);
}
template <class P, class B>
int enc_prepared_at(std::uint8_t *ct, std::uint8_t *ss, const void *key, const std::uint8_t *coins) {
  return enc_prepared<P, B>(ct, ss, *static_cast<const PreparedEncapsKey<P> *>(key), coins);
}
template <class P, class B>
int dec_prepared_at(std::uint8_t *ss, const std::uint8_t *ct, const void *key) {
  return dec_prepared<P, B>(ss, ct, *static_cast<const PreparedDecapsKey<P> *>(key));
}

}  // namespace vesk::mlkem
