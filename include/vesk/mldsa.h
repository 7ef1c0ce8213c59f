/* libvesk-pqc: ML-DSA (FIPS 204) signatures, the VESK_MLDSA_ family. */
#ifndef VESK_MLDSA_H
#define VESK_MLDSA_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

/* ---- Status codes ---------------------------------------------------------------------- */
#define VESK_MLDSA_SUCCESS 0
#define VESK_MLDSA_ERROR_GENERAL (-1)
#define VESK_MLDSA_ERROR_INVALID_ARGUMENT (-2)
#define VESK_MLDSA_ERROR_NULL_POINTER (-3)
#define VESK_MLDSA_ERROR_ALLOCATION (-4)
#define VESK_MLDSA_ERROR_RNG (-5)
#define VESK_MLDSA_ERROR_VERIFICATION (-6)
#define VESK_MLDSA_ERROR_DECODING (-7)
#define VESK_MLDSA_ERROR_NOT_IMPLEMENTED (-8)
#define VESK_MLDSA_ERROR_CRYPTO (-9)
#define VESK_MLDSA_ERROR_FILE_IO (-10)
#define VESK_MLDSA_ERROR_MEMORY (-11)
#define VESK_MLDSA_ERROR_ENCODING (-12)
#define VESK_MLDSA_ERROR_BUFFER_TOO_SMALL (-13)
#define VESK_MLDSA_ERROR_INVALID_SIGNATURE (-14)

VESK_API const char *VESK_MLDSA_get_version(void);
VESK_API const char *VESK_MLDSA_get_error_string(int32_t code);

/* ---- Life cycle, handles and queries -------------------------------------------------------- */

/* An ML-DSA algorithm handle: a heap record created by VESK_MLDSA_new and released with
   VESK_MLDSA_free. The operation pointers are the set's adapters; the two verification adapters
   take the message first and the signature second. */
