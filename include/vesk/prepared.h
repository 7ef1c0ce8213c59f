/* libvesk-pqc: prepared keys. A key used more than once is parsed, checked and expanded once
   into a library-held object (one 32-byte-aligned allocation; locked and wiped on free when it
   holds secrets), made and freed only on the caller's request. Every check happens at
   preparation; an operation repeats none, allocates nothing and only reads the key, so one
   prepared key may serve many threads at once. A prepared key runs the fastest build the
   processor has (AVX2 where it is usable, else portable), chosen when it is prepared; the
   outputs are byte for byte those of the byte-oriented functions of vesk/mldsa.h and
   vesk/kem.h for the same inputs and randomness. */
#ifndef VESK_PREPARED_H
#define VESK_PREPARED_H

#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

/* ---- ML-DSA (FIPS 204), levels 2, 3 and 5 as in vesk/mldsa.h --------------------------------

   Statuses: VESK_MLDSA_ERROR_NULL_POINTER a NULL key or buffer; VESK_MLDSA_ERROR_INVALID_ARGUMENT
   a wrong level or length, ctxlen over 255, or a signing call on a public key;
   VESK_MLDSA_ERROR_DECODING a key failing a check at preparation; VESK_MLDSA_ERROR_ALLOCATION
   allocation failure; VESK_MLDSA_ERROR_BUFFER_TOO_SMALL when *siglen is below the set's
   signature size (the size is then reported in *siglen); VESK_MLDSA_ERROR_RNG the random
   source; VESK_MLDSA_ERROR_GENERAL a signing failure or a refused hash identifier; verification
   gives VESK_MLDSA_SUCCESS or VESK_MLDSA_ERROR_VERIFICATION. */
typedef struct VESK_MLDSA_PREPARED VESK_MLDSA_PREPARED;

/* sk: the 32-byte seed, or any form of the private-key table of key files (expanded; seed and
   expanded; expanded and public), told apart by sklen. The parts of a multi-part form must
   belong to one key pair, and an expanded key must give its own t0 and tr (its public key is
   derived from rho, s1 and s2); otherwise VESK_MLDSA_ERROR_DECODING. A private key prepares its
   public half too.
   pk: the encoded public key. On failure NULL is returned and *status set; on success *status
   is 0. status may be NULL. */
VESK_API VESK_MLDSA_PREPARED *VESK_MLDSA_prepare_private_key(int level, const uint8_t *sk, uint64_t sklen,
                                                             int32_t *status);
VESK_API VESK_MLDSA_PREPARED *VESK_MLDSA_prepare_public_key(int level, const uint8_t *pk, uint64_t pklen,
                                                            int32_t *status);

/* *siglen: the capacity of sig on entry, the signature's length on success.
   rnd (every prepared signing function): 32 bytes, or NULL to draw 32 fresh bytes (hedged, as
   the per-set _sign); unlike the per-set _sign_internal/_sign_pre_hash, which refuse NULL, and
   unlike SLH-DSA, where NULL means deterministic. FIPS 204's deterministic variant is rnd = 32
   zero bytes. */
VESK_API int32_t VESK_MLDSA_prepared_sign(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                                          uint64_t ctxlen, const uint8_t *rnd);
VESK_API int32_t VESK_MLDSA_prepared_verify(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                            uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *ctx, uint64_t ctxlen);
/* As the per-set _sign_internal/_verify_internal, _sign_extmu/_verify_extmu,
   _sign_pre_hash/_verify_pre_hash. */
VESK_API int32_t VESK_MLDSA_prepared_sign_internal(const VESK_MLDSA_PREPARED *key, uint8_t *sig,
                                                   uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                                   const uint8_t *pre, uint64_t prelen, const uint8_t *rnd,
                                                   int externalmu);
VESK_API int32_t VESK_MLDSA_prepared_verify_internal(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                                     uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                                     const uint8_t *pre, uint64_t prelen, int externalmu);
VESK_API int32_t VESK_MLDSA_prepared_sign_extmu(const VESK_MLDSA_PREPARED *key, uint8_t *sig,
                                                uint64_t *siglen, const uint8_t mu[64], const uint8_t *rnd);
VESK_API int32_t VESK_MLDSA_prepared_verify_extmu(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                                  uint64_t siglen, const uint8_t mu[64]);
VESK_API int32_t VESK_MLDSA_prepared_sign_pre_hash(const VESK_MLDSA_PREPARED *key, uint8_t *sig,
                                                   uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                                   const uint8_t *ctx, uint64_t ctxlen, const uint8_t *rnd,
                                                   int hashalg);
VESK_API int32_t VESK_MLDSA_prepared_verify_pre_hash(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                                     uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                                                     const uint8_t *ctx, uint64_t ctxlen, int hashalg);
/* Wipes and frees the key; NULL does nothing. */
VESK_API void VESK_MLDSA_prepared_free(VESK_MLDSA_PREPARED *key);

/* ---- ML-KEM (FIPS 203), levels 1, 3 and 5 as in vesk/kem.h -----------------------------------

   Statuses: VESK_KEM_ERROR_INVALID_ARGUMENT a NULL pointer, a wrong level or length, or
   decapsulation with an encapsulation key; VESK_KEM_ERROR_DECODING a key failing the hash or
   modulus check at preparation; VESK_KEM_ERROR_RESOURCE allocation failure;
   VESK_KEM_ERROR_OPERATION the random source. */
typedef struct VESK_KEM_PREPARED VESK_KEM_PREPARED;

/* sk: the expanded decapsulation key, or the 64-byte seed d || z; pk: the encapsulation key.
   On failure NULL is returned and *status set; on success *status is 0. status may be NULL. A
   decapsulation key also serves encapsulation to its own public half. */
VESK_API VESK_KEM_PREPARED *VESK_KEM_prepare_decapsulation_key(int32_t level, const uint8_t *sk,
                                                               uint64_t sklen, int32_t *status);
VESK_API VESK_KEM_PREPARED *VESK_KEM_prepare_encapsulation_key(int32_t level, const uint8_t *pk,
                                                               uint64_t pklen, int32_t *status);
VESK_API int32_t VESK_KEM_prepared_encapsulate(const VESK_KEM_PREPARED *key, uint8_t *ct, uint8_t *ss);
VESK_API int32_t VESK_KEM_prepared_encapsulate_derand(const VESK_KEM_PREPARED *key, uint8_t *ct, uint8_t *ss,
                                                      const uint8_t coins[32]);
VESK_API int32_t VESK_KEM_prepared_decapsulate(const VESK_KEM_PREPARED *key, uint8_t *ss, const uint8_t *ct);
/* Wipes and frees the key; NULL does nothing. */
VESK_API void VESK_KEM_prepared_free(VESK_KEM_PREPARED *key);

VESK_END_DECLS

#endif /* VESK_PREPARED_H */
