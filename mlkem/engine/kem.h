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

namespace mlkem {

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
  indcpa_keypair_derand<P, B>(pk, sk, coins);
  std::memcpy(sk + sk_offset_pk<P>(), pk, public_key_bytes<P>());
  B::sha3_256(sk + sk_offset_hpk<P>(), pk, public_key_bytes<P>());
  std::memcpy(sk + sk_offset_z<P>(), coins + kSymBytes, kSymBytes);
  return 0;
}

// ML-KEM.KeyGen (FIPS 203 Algorithm 19) with 64 bytes from the library's random source.
template <class P, class B>
int keypair(std::uint8_t *pk, std::uint8_t *sk) {
  alignas(32) std::uint8_t coins[2 * kSymBytes];
  WipeGuard guard(coins, sizeof coins);
  if (vesk::random_bytes(coins, sizeof coins) != 0) return -1;
  vesk::ct::secret(coins, sizeof coins);
  return keypair_derand<P, B>(pk, sk, coins);
}

// ML-KEM.Encaps_internal (FIPS 203 Algorithm 17) with message m, after the modulus check of pk.
// H(ek) and the transposed matrix are independent hashes of pk: one batch of lane streams.
template <class P, class B>
int enc_derand(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *coins) {
  vesk::impl::record(vesk::impl::Family::kMlKem, B::kVariant);
  if (check_pk<P, B>(pk) != 0) return -1;
  struct Work {
    alignas(32) std::uint8_t buf[2 * kSymBytes];  // m || H(pk)
    alignas(32) std::uint8_t kr[2 * kSymBytes];   // (K, r) = G(m || H(pk))
    PolyMat<P::k> at;
  } w;
  WipeGuard guard(w);
  std::memcpy(w.buf, coins, kSymBytes);
  const vesk::fips202::Stream hash_pk =
      vesk::fips202::sha3_256_stream(pk, public_key_bytes<P>(), w.buf + kSymBytes);
  gen_matrix_with<B, P::k>(w.at, pk + polyvec_bytes<P>(), true, &hash_pk, 1);
  B::sha3_512(w.kr, w.buf, sizeof w.buf);
  indcpa_enc_with_matrix<P, B>(ct, w.buf, pk, w.kr + kSymBytes, w.at);
  std::memcpy(ss, w.kr, kSharedSecretBytes);
  return 0;
}

// ML-KEM.Encaps (FIPS 203 Algorithm 20) with 32 bytes from the library's random source.
template <class P, class B>
int enc(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  alignas(32) std::uint8_t coins[kSymBytes];
  WipeGuard guard(coins, sizeof coins);
  if (vesk::random_bytes(coins, sizeof coins) != 0) return -1;
  vesk::ct::secret(coins, sizeof coins);
  return enc_derand<P, B>(ct, ss, pk, coins);
}

// How many entries of the re-encryption's matrix decapsulation draws in the batch of its hash
// check; the others are drawn with the encryption noise. The batch keeps the four lanes busy
// best so: ML-KEM-768's check batch (H(ek) and J(z || c), nine blocks each) with six entries of
// three blocks is nine 4-way permutations, and the three entries left with the seven one-block
// noise draws four more, 13 in all where the whole matrix in the check batch (12) and the noise
// on its own (2) take 14. ML-KEM-512 and ML-KEM-1024 fill their lanes with the whole matrix.
template <class P>
inline constexpr int kDecapsCheckEntries = P::k == 3 ? 6 : P::k *P::k;

// ML-KEM.Decaps_internal (FIPS 203 Algorithm 18) with the hash check of sk. The hash check
// H(ek), the implicit-rejection secret J(z || c) and the transposed matrix of the re-encryption
// depend on sk and c only, so they run as one batch of lane streams; the hash check then decides
// before anything else is computed, and on failure J's value is wiped unused and ss is not
// written. The re-encryption, the full-length comparison and the selection run on every call that
// passes the check, so the time does not depend on whether the ciphertext is valid. A ciphertext
// that does not re-encrypt to itself yields J(z || c) and result 0.
template <class P, class B>
int dec(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  vesk::impl::record(vesk::impl::Family::kMlKem, B::kVariant);
  constexpr std::size_t ct_len = ciphertext_bytes<P>();
  struct Work {
    alignas(32) std::uint8_t buf[2 * kSymBytes];      // m' || h
    alignas(32) std::uint8_t kr[2 * kSymBytes];       // (K', r') = G(m' || h)
    alignas(32) std::uint8_t hash_pk[kSymBytes];      // H(ek) for the hash check
    alignas(32) std::uint8_t reject[kSymBytes];       // J(z || c)
    alignas(32) std::uint8_t zc[kSymBytes + ct_len];  // z || c
    alignas(32) std::uint8_t reenc[ct_len];           // the re-encryption of m'
    PolyMat<P::k> at;
  } w;
  WipeGuard guard(w);
  const std::uint8_t *pk = sk + sk_offset_pk<P>();

  std::memcpy(w.zc, sk + sk_offset_z<P>(), kSymBytes);
  std::memcpy(w.zc + kSymBytes, ct, ct_len);
  const vesk::fips202::Stream streams[2] = {
      vesk::fips202::sha3_256_stream(pk, public_key_bytes<P>(), w.hash_pk),
      vesk::fips202::shake256_stream(w.zc, sizeof w.zc, w.reject, kSymBytes)};
  gen_matrix_with<B, P::k>(w.at, pk + polyvec_bytes<P>(), true, streams, 2, 0, kDecapsCheckEntries<P>);
  // Hash check (FIPS 203 section 7.3): H(ek embedded in dk) equals the hash stored in dk.
  if (vesk::ct::compare_mask(w.hash_pk, sk + sk_offset_hpk<P>(), kSymBytes) != 0) return -1;

  indcpa_dec<P, B>(w.buf, ct, sk);
  std::memcpy(w.buf + kSymBytes, sk + sk_offset_hpk<P>(), kSymBytes);
  B::sha3_512(w.kr, w.buf, sizeof w.buf);
  indcpa_enc_with_matrix<P, B, kDecapsCheckEntries<P>>(w.reenc, w.buf, pk, w.kr + kSymBytes, w.at);
  const std::uint8_t fail = vesk::ct::compare_mask(ct, w.reenc, ct_len);
  // ss = K' when the ciphertexts match, J(z || c) otherwise, without a branch.
  for (std::size_t i = 0; i < kSharedSecretBytes; ++i)
    ss[i] = static_cast<std::uint8_t>(w.kr[i] ^ (fail & (w.kr[i] ^ w.reject[i])));
  return 0;
}

}  // namespace mlkem