typedef struct VESK_MLDSA {
  const char *name;     /* canonical name, e.g. "ML-DSA-65" */
  const char *standard; /* "FIPS 204" */
  uint8_t security_level;
  uint16_t security_bits;
  uint8_t flags[3];
  uint64_t public_key_bytes;
  uint64_t secret_key_bytes;
  uint64_t signature_bytes;
  int32_t (*keypair)(uint8_t *pk, uint8_t *sk);
  int32_t (*sign)(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *sk);
  int32_t (*sign_with_ctx)(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk);
  int32_t (*verify)(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen, const uint8_t *pk);
  int32_t (*verify_with_ctx)(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                             const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
  void *reserved[2];
} VESK_MLDSA;

VESK_API int32_t VESK_MLDSA_init(void);
VESK_API void VESK_MLDSA_cleanup(void);
VESK_API int VESK_MLDSA_is_initialized(void);
VESK_API VESK_MLDSA *VESK_MLDSA_new(const char *name);
VESK_API void VESK_MLDSA_free(VESK_MLDSA *handle);

VESK_API const char *VESK_MLDSA_get_algorithm_name(const VESK_MLDSA *handle);
VESK_API uint64_t VESK_MLDSA_get_public_key_bytes(const VESK_MLDSA *handle);
VESK_API uint64_t VESK_MLDSA_get_secret_key_bytes(const VESK_MLDSA *handle);
VESK_API uint64_t VESK_MLDSA_get_signature_bytes(const VESK_MLDSA *handle);
VESK_API int VESK_MLDSA_get_security_level(const VESK_MLDSA *handle);
VESK_API uint64_t VESK_MLDSA_alg_count(void);
VESK_API const char *VESK_MLDSA_alg_identifier(uint64_t index);
VESK_API int VESK_MLDSA_alg_is_enabled(const char *name);
VESK_API int VESK_MLDSA_supports_ctx_str(const char *name);

/* Level-indexed queries: level 2 (ML-DSA-44), 3 (ML-DSA-65) or 5 (ML-DSA-87). */
VESK_API const char *mldsa_get_version(void);
VESK_API const char *mldsa_get_algorithm_name(int level);
VESK_API uint64_t mldsa_get_public_key_bytes(int level);
VESK_API uint64_t mldsa_get_secret_key_bytes(int level);
VESK_API uint64_t mldsa_get_signature_bytes(int level);

/* ---- Operations through a handle ------------------------------------------------------------- */
/* Hedged signing and verification with an optional context (ctxlen < 256). */
VESK_API int32_t VESK_MLDSA_sign(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                 uint64_t mlen, const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_sign_with_context(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                              const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                                              uint64_t ctxlen, const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_verify(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                   const uint8_t *m, uint64_t mlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_verify_with_context(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                                const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                                                uint64_t ctxlen, const uint8_t *pk);

/* Expert operations, selected by the handle's name. */
VESK_API int32_t VESK_MLDSA_keypair(const VESK_MLDSA *handle, uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_keypair_internal(const VESK_MLDSA *handle, uint8_t *pk, uint8_t *sk,
                                             const uint8_t seed[32]);
VESK_API int32_t VESK_MLDSA_sign_internal(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                                          uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk,
                                          int externalmu);
VESK_API int32_t VESK_MLDSA_sign_extmu(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                       const uint8_t mu[64], const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_sign_concat(const VESK_MLDSA *handle, uint8_t *sm, uint64_t *smlen,
                                        const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                        const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_verify_internal(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                            const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                                            uint64_t prelen, const uint8_t *pk, int externalmu);
VESK_API int32_t VESK_MLDSA_verify_extmu(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                         const uint8_t mu[64], const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_open(const VESK_MLDSA *handle, uint8_t *m, uint64_t *mlen, const uint8_t *sm,
                                 uint64_t smlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_sign_pre_hash_internal(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                                   const uint8_t *ph, uint64_t phlen, const uint8_t *ctx,
                                                   uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk,
                                                   int hashalg);
VESK_API int32_t VESK_MLDSA_verify_pre_hash_internal(const VESK_MLDSA *handle, const uint8_t *sig,
                                                     uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                                                     const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk,
                                                     int hashalg);

/* ---- Per-set functions (no handle) ----------------------------------------------------------- */
VESK_API int32_t VESK_MLDSA_ML_DSA_44_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                                    uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int externalmu);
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
VESK_API int32_t VESK_MLDSA_ML_DSA_44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                    uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int32_t VESK_MLDSA_ML_DSA_44_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t *pk, int hashalg);

VESK_API int32_t VESK_MLDSA_ML_DSA_65_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                                    uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int externalmu);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                                 const uint8_t *sk);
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
VESK_API int32_t VESK_MLDSA_ML_DSA_65_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph,
                                                    uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                    const uint8_t rnd[32], const uint8_t *sk, int hashalg);
VESK_API int32_t VESK_MLDSA_ML_DSA_65_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                                      uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                                      const uint8_t *pk, int hashalg);

VESK_API int32_t VESK_MLDSA_ML_DSA_87_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *sk);
VESK_API int32_t VESK_MLDSA_ML_DSA_87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pk);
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

/* ---- Random bytes, secure memory, constant-time helpers --------------------------------- */
VESK_API int32_t VESK_MLDSA_randombytes_init(void);
VESK_API int32_t VESK_MLDSA_randombytes(uint8_t *buf, uint64_t len);
VESK_API void VESK_MLDSA_randombytes_cleanup(void);
VESK_API int32_t VESK_MLDSA_randombytes_test(void);
VESK_API void VESK_MLDSA_secure_zero(void *ptr, uint64_t len);
VESK_API void *VESK_MLDSA_secure_alloc(uint64_t len);
VESK_API void VESK_MLDSA_secure_free(void *ptr, uint64_t len);
VESK_API int32_t VESK_MLDSA_constant_time_compare(const void *a, const void *b, uint64_t len);
VESK_API void VESK_MLDSA_constant_time_select(void *out, const void *a, const void *b, uint64_t len,
                                              int32_t condition);
VESK_API void *VESK_MLDSA_aligned_alloc(uint64_t alignment, uint64_t size);
VESK_API void VESK_MLDSA_aligned_free(void *ptr);

/* ---- Platform and CPU reporting ----------------------------------------------------------- */
VESK_API const char *VESK_MLDSA_get_platform(void);
VESK_API const char *VESK_MLDSA_get_architecture(void);
VESK_API int VESK_MLDSA_has_avx2(void);
VESK_API int VESK_MLDSA_has_neon(void);
VESK_API int VESK_MLDSA_get_cpu_count(void);
VESK_API uint64_t VESK_MLDSA_get_cache_line_size(void);
VESK_API int VESK_MLDSA_is_platform_supported(void);
VESK_API const char *VESK_MLDSA_get_features(void);
VESK_API void VESK_MLDSA_print_system_info(void);

/* ML-DSA engine selection (run-time dispatch is a build option; off by default). */
VESK_API void mld_cpu_init(void);
VESK_API int mld_cpu_has_extension(int extension);
VESK_API const char *mld_cpu_get_os(void);
VESK_API const char *mld_cpu_get_arch(void);
VESK_API void mld_cpu_print_info(void);

VESK_END_DECLS

#endif /* VESK_MLDSA_H */
