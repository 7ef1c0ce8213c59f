/* Generated from slhdsa/src/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the per-set SLH-DSA functions (empty context, fresh additional randomness),
   included by vesk/slhdsa.h, which describes their arguments and results. */
#ifndef VESK_SLHDSA_SETS_H
#define VESK_SLHDSA_SETS_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

/* Declares key generation, signing and verification for the twelve SLH-DSA parameter sets, with
   the set fixed by the function name instead of a handle. For one set, keypair fills pk and sk,
   sign takes that sk, and verify takes the matching pk. Buffers carry no set id and keys come
   without lengths, so the caller must size them for the set and keep all three calls on the same
   one. Public keys are 32, 48 or 64 bytes and secret keys 64, 96 or 128 at the 128, 192 and 256
   levels. */
VESK_BEGIN_DECLS

/* ---- SLH-DSA-SHA2-128s */
VESK_API int32_t VESK_SLHDSA_SHA2_128s_keypair(uint8_t *pk, uint8_t *sk);
/* sig needs room for 7856 bytes: 491 hash values of 16 bytes, made up of 1 randomiser, 182 for
   FORS, 245 for WOTS+ and 63 for the tree paths. */
VESK_API int32_t VESK_SLHDSA_SHA2_128s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
/* The context is part of what is signed, so a signature made with a non-empty context through a
   handle does not verify here. The message comes first, whereas sign puts the signature first. */
VESK_API int32_t VESK_SLHDSA_SHA2_128s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHA2-128f */
VESK_API int32_t VESK_SLHDSA_SHA2_128f_keypair(uint8_t *pk, uint8_t *sk);
/* Keys are as long as those of 128s, but the signature grows to 17088 bytes, because 22 tree
   layers replace 7 to make signing faster. */
VESK_API int32_t VESK_SLHDSA_SHA2_128f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHA2_128f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHA2-192s */
VESK_API int32_t VESK_SLHDSA_SHA2_192s_keypair(uint8_t *pk, uint8_t *sk);
/* Hash values are 24 bytes here, so sk is 96 bytes and the signature 676 * 24 = 16224. */
VESK_API int32_t VESK_SLHDSA_SHA2_192s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHA2_192s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHA2-192f */
VESK_API int32_t VESK_SLHDSA_SHA2_192f_keypair(uint8_t *pk, uint8_t *sk);
/* The signature is 35664 bytes, longer than the 29792 of 256s, so buffer sizes do not rise with
   the security level. */
VESK_API int32_t VESK_SLHDSA_SHA2_192f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHA2_192f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHA2-256s */
VESK_API int32_t VESK_SLHDSA_SHA2_256s_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHA2_256s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
/* pk is 64 bytes, the same length as a secret key at the 128 level, so length alone cannot tell
   the two apart. */
VESK_API int32_t VESK_SLHDSA_SHA2_256s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHA2-256f */
VESK_API int32_t VESK_SLHDSA_SHA2_256f_keypair(uint8_t *pk, uint8_t *sk);
/* At 49856 bytes this signature, like that of SHAKE-256f, is the longest of the twelve; a buffer
   of this size holds one from any set. */
VESK_API int32_t VESK_SLHDSA_SHA2_256f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                            const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHA2_256f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                              size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-128s */
VESK_API int32_t VESK_SLHDSA_SHAKE_128s_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_128s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
/* Sizes equal those of SHA2-128s, so no length check can catch a mix-up of the two; verification
   fails because the hash functions differ. */
VESK_API int32_t VESK_SLHDSA_SHAKE_128s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-128f */
VESK_API int32_t VESK_SLHDSA_SHAKE_128f_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_128f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_128f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-192s */
VESK_API int32_t VESK_SLHDSA_SHAKE_192s_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_192s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_192s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-192f */
VESK_API int32_t VESK_SLHDSA_SHAKE_192f_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_192f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_192f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-256s */
VESK_API int32_t VESK_SLHDSA_SHAKE_256s_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_256s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_256s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

/* ---- SLH-DSA-SHAKE-256f */
VESK_API int32_t VESK_SLHDSA_SHAKE_256f_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_SHAKE_256f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                                             size_t msg_len, const uint8_t *sk);
/* The signature carries its own randomiser, so verification needs no random bytes and accepts
   deterministic signatures as well as randomised ones. */
VESK_API int32_t VESK_SLHDSA_SHAKE_256f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                                               size_t sig_len, const uint8_t *pk);

VESK_END_DECLS

#endif /* VESK_SLHDSA_SETS_H */
