/* Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the prepared-key ML-DSA instances of both builds, internal to the library. key
   is storage of vesk::mldsa::PreparedPublicKey<P> or vesk::mldsa::PreparedPrivateKey<P>, 32-byte aligned. The
   AVX2 instances run only where mld_cpu_has_extension(1) answers 1. */
#ifndef VESK_MLDSA_PREPARED_INSTANCES_H
#define VESK_MLDSA_PREPARED_INSTANCES_H

#include <stdint.h>

#include "vesk/export.h"

/* Lets a caller prepare an ML-DSA key once, in storage it owns, and then sign or verify with it
   through a plain pointer. A prepare function fills key and must run before the matching call that
   reads it through a const pointer. Parameter set and build are chosen by function name alone;
   void * hides both from the compiler, so the caller must keep them the same from preparation to
   use. */
VESK_BEGIN_DECLS

/* ---- ML-DSA-44, portable */
int mldsa_ref44_prepare_public_key(void *key, const uint8_t *pk);
/* seed, sk and pk share one pointer type and carry no lengths, so swapped arguments still compile. */
int mldsa_ref44_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
/* siglen is a pointer here but a plain value in the verify call. rnd[32] is only a pointer to the
   compiler, so the caller must see to its 32 bytes. */
int mldsa_ref44_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu);
/* The challenge is public in verification, so poly_challenge_public can index by it directly,
   where signing needs the masked passes of poly_challenge. */
int mldsa_ref44_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu);

/* ---- ML-DSA-65, portable */
int mldsa_ref65_prepare_public_key(void *key, const uint8_t *pk);
int mldsa_ref65_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
/* With l = 5, MaskSampler draws fifth mask polynomials ahead: a batch at attempt 0 uses nonces 0
   to 3 plus 4, 9, 14 and 19, the last three kept for attempts 1 to 3. */
int mldsa_ref65_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu);
int mldsa_ref65_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu);

/* ---- ML-DSA-87, portable */
int mldsa_ref87_prepare_public_key(void *key, const uint8_t *pk);
int mldsa_ref87_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
/* With l = 7, one mask takes two four-lane batches, and attempt 2 uses nonces 14 to 20. */
int mldsa_ref87_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                            const void *key, int externalmu);
int mldsa_ref87_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *pre, uint64_t prelen, const void *key,
                                         int externalmu);

/* ---- ML-DSA-44, AVX2 */
int mldsa_avx244_prepare_public_key(void *key, const uint8_t *pk);
/* MatrixStreams puts entries in the backend's own NTT-domain order, so matrix data made by one
   build must not be read by the other. */
int mldsa_avx244_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
int mldsa_avx244_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu);
/* A prefix from prepare_domain_separation_prefix has at least 2 bytes, so a returned length of 0
   is a refusal and must not be passed on as prelen. */
int mldsa_avx244_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu);

/* ---- ML-DSA-65, AVX2 */
int mldsa_avx265_prepare_public_key(void *key, const uint8_t *pk);
int mldsa_avx265_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
int mldsa_avx265_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu);
/* For scale, a SHA-256 pre-hash prefix with a 5-byte context is 13 + 5 + 32 = 50 bytes, and a pure
   one is 7. */
int mldsa_avx265_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu);

/* ---- ML-DSA-87, AVX2 */
int mldsa_avx287_prepare_public_key(void *key, const uint8_t *pk);
int mldsa_avx287_prepare_private_key(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
int mldsa_avx287_prepared_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const void *key, int externalmu);
int mldsa_avx287_prepared_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key,
                                          int externalmu);

VESK_END_DECLS

#endif /* VESK_MLDSA_PREPARED_INSTANCES_H */
