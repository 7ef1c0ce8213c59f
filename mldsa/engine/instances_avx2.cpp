// Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The exported instances of the AVX2 ML-DSA engine: thin C wrappers over the shared templates with the AVX2
// backend.
#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/prefix.h"
#include "mldsa/engine/prepared_instances.h"
#include "mldsa/engine/sign.h"
#include "mldsa/engine/verify.h"
#include "vesk/engine/mldsa_avx2.h"

extern "C" {

// ---- ML-DSA-44, AVX2
int mldsa_avx244_keypair(uint8_t *pk, uint8_t *sk) {
  // The two template arguments settle everything at compile time: MlDsa44 fixes the sizes and Avx2
  // the arithmetic. FIPS 204 gives this set a 1312-byte pk and a 2560-byte sk; no capacity is
  // passed, so the caller must provide that much room. The CPU must support AVX2 before any
  // function of this group is called, since the wrappers only forward.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(pk, sk);
}
// siglen is an output pointer here but a plain value in mldsa_avx244_verify. For this set sig
// needs 2420 bytes: 32 of challenge hash, 4 * 576 of z and 84 of hints.
int mldsa_avx244_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                         sk);
}
// ctx has to be the same bytes as at signing, because FIPS 204 hashes the context and its length
// ahead of the message: a signature made with a 3-byte context does not verify with ctxlen 0. The
// length is encoded in one byte, which limits a context to 255 bytes.
int mldsa_avx244_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                        const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::verify<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen, pk);
}
// ph is a digest the caller has already computed and hashalg identifies the function that made it.
// The caller also supplies rnd, so equal inputs reproduce the same signature;
// mldsa_avx244_signature has no such parameter.
int mldsa_avx244_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t rnd[32], const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
// hashalg must match the one used at signing. The hash identifier is part of what HashML-DSA
// signs, so the right digest under a different identifier is rejected.
int mldsa_avx244_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                          uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                          const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
// In a parameter list seed[32] is only a pointer, so the compiler checks no length and 32 readable
// bytes are a precondition. Key generation is a pure function of the seed: the same seed gives the
// same pk and sk.
int mldsa_avx244_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(pk, sk, seed);
}
// Takes pre and prelen where mldsa_avx244_signature takes a context, so the bytes that go ahead of
// the message are supplied ready made. In FIPS 204's pure mode a 5-byte context makes a 7-byte
// prefix: a zero byte, the length 5, then the context.
int mldsa_avx244_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                    const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
// There is no context parameter because mu already covers the public key hash, the prefix and the
// message. Whoever computes mu must have included the context.
int mldsa_avx244_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, mu, sk);
}
// sm carries the signature along with the message, so it needs 2420 bytes more than mlen.
int mldsa_avx244_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int mldsa_avx244_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                               prelen, pk, externalmu);
}
// The verifier must derive mu with the same public key it passes as pk, since a hash of that key
// is an input to mu; a mu computed for another key fails.
int mldsa_avx244_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, mu, pk);
}
// Mirrors mldsa_avx244_sign: sm and smlen are now inputs, m and mlen outputs. The content of m is
// meaningful only when the int result reports success.
int mldsa_avx244_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_avx244_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                     const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  // The call has no template arguments: the prefix depends on neither the parameter set nor the
  // backend. The result is a size_t, not the int status that the neighbouring functions return.
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
// key is untyped storage owned by the caller. It is filled by code instantiated for MlDsa44 and
// Avx2 and has to be used with the mldsa_avx244 prepared functions; void * hides a mix-up with
// another set or backend from the compiler.
int mldsa_avx244_prepare_public_key(void *key, const uint8_t *pk) {
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(key, pk);
}
int mldsa_avx244_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  // seed, sk and pk all have the same pointer type, so exchanging two of them would still compile.
  // Keep this order in step with the template's.
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(key, seed, sk, pk);
}
// The key is const and rnd stays a per-call argument, so one prepared key can serve many
// signatures, each with its own randomness.
int mldsa_avx244_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu) {
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
// Expects the object filled by mldsa_avx244_prepare_public_key. A prepared private key converts to
// const void * just as silently.
int mldsa_avx244_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu) {
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                                  prelen, key, externalmu);
}

