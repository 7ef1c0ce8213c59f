/* Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the ML-DSA engine instances (FIPS 204), portable build, for ML-DSA-44, -65 and
   -87, and the set-named helpers. Results: 0 success, -1 failure (rejected input, failed
   verification, attempt limit), -3 random source failure. Lengths are unsigned 64-bit, pointers
   are not checked for null. */
#ifndef VESK_ENGINE_MLDSA_H
#define VESK_ENGINE_MLDSA_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

/* Declares the portable ML-DSA engine as three parallel families with the same signatures, one per
   parameter set, so changing set means changing function names and buffer sizes together. A key
   pair feeds signing, and the public key, signature and context feed verification. The plain calls
   take a message and context, the internal ones take the prefix and randomness from the caller,
   and the extmu ones start from a finished 64-byte mu. No state is kept between calls in this
   interface; everything passes through caller-owned buffers, whose capacities are not passed in. */
VESK_BEGIN_DECLS

/* Largest domain-separation prefix: 2 + 255 context bytes + 11 OID bytes + 64 digest bytes. */
#define MLDSA_PREFIX_MAX_BYTES 332

/* ---- ML-DSA-44, portable */
VESK_API int mldsa_ref44_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mldsa_ref44_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int mldsa_ref44_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                     uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                     const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int mldsa_ref44_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                  uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *pk, int hashalg);
VESK_API int mldsa_ref44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int mldsa_ref44_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const uint8_t *sk, int externalmu);
VESK_API int mldsa_ref44_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                         const uint8_t *sk);
VESK_API int mldsa_ref44_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref44_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const uint8_t *pk,
                                         int externalmu);
VESK_API int mldsa_ref44_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                      const uint8_t *pk);
VESK_API int mldsa_ref44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_ref44_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                             uint64_t phlen, const uint8_t *ctx,
                                                             uint64_t ctxlen, int hashalg);
/* out := SHAKE256(in1 || in2 || in3, outlen), in2 and in3 absorbed only when non-empty. */
VESK_API void mld_H44(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
                      uint64_t len2, const uint8_t *in3, uint64_t len3);
/* From rho and the secret vectors s1 (l x 256 coefficients) and s2 (k x 256): t0 and t1 (k x 256
   each), tr (64 bytes) and the public key. */
VESK_API void mld_compute_t0_t1_tr_from_sk_components44(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                                        const uint8_t rho[32], const int32_t *s1,
                                                        const int32_t *s2);

/* ---- ML-DSA-65, portable */
VESK_API int mldsa_ref65_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mldsa_ref65_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int mldsa_ref65_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                     uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                     const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int mldsa_ref65_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                  uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *pk, int hashalg);
VESK_API int mldsa_ref65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int mldsa_ref65_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const uint8_t *sk, int externalmu);
VESK_API int mldsa_ref65_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                         const uint8_t *sk);
VESK_API int mldsa_ref65_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref65_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const uint8_t *pk,
                                         int externalmu);
VESK_API int mldsa_ref65_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                      const uint8_t *pk);
VESK_API int mldsa_ref65_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_ref65_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                             uint64_t phlen, const uint8_t *ctx,
                                                             uint64_t ctxlen, int hashalg);
/* out := SHAKE256(in1 || in2 || in3, outlen), in2 and in3 absorbed only when non-empty. */
VESK_API void mld_H65(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
                      uint64_t len2, const uint8_t *in3, uint64_t len3);
/* From rho and the secret vectors s1 (l x 256 coefficients) and s2 (k x 256): t0 and t1 (k x 256
   each), tr (64 bytes) and the public key. */
VESK_API void mld_compute_t0_t1_tr_from_sk_components65(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                                        const uint8_t rho[32], const int32_t *s1,
                                                        const int32_t *s2);

/* ---- ML-DSA-87, portable */
VESK_API int mldsa_ref87_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mldsa_ref87_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                   const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int mldsa_ref87_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                     uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                     const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int mldsa_ref87_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                  uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *pk, int hashalg);
VESK_API int mldsa_ref87_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int mldsa_ref87_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const uint8_t *sk, int externalmu);
VESK_API int mldsa_ref87_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                         const uint8_t *sk);
VESK_API int mldsa_ref87_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_ref87_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const uint8_t *pk,
                                         int externalmu);
VESK_API int mldsa_ref87_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                      const uint8_t *pk);
VESK_API int mldsa_ref87_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                              const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_ref87_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                             uint64_t phlen, const uint8_t *ctx,
                                                             uint64_t ctxlen, int hashalg);
/* out := SHAKE256(in1 || in2 || in3, outlen), in2 and in3 absorbed only when non-empty. */
VESK_API void mld_H87(uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2,
                      uint64_t len2, const uint8_t *in3, uint64_t len3);
/* From rho and the secret vectors s1 (l x 256 coefficients) and s2 (k x 256): t0 and t1 (k x 256
   each), tr (64 bytes) and the public key. */
VESK_API void mld_compute_t0_t1_tr_from_sk_components87(int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk,
                                                        const uint8_t rho[32], const int32_t *s1,
                                                        const int32_t *s2);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLDSA_H */
