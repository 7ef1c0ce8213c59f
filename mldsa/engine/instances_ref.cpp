// Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The exported instances of the portable ML-DSA engine: thin C wrappers over the templates with the Portable
// backend.
#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/flat_vectors.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/prefix.h"
#include "mldsa/engine/prepared_instances.h"
#include "mldsa/engine/sign.h"
#include "mldsa/engine/verify.h"
#include "vesk/engine/mldsa.h"

extern "C" {

// ---- ML-DSA-44, portable
int mldsa_ref44_keypair(uint8_t *pk, uint8_t *sk) {
  // Same parameter set as mldsa_avx244_keypair but with the scalar backend. FIPS 204 fixes the
  // encodings, so keys and signatures are interchangeable between the two; prepared key objects
  // are not part of that standard. Here eta = 2, for which Portable's rej_eta_first scans 136
  // bytes, one SHAKE256 block.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(pk, sk);
}
// The challenge has tau = 39 nonzero coefficients, so Portable's challenge_place fills i = 256 -
// 39 = 217 up to 255. Each step reads and writes all 256 bytes, which keeps the secret position j
// out of the memory access pattern.
int mldsa_ref44_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                          uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx,
                                                                             ctxlen, sk);
}
// gamma1 is 2^17 for this set, so polyz_unpack takes its 18-bit branch: 4 coefficients from 9
// bytes, 576 bytes per polynomial. A stored 0 becomes 131072 and 0x3FFFF becomes -131071. Every
// bit pattern decodes to something, so range limits have to come from the norm check and not from
// the decoder.
int mldsa_ref44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                       const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::verify<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                          pk);
}
// Passing rnd in makes the result reproducible: the same digest, context, key and rnd give the
// same signature on either backend.
int mldsa_ref44_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                            const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                            const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
int mldsa_ref44_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                         uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                         const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
int mldsa_ref44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(pk, sk, seed);
}
// Signing retries until the candidate passes its norm checks, so the running time varies between
// calls. Portable's chknorm itself does not stop at the first large coefficient; it ORs together
// the results of all 256.
int mldsa_ref44_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                   const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
// Offers neither a context nor rnd: the context is already inside mu, and the caller cannot fix
// the randomness here as it can through mldsa_ref44_signature_internal.
int mldsa_ref44_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sig, siglen, mu, sk);
}
int mldsa_ref44_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int mldsa_ref44_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sig, siglen, m, mlen, pre,
                                                                                   prelen, pk, externalmu);
}
int mldsa_ref44_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(sig, siglen, mu, pk);
}
int mldsa_ref44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_ref44_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                    const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  // Not tied to Portable, so the result agrees with that of
  // mldsa_avx244_prepare_domain_separation_prefix for the same arguments.
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
// Portable is the only template argument, so mld_H44, mld_H65 and mld_H87 run identical code and
// differ in symbol name alone. The caller chooses outlen, and out must have that many bytes. A
// void return means no status is reported.
void mld_H44(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
             uint64_t len2, const uint8_t *in3, uint64_t len3) {
  vesk::mldsa::mld_H<vesk::mldsa::Portable>(out, outlen, in1, len1, in2, len2, in3, len3);
}
// For ML-DSA-44 k and l are both 4, so each of the four coefficient arrays holds 4 * 256 = 1024
// int32_t values.
void mld_compute_t0_t1_tr_from_sk_components44(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                               const uint8_t rho[32], const int32_t *s1, const int32_t *s2) {
  // The helper copies s1 and s2 in before computing and writes t0 and t1 only at the end, so an
  // output array may reuse an input array. The local copies, which hold secret vectors, are
  // covered by wipe guards. tr, pk and rho are passed straight through without copying.
  vesk::mldsa::compute_t0_t1_tr_flat<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(t0, t1, tr, pk, rho, s1,
                                                                                  s2);
}
// Fills caller-owned storage with the Portable form of the key; pass it to
// mldsa_ref44_prepared_verify_internal and not to the AVX2 function of the same set.
int mldsa_ref44_prepare_public_key(void *key, const uint8_t *pk) {
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(key, pk);
}
int mldsa_ref44_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(key, seed, sk, pk);
}
// Needs the object from mldsa_ref44_prepare_private_key. rnd is still supplied for each signature.
int mldsa_ref44_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu) {
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
int mldsa_ref44_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu) {
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa44, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, key, externalmu);
}

