/* Generated from mldsa/src/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the per-set ML-DSA functions (no handle), included by vesk/mldsa.h, which
   describes their arguments and results. */
#ifndef VESK_MLDSA_SETS_H
#define VESK_MLDSA_SETS_H

#include <stdint.h>

#include "vesk/export.h"

/* Declares the ML-DSA calls that fix the parameter set in the function name, so a caller who knows
   its set at compile time needs no VESK_MLDSA handle. The three groups have the same argument
   lists and differ in key and signature sizes. Keys from a keypair call feed the signing calls,
   and each signing form pairs with its own check: sign with verify, sign_concat with open, and the
   internal, extmu and pre_hash forms with their namesakes. Every buffer is a plain byte pointer,
   so the compiler cannot catch a key or signature passed to another set's function. */
VESK_BEGIN_DECLS

/* ---- ML-DSA-44 */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_keypair(uint8_t *pk, uint8_t *sk);
/* FIPS 204 fixes an ML-DSA-44 signature at 2420 bytes, so sig needs that much room whatever mlen
   is. The length comes back through a uint64_t pointer; a size_t variable cast to it would be
   overrun where size_t is 32 bits. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
/* The signature comes before the message here, the reverse of the verify pointer inside
   VESK_MLDSA. Both pairs have the same types, so swapped arguments still compile. Success is 0, so
   compare the result with VESK_MLDSA_SUCCESS rather than using it as a truth value. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
/* The same seed must always give the same pair, because key import rebuilds a stored seed's keys
   this way and compares them. The [32] is not enforced by C: the caller must supply 32 readable
   bytes. pk takes 1312 bytes and sk 2560, together the 3872 of an expanded-and-public key. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
/* The caller supplies rnd, so no fresh randomness enters through the arguments. For pure signing,
   FIPS 204 places a zero byte, the context length and the context ahead of the message: a 3-byte
   context makes a 5-byte prefix. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                                    uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int externalmu);
/* In FIPS 204 mu already covers the public key hash, the context and the message, which is why no
   ctx argument appears here. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                                 const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m,
                                                  uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                                      uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                      const uint8_t *pk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                                   const uint8_t *pk);
/* For ML-DSA-44, an smlen of 2520 yields a 100-byte message, while 2419 is too short to hold a
   signature and fails. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                    uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int hashalg);
/* ph, ctx and hashalg must match those used in signing, since FIPS 204 binds all three into what
   is signed. */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t *pk, int hashalg);

/* ---- ML-DSA-65 */
VESK_API int32_t VESK_MLDSA_ML_DSA_65_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
/* Sizes for this set: pk 1952 bytes and sk 4032, adding up to 5984. */
VESK_API int32_t VESK_MLDSA_ML_DSA_65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                                    uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                                 const uint8_t *sk);
/* sm needs mlen plus the 3309-byte signature: a 100-byte message needs 3409 bytes. */
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m,
                                                  uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                                      uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                      const uint8_t *pk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                                   const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* phlen follows hashalg: 2 (SHA-256) needs 32 bytes and 4 (SHA-512) needs 64. */
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                    uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t *pk, int hashalg);

/* ---- ML-DSA-87 */
VESK_API int32_t VESK_MLDSA_ML_DSA_87_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
/* pk takes 2592 bytes and sk 4896. An ML-DSA-44 seed-and-expanded key is also 2592 bytes long, so
   length alone does not tell the two apart. */
VESK_API int32_t VESK_MLDSA_ML_DSA_87_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                                    uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                                 const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m,
                                                  uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                                  const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                                      uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                      const uint8_t *pk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                                   const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                    uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t *pk, int hashalg);

/* Closes this header's own block; vesk/mldsa.h ends its block before the include and reopens it
   afterwards, so the two never nest. */
VESK_END_DECLS

#endif /* VESK_MLDSA_SETS_H */
