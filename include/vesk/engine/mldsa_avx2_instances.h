/* Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the AVX2 ML-DSA engine instances: the operations, arguments and results of the
   portable instances in vesk/engine/mldsa.h (MLDSA_PREFIX_MAX_BYTES is defined there), giving
   identical bytes. They run only on processors with AVX2 (the front door checks). */
#ifndef VESK_ENGINE_MLDSA_AVX2_INSTANCES_H
#define VESK_ENGINE_MLDSA_AVX2_INSTANCES_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/engine/mldsa.h"
#include "vesk/export.h"

/* Declares three copies of one ML-DSA interface, one for each parameter set, whose bytes match
   those of the portable instances, so a key or signature made by either build works with the
   other. In each set the key pair calls come first, and their sk feeds the signing calls and their
   pk the verifying calls. The plain calls take a message and a context, while the internal,
   pre-hash and extmu calls let the caller supply the seed, the randomness, the prefix or a digest.
   No call takes a state object, so whatever links two calls passes through the caller's buffers. */
VESK_BEGIN_DECLS

/* ---- ML-DSA-44, AVX2 */
VESK_API int mldsa_avx244_keypair(uint8_t *pk, uint8_t *sk);
/* sig must have room for the full 2420 bytes of this set, since siglen is written as a result and
   does not carry the capacity in. The context length has to fit the single length byte of the
   prefix, so ctxlen above 255 is rejected although its type is 64 bits wide. */
VESK_API int mldsa_avx244_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
/* The context enters the signed data, so it must equal the one used at signing, and an empty one
   differs from any other. A wrong signature and a rejected input both give -1, so the result does
   not tell them apart. */
VESK_API int mldsa_avx244_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* ph is the finished digest of the message, not the message. The prefix grows with the context and
   digest: a 10-byte context and a 32-byte digest give 2 + 10 + 11 + 32 = 55 bytes. */
VESK_API int mldsa_avx244_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int mldsa_avx244_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                   uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                   const uint8_t *pk, int hashalg);
/* The 32-byte seed fixes both keys, so the seed is as secret as sk. pk takes 1312 bytes and sk
   2560. */
VESK_API int mldsa_avx244_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
/* pre is absorbed ahead of m, so the caller builds it: for a pure signature with a 3-byte context
   it is 0, 3 and the context, 5 bytes in all. With rnd given, the output depends on the arguments
   alone, and repeating a call that hit the attempt limit gives the same failure. */
VESK_API int mldsa_avx244_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const uint8_t *sk, int externalmu);
VESK_API int mldsa_avx244_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                          const uint8_t *sk);
/* sm holds signature and message together, so it needs mlen + 2420 bytes: a 100-byte message gives
   2520. */
VESK_API int mldsa_avx244_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
/* pre and externalmu must match what the signer used, because both decide how the 64-byte mu is
   obtained. */
VESK_API int mldsa_avx244_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                          const uint8_t *pk, int externalmu);
VESK_API int mldsa_avx244_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                       const uint8_t *pk);
/* Use m and mlen only after a result of 0, since only then has the signature been accepted. */
VESK_API int mldsa_avx244_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_avx244_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                              uint64_t phlen, const uint8_t *ctx,
                                                              uint64_t ctxlen, int hashalg);

/* ---- ML-DSA-65, AVX2 */
VESK_API int mldsa_avx265_keypair(uint8_t *pk, uint8_t *sk);
/* sig needs 3309 bytes here: 48 for the challenge hash, 5 x 640 for z, and 55 + 6 for the hints. */
VESK_API int mldsa_avx265_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_avx265_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int mldsa_avx265_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t rnd[32], const uint8_t *sk, int hashalg);
/* hashalg selects the OID bytes in the prefix, so the same digest checked under another hashalg
   does not verify. */
VESK_API int mldsa_avx265_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                   uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                   const uint8_t *pk, int hashalg);
/* Sizes follow the set: pk is 32 + 6 x 320 = 1952 bytes and sk 4032, so buffers sized for
   ML-DSA-44 are too small. */
VESK_API int mldsa_avx265_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int mldsa_avx265_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const uint8_t *sk, int externalmu);
/* mu already binds the public key hash, the prefix and the message, which is why no context is
   passed. The [64] in the parameter is not enforced by the compiler, so the caller must supply 64
   readable bytes. */
VESK_API int mldsa_avx265_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                          const uint8_t *sk);
VESK_API int mldsa_avx265_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_avx265_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                          const uint8_t *pk, int externalmu);
VESK_API int mldsa_avx265_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                       const uint8_t *pk);
VESK_API int mldsa_avx265_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_avx265_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                              uint64_t phlen, const uint8_t *ctx,
                                                              uint64_t ctxlen, int hashalg);

/* ---- ML-DSA-87, AVX2 */
VESK_API int mldsa_avx287_keypair(uint8_t *pk, uint8_t *sk);
/* sig needs 4627 bytes here, 64 + 7 x 640 + 75 + 8, the largest of the three sets. */
VESK_API int mldsa_avx287_signature(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_avx287_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                 const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* A 255-byte context with a 64-byte digest reaches the longest prefix, 2 + 255 + 11 + 64 = 332
   bytes. */
VESK_API int mldsa_avx287_signature_pre_hash_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int mldsa_avx287_verify_pre_hash_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                   uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                   const uint8_t *pk, int hashalg);
/* pk is 32 + 8 x 320 = 2592 bytes and sk 4896. */
VESK_API int mldsa_avx287_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int mldsa_avx287_signature_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                             const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                             const uint8_t *sk, int externalmu);
VESK_API int mldsa_avx287_signature_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                          const uint8_t *sk);
VESK_API int mldsa_avx287_sign(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
VESK_API int mldsa_avx287_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                          uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                          const uint8_t *pk, int externalmu);
/* The caller must compute mu from this same pk, since mu includes its hash; a mu made for another
   key fails here. */
VESK_API int mldsa_avx287_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                       const uint8_t *pk);
VESK_API int mldsa_avx287_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                               const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
/* Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected. */
VESK_API size_t mldsa_avx287_prepare_domain_separation_prefix(uint8_t *prefix, const uint8_t *ph,
                                                              uint64_t phlen, const uint8_t *ctx,
                                                              uint64_t ctxlen, int hashalg);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLDSA_AVX2_INSTANCES_H */