// ---- ML-DSA-65, portable
int mldsa_ref65_keypair(uint8_t *pk, uint8_t *sk) {
  // This is the one set with eta = 4, so rej_eta_first scans 272 bytes, two SHAKE256 blocks, where
  // the other two sets scan 136.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(pk, sk);
}
// tau = 49 here, so the placements run from i = 207 to 255.
int mldsa_ref65_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                          uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx,
                                                                             ctxlen, sk);
}
// gamma1 is 2^19, so z uses the 20-bit branch: 2 coefficients from 5 bytes, 640 bytes per
// polynomial. A stored 0 becomes 524288 and 0xFFFFF becomes -524287.
int mldsa_ref65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                       const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::verify<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                          pk);
}
int mldsa_ref65_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                            const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                            const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
// Both ctx and hashalg are bound into the signed message, so either one differing from signing
// makes verification fail even when ph is right.
int mldsa_ref65_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                         uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                         const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
int mldsa_ref65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(pk, sk, seed);
}
// m, pre, rnd and sk share one pointer type, and mlen and prelen one integer type. A changed order
// in this list would compile without complaint.
int mldsa_ref65_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                   const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int mldsa_ref65_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sig, siglen, mu, sk);
}
int mldsa_ref65_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int mldsa_ref65_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sig, siglen, m, mlen, pre,
                                                                                   prelen, pk, externalmu);
}
int mldsa_ref65_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(sig, siglen, mu, pk);
}
// Read mlen and m only after checking the result. The signature takes 3309 bytes of smlen.
int mldsa_ref65_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_ref65_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                    const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
void mld_H65(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
             uint64_t len2, const uint8_t *in3, uint64_t len3) {
  vesk::mldsa::mld_H<vesk::mldsa::Portable>(out, outlen, in1, len1, in2, len2, in3, len3);
}
// k and l differ in this set: s1 holds 5 * 256 = 1280 coefficients while s2, t0 and t1 hold 6 *
// 256 = 1536. Passing s1 and s2 in the wrong order would make the copy into s2v read beyond the
// shorter array.
void mld_compute_t0_t1_tr_from_sk_components65(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                               const uint8_t rho[32], const int32_t *s1, const int32_t *s2) {
  vesk::mldsa::compute_t0_t1_tr_flat<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(t0, t1, tr, pk, rho, s1,
                                                                                  s2);
}
int mldsa_ref65_prepare_public_key(void *key, const uint8_t *pk) {
  // The template is selected by set and backend, yet key carries neither in its type, so keeping
  // the pairing right is up to the caller.
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(key, pk);
}
int mldsa_ref65_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(key, seed, sk, pk);
}
int mldsa_ref65_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu) {
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
// Only the public key argument is replaced by the prepared object; the signature, message, prefix
// and externalmu are passed as in mldsa_ref65_verify_internal.
int mldsa_ref65_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu) {
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa65, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, key, externalmu);
}

// ---- ML-DSA-87, portable
int mldsa_ref87_keypair(uint8_t *pk, uint8_t *sk) {
  // eta returns to 2, so the secret vectors are sampled from 136-byte first buffers again even
  // though this is the largest set.
  return vesk::mldsa::keypair<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(pk, sk);
}
// tau = 60, so placement starts at i = 196. challenge_place takes one sign bit per step from a
// 64-bit word, and 60 bits still fit.
int mldsa_ref87_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                          uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::signature<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx,
                                                                             ctxlen, sk);
}
// z has the same 20-bit fields as in ML-DSA-65 but 7 polynomials, 7 * 640 = 4480 bytes in total.
int mldsa_ref87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                       const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  // l = 7 is the longest sum pointwise_acc handles. With matrix entries below q and transformed
  // vectors below 9q, seven products stay below 63 * q^2, about 2^52, so they can be added in 64
  // bits before the single Montgomery reduction.
  return vesk::mldsa::verify<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sig, siglen, m, mlen, ctx, ctxlen,
                                                                          pk);
}
int mldsa_ref87_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                            const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                            const uint8_t *sk, int hashalg) {
  return vesk::mldsa::signature_pre_hash_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}
int mldsa_ref87_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                         uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                         const uint8_t *pk, int hashalg) {
  return vesk::mldsa::verify_pre_hash_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(
      sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}
// The 32-byte seed determines both keys, so it has to be kept as secret as sk.
int mldsa_ref87_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  return vesk::mldsa::keypair_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(pk, sk, seed);
}
int mldsa_ref87_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                   const uint8_t *sk, int externalmu) {
  return vesk::mldsa::signature_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}
int mldsa_ref87_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk) {
  return vesk::mldsa::signature_extmu<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sig, siglen, mu, sk);
}
int mldsa_ref87_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *sk) {
  return vesk::mldsa::sign<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sm, smlen, m, mlen, ctx, ctxlen, sk);
}
int mldsa_ref87_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) {
  return vesk::mldsa::verify_internal<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sig, siglen, m, mlen, pre,
                                                                                   prelen, pk, externalmu);
}
// mu replaces the message, prefix and context together, which is why no lengths besides siglen are
// needed.
int mldsa_ref87_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk) {
  return vesk::mldsa::verify_extmu<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(sig, siglen, mu, pk);
}
int mldsa_ref87_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *pk) {
  return vesk::mldsa::open<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(m, mlen, sm, smlen, ctx, ctxlen, pk);
}
size_t mldsa_ref87_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph, uint64_t phlen,
                                                    const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  return vesk::mldsa::prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hashalg);
}
void mld_H87(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
             uint64_t len2, const uint8_t *in3, uint64_t len3) {
  vesk::mldsa::mld_H<vesk::mldsa::Portable>(out, outlen, in1, len1, in2, len2, in3, len3);
}
// s1 holds 7 * 256 = 1792 coefficients, and s2, t0 and t1 hold 8 * 256 = 2048 each. The arrays
// need only int32_t alignment because the data is moved with memcpy.
void mld_compute_t0_t1_tr_from_sk_components87(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                               const uint8_t rho[32], const int32_t *s1, const int32_t *s2) {
  vesk::mldsa::compute_t0_t1_tr_flat<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(t0, t1, tr, pk, rho, s1,
                                                                                  s2);
}
int mldsa_ref87_prepare_public_key(void *key, const uint8_t *pk) {
  return vesk::mldsa::prepare_public_key_at<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(key, pk);
}
// The object is derived from the private key, so the caller's storage for it needs the same care
// as sk itself, including clearing it after use.
int mldsa_ref87_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk) {
  return vesk::mldsa::prepare_private_key_at<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(key, seed, sk, pk);
}
int mldsa_ref87_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu) {
  return vesk::mldsa::signature_prepared_at<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, rnd, key, externalmu);
}
int mldsa_ref87_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu) {
  // The casts behind this call assume MlDsa87 with Portable; key must come from
  // mldsa_ref87_prepare_public_key.
  return vesk::mldsa::verify_prepared_at<vesk::mldsa::MlDsa87, vesk::mldsa::Portable>(
      sig, siglen, m, mlen, pre, prelen, key, externalmu);
}

}  // extern "C"
