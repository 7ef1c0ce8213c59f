// Generated from mldsa/src/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The per-set ML-DSA functions (no handle): each passes its set to the shared checked operation.
#include "mldsa/src/dispatch.h"
#include "mldsa/src/set_operations.h"
#include "vesk/mldsa.h"

using namespace vesk::mldsa_front;

extern "C" {

// ---- ML-DSA-44
int32_t VESK_MLDSA_ML_DSA_44_keypair(uint8_t *pk, uint8_t *sk) { return keypair_for(kSet44, pk, sk); }
// No argument carries a key length, so sk must be a complete expanded key of this set: 2560 bytes,
// which is the 2592 of the seed-and-expanded form less the 32-byte seed.
int32_t VESK_MLDSA_ML_DSA_44_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  return sign_for(kSet44, sig, siglen, m, mlen, sk);
}
// siglen is passed by value here and by pointer in sign: the verifier states how many signature
// bytes it received, 2420 for a well-formed ML-DSA-44 signature. pk has no length argument and
// must be 3872 - 2560 = 1312 bytes.
int32_t VESK_MLDSA_ML_DSA_44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  return verify_for(kSet44, sig, siglen, m, mlen, pk);
}
// The 32 in seed[32] is documentation only: C++ turns the parameter into a plain pointer, so a
// shorter buffer still compiles. FIPS 204 key generation is deterministic, so the seed must be
// kept as secret as sk.
int32_t VESK_MLDSA_ML_DSA_44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return keypair_internal_for(kSet44, pk, sk, seed);
}
// The caller supplies what sign leaves out: the prefix bytes, the 32 bytes of rnd and the
// externalmu flag. In FIPS 204 the signature is a function of key, message representative and rnd,
// so repeating all three repeats the signature, which is what known-answer tests need.
int32_t VESK_MLDSA_ML_DSA_44_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  return sign_internal_for(kSet44, sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
// There is no message or context argument because the 64-byte mu of FIPS 204 already covers both,
// together with a hash of the public key. A mu computed for another key therefore gives a
// signature that will not verify under this key's public half.
int32_t VESK_MLDSA_ML_DSA_44_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  return sign_extmu_for(kSet44, sig, siglen, mu, sk);
}
// The pairs m, mlen and ctx, ctxlen have the same types, so swapping them compiles and binds the
// wrong bytes as context. FIPS 204 stores the context length in one byte, hence its limit of 255.
int32_t VESK_MLDSA_ML_DSA_44_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return sign_concat_for(kSet44, sm, smlen, m, mlen, ctx, ctxlen, sk);
}
// Unlike sign_internal this takes no rnd, since verification does not need the signer's
// randomness. pre and externalmu must be the values used for signing.
int32_t VESK_MLDSA_ML_DSA_44_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  return verify_internal_for(kSet44, sig, siglen, m, mlen, pre, prelen, pk, externalmu);
}
// mu must be recomputed by the verifier from the message and pk. Accepting one delivered beside
// the signature would show only that this mu was signed, not which message it stands for.
int32_t VESK_MLDSA_ML_DSA_44_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  return verify_extmu_for(kSet44, sig, siglen, mu, pk);
}
int32_t VESK_MLDSA_ML_DSA_44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return open_for(kSet44, m, mlen, sm, smlen, ctx, ctxlen, pk);
}
// ph is the digest, not the message. FIPS 204 starts the signed prefix with 1 here and with 0 in
// pure signing, so a pre-hash signature does not verify as a pure signature over the same digest.
int32_t VESK_MLDSA_ML_DSA_44_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  return sign_pre_hash_for(kSet44, sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
// hashalg must name the hash used at signing, because its OID is part of the signed bytes.
int32_t VESK_MLDSA_ML_DSA_44_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  return verify_pre_hash_for(kSet44, sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}

// ---- ML-DSA-65
int32_t VESK_MLDSA_ML_DSA_65_keypair(uint8_t *pk, uint8_t *sk) { return keypair_for(kSet65, pk, sk); }
// The sizes grow with the set: sk is 4064 - 32 = 4032 bytes here, and a signature takes 3309
// instead of 2420.
int32_t VESK_MLDSA_ML_DSA_65_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  return sign_for(kSet65, sig, siglen, m, mlen, sk);
}
int32_t VESK_MLDSA_ML_DSA_65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  return verify_for(kSet65, sig, siglen, m, mlen, pk);
}
// A seed does not carry over between sets: FIPS 204 hashes it with the matrix dimensions, (6, 5)
// here and (4, 4) for ML-DSA-44, so the same 32 bytes give unrelated keys.
int32_t VESK_MLDSA_ML_DSA_65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return keypair_internal_for(kSet65, pk, sk, seed);
}
int32_t VESK_MLDSA_ML_DSA_65_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  return sign_internal_for(kSet65, sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int32_t VESK_MLDSA_ML_DSA_65_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  return sign_extmu_for(kSet65, sig, siglen, mu, sk);
}
int32_t VESK_MLDSA_ML_DSA_65_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return sign_concat_for(kSet65, sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int32_t VESK_MLDSA_ML_DSA_65_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  return verify_internal_for(kSet65, sig, siglen, m, mlen, pre, prelen, pk, externalmu);
}
// mu is 64 bytes in every set, so its length cannot reveal a call made for the wrong set; the set
// in the function name must match the key.
int32_t VESK_MLDSA_ML_DSA_65_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  return verify_extmu_for(kSet65, sig, siglen, mu, pk);
}
int32_t VESK_MLDSA_ML_DSA_65_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return open_for(kSet65, m, mlen, sm, smlen, ctx, ctxlen, pk);
}
int32_t VESK_MLDSA_ML_DSA_65_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  return sign_pre_hash_for(kSet65, sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
int32_t VESK_MLDSA_ML_DSA_65_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  return verify_pre_hash_for(kSet65, sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}

// ---- ML-DSA-87
int32_t VESK_MLDSA_ML_DSA_87_keypair(uint8_t *pk, uint8_t *sk) { return keypair_for(kSet87, pk, sk); }
// sk must be 4928 - 32 = 4896 bytes. An ML-DSA-65 key would fall 864 bytes short, and nothing in
// the argument types shows it.
int32_t VESK_MLDSA_ML_DSA_87_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  return sign_for(kSet87, sig, siglen, m, mlen, sk);
}
int32_t VESK_MLDSA_ML_DSA_87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  return verify_for(kSet87, sig, siglen, m, mlen, pk);
}
// pk comes before sk and both are plain byte pointers. Swapped, the 4896-byte private key would go
// to a buffer sized for the 7488 - 4896 = 2592-byte public key.
int32_t VESK_MLDSA_ML_DSA_87_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return keypair_internal_for(kSet87, pk, sk, seed);
}
int32_t VESK_MLDSA_ML_DSA_87_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  return sign_internal_for(kSet87, sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int32_t VESK_MLDSA_ML_DSA_87_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  return sign_extmu_for(kSet87, sig, siglen, mu, sk);
}
int32_t VESK_MLDSA_ML_DSA_87_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return sign_concat_for(kSet87, sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int32_t VESK_MLDSA_ML_DSA_87_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  return verify_internal_for(kSet87, sig, siglen, m, mlen, pre, prelen, pk, externalmu);
}
int32_t VESK_MLDSA_ML_DSA_87_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  return verify_extmu_for(kSet87, sig, siglen, mu, pk);
}
// ctx must equal the signer's context byte for byte, since it is hashed with the message.
int32_t VESK_MLDSA_ML_DSA_87_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return open_for(kSet87, m, mlen, sm, smlen, ctx, ctxlen, pk);
}
int32_t VESK_MLDSA_ML_DSA_87_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  return sign_pre_hash_for(kSet87, sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
// phlen counts digest bytes whatever the message size, for example 64 for SHA-512.
int32_t VESK_MLDSA_ML_DSA_87_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  return verify_pre_hash_for(kSet87, sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}

}  // extern "C"