// ---- ML-DSA-65, AVX2
int mldsa_avx265_keypair(uint8_t *pk, uint8_t *sk) {
  // With k = 6 and l = 5 the FIPS 204 sizes grow to 32 + 6 * 320 = 1952 bytes for pk and 4032 for
  // sk. Buffers dimensioned for ML-DSA-44 are too small here.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(pk, sk);
}
// sig needs 48 + 5 * 640 + 61 = 3309 bytes: challenge hash, z and hints.
int mldsa_avx265_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                         sk);
}
int mldsa_avx265_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                        const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::verify<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen, pk);
}
int mldsa_avx265_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t rnd[32], const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
int mldsa_avx265_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                          uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                          const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
// A seed shared with ML-DSA-44 still gives unrelated keys, because FIPS 204 appends k and l (here
// the bytes 6 and 5) to the seed before expanding it.
int mldsa_avx265_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(pk, sk, seed);
}
int mldsa_avx265_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                    const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int mldsa_avx265_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, mu, sk);
}
// A 100-byte message makes a 3409-byte sm, so size the buffer from mlen plus 3309.
int mldsa_avx265_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int mldsa_avx265_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                               prelen, pk, externalmu);
}
// mu stays 64 bytes for all three parameter sets; only the signature and key sizes change.
int mldsa_avx265_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, mu, pk);
}
int mldsa_avx265_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_avx265_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                     const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  // Runs the same function as the ML-DSA-44 wrapper, so equal arguments give an equal prefix.
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
int mldsa_avx265_prepare_public_key(void *key, const uint8_t *pk) {
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(key, pk);
}
int mldsa_avx265_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(key, seed, sk, pk);
}
int mldsa_avx265_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu) {
  // externalmu goes last and key takes the place that sk has in mldsa_avx265_signature_internal;
  // the rest of the argument list is the same.
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
int mldsa_avx265_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu) {
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                                  prelen, key, externalmu);
}

// ---- ML-DSA-87, AVX2
int mldsa_avx287_keypair(uint8_t *pk, uint8_t *sk) {
  // k = 8 and l = 7 give pk 32 + 8 * 320 = 2592 bytes and sk 4896, the largest of the three sets.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(pk, sk);
}
// sig needs 64 + 7 * 640 + 83 = 4627 bytes.
int mldsa_avx287_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                         sk);
}
// siglen is the length actually received. A 3309-byte ML-DSA-65 signature cannot be valid here,
// where the encoding is 4627 bytes long.
int mldsa_avx287_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                        const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::verify<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, m, mlen, ctx, ctxlen, pk);
}
int mldsa_avx287_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t rnd[32], const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
int mldsa_avx287_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                          uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                          const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
// The bytes 8 and 7 are mixed into the seed expansion for this set.
int mldsa_avx287_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(pk, sk, seed);
}
int mldsa_avx287_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                    const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int mldsa_avx287_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, mu, sk);
}
int mldsa_avx287_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
// pre must equal, byte for byte, the prefix given at signing, and externalmu must describe the
// form in which m is passed.
int mldsa_avx287_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                               prelen, pk, externalmu);
}
int mldsa_avx287_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, mu, pk);
}
// The message is what remains beside the signature: an smlen of 5000 leaves 5000 - 4627 = 373
// bytes.
int mldsa_avx287_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                      uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_avx287_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                     const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
int mldsa_avx287_prepare_public_key(void *key, const uint8_t *pk) {
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(key, pk);
}
int mldsa_avx287_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(key, seed, sk, pk);
}
int mldsa_avx287_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu) {
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
int mldsa_avx287_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu) {
  // Both template arguments must be the ones used in mldsa_avx287_prepare_public_key, since they
  // determine how the bytes behind key are interpreted.
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>(sig, siglen, m, mlen, pre,
                                                                                  prelen, key, externalmu);
}

}  // extern "C"
