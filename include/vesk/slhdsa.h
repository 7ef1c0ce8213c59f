/* libvesk-pqc: SLH-DSA (FIPS 205) stateless hash-based signatures, the VESK_SLHDSA_ family. */
#ifndef VESK_SLHDSA_H
#define VESK_SLHDSA_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

/* ---- Status codes ---------------------------------------------------------------------- */
#define VESK_SLHDSA_SUCCESS 0
#define VESK_SLHDSA_ERROR_GENERAL (-1)
#define VESK_SLHDSA_ERROR_INVALID_ARGUMENT (-2)
#define VESK_SLHDSA_ERROR_NULL_POINTER (-3)
#define VESK_SLHDSA_ERROR_ALLOCATION (-4)
#define VESK_SLHDSA_ERROR_RNG (-5)
#define VESK_SLHDSA_ERROR_VERIFICATION (-6)
#define VESK_SLHDSA_ERROR_DECODING (-7)
#define VESK_SLHDSA_ERROR_NOT_IMPLEMENTED (-8)
#define VESK_SLHDSA_ERROR_CRYPTO (-9)
#define VESK_SLHDSA_ERROR_FILE_IO (-10)
#define VESK_SLHDSA_ERROR_MEMORY (-11)
#define VESK_SLHDSA_ERROR_ENCODING (-12)
#define VESK_SLHDSA_ERROR_BUFFER_TOO_SMALL (-13)
#define VESK_SLHDSA_ERROR_INVALID_SIGNATURE (-14)

/* ---- Family lifecycle ---------------------------------------------------------------------- */
/* Starts and self-tests the random source: 0, or VESK_SLHDSA_ERROR_RNG. No other function needs
   it: handles, keys, signatures and tables all work without initialisation. Initialisation and
   clean-up may be called from any threads at once; concurrent calls serialise. */
VESK_API int32_t VESK_SLHDSA_init(void);
VESK_API void VESK_SLHDSA_cleanup(void);
VESK_API int VESK_SLHDSA_is_initialized(void);

/* ---- Handle -------------------------------------------------------------------------------- */
/* An algorithm handle for one of the twelve parameter sets, from VESK_SLHDSA_new and released with
   VESK_SLHDSA_free. The caller reads its fields; its layout up to verify_with_ctx is that of
   VESK_MLDSA. Signing writes exactly signature_bytes to sig and stores that size in *sig_len. */
typedef struct VESK_SLHDSA {
  const char *name;       /* "SLH-DSA-SHA2-128s" ... "SLH-DSA-SHAKE-256f" */
  const char *standard;   /* "FIPS 205" */
  uint8_t security_level; /* 1, 3 or 5 */
  uint16_t security_bits; /* 128, 192 or 256 */
  /* 1, 0, 1 in every SLH-DSA handle: randomised signing offered, no key material held, context
     strings supported. Nothing in the library reads them. */
  uint8_t flags[3];
  uint64_t public_key_bytes;
  uint64_t secret_key_bytes;
  uint64_t signature_bytes;
  int32_t (*keypair)(uint8_t *pk, uint8_t *sk);
  int32_t (*sign)(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len, const uint8_t *sk);
  int32_t (*sign_with_ctx)(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                           const uint8_t *ctx, size_t ctx_len, const uint8_t *sk);
  int32_t (*verify)(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                    const uint8_t *pk);
  int32_t (*verify_with_ctx)(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                             const uint8_t *ctx, size_t ctx_len, const uint8_t *pk);
  int32_t parameter_set; /* set id 1 ... 12 */
} VESK_SLHDSA;

/* NULL for a NULL or unknown name (exact, case-sensitive) or when allocation fails. */
VESK_API VESK_SLHDSA *VESK_SLHDSA_new(const char *name);
VESK_API void VESK_SLHDSA_free(VESK_SLHDSA *handle);

/* ---- Operations through a handle ----------------------------------------------------------- */
/* msg may be NULL only with msg_len 0, ctx only with ctx_len 0. Contexts are at most 255 bytes.
   Signatures made here are randomised with fresh additional randomness. */
VESK_API int32_t VESK_SLHDSA_keypair(const VESK_SLHDSA *handle, uint8_t *pk, uint8_t *sk);
/* Keys from the three n-byte seeds (FIPS 205 slh_keygen_internal). */
VESK_API int32_t VESK_SLHDSA_keypair_internal(const VESK_SLHDSA *handle, uint8_t *pk, uint8_t *sk,
                                              const uint8_t *sk_seed, const uint8_t *sk_prf,
                                              const uint8_t *pk_seed);
VESK_API int32_t VESK_SLHDSA_sign(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len,
                                  const uint8_t *msg, size_t msg_len, const uint8_t *sk);
VESK_API int32_t VESK_SLHDSA_sign_with_ctx_str(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len,
                                               const uint8_t *msg, size_t msg_len, const uint8_t *ctx,
                                               size_t ctx_len, const uint8_t *sk);
/* The caller's additional randomness addrnd (n bytes), or NULL for the deterministic variant; a
   NULL ctx is the empty context whatever ctx_len says. */
VESK_API int32_t VESK_SLHDSA_sign_ex(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len,
                                     const uint8_t *msg, size_t msg_len, const uint8_t *ctx, size_t ctx_len,
                                     const uint8_t *addrnd, const uint8_t *sk);
/* 0 for a valid signature, VESK_SLHDSA_ERROR_VERIFICATION otherwise. */
VESK_API int32_t VESK_SLHDSA_verify(const VESK_SLHDSA *handle, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sig, size_t sig_len, const uint8_t *pk);
VESK_API int32_t VESK_SLHDSA_verify_with_ctx_str(const VESK_SLHDSA *handle, const uint8_t *msg,
                                                 size_t msg_len, const uint8_t *sig, size_t sig_len,
                                                 const uint8_t *ctx, size_t ctx_len, const uint8_t *pk);

/* ---- Per-set functions (empty context, fresh additional randomness) ------------------------ */
VESK_END_DECLS
#include "vesk/slhdsa_sets.h"
VESK_BEGIN_DECLS

/* ---- Algorithm tables ---------------------------------------------------------------------- */
VESK_API int VESK_SLHDSA_alg_count(void);
VESK_API const char *VESK_SLHDSA_alg_identifier(uint64_t index); /* set id index + 1, or NULL */
VESK_API int VESK_SLHDSA_alg_is_enabled(const char *name);
VESK_API int VESK_SLHDSA_get_security_level(int32_t set_id); /* 1, 3, 5, or 0 */
/* Set ids 1 ... 12 in the order SHA2-128s, 128f, 192s, 192f, 256s, 256f, then SHAKE likewise. */
VESK_API int32_t slhdsa_get_parameter_set(const char *name); /* 0 for NULL or an unknown name */
VESK_API const char *slhdsa_get_algorithm_name(int32_t set_id);
VESK_API uint64_t slhdsa_get_public_key_bytes(int32_t set_id);
VESK_API uint64_t slhdsa_get_secret_key_bytes(int32_t set_id);
VESK_API uint64_t slhdsa_get_signature_bytes(int32_t set_id);
VESK_API int slhdsa_get_nist_level(int32_t set_id);

VESK_API const char *VESK_SLHDSA_get_version(void);
VESK_API const char *VESK_SLHDSA_get_error_string(int32_t code);

/* ---- Random bytes, secure memory, constant-time helpers --------------------------------- */
VESK_API int32_t VESK_SLHDSA_randombytes_init(void);
VESK_API int32_t VESK_SLHDSA_randombytes(uint8_t *buf, uint64_t len);
VESK_API void VESK_SLHDSA_randombytes_cleanup(void);
VESK_API int32_t VESK_SLHDSA_randombytes_test(void);
VESK_API void VESK_SLHDSA_secure_zero(void *ptr, uint64_t len);
VESK_API void *VESK_SLHDSA_secure_alloc(uint64_t len);
VESK_API void VESK_SLHDSA_secure_free(void *ptr, uint64_t len);
VESK_API int32_t VESK_SLHDSA_constant_time_compare(const void *a, const void *b, uint64_t len);
VESK_API void *VESK_SLHDSA_aligned_alloc(uint64_t alignment, uint64_t size);
VESK_API void VESK_SLHDSA_aligned_free(void *ptr);

/* ---- Platform and CPU reporting ----------------------------------------------------------- */
VESK_API const char *VESK_SLHDSA_get_platform(void);
VESK_API const char *VESK_SLHDSA_get_architecture(void);
VESK_API int VESK_SLHDSA_has_avx2(void);
VESK_API int VESK_SLHDSA_has_neon(void);
VESK_API int VESK_SLHDSA_get_cpu_count(void);
VESK_API uint64_t VESK_SLHDSA_get_cache_line_size(void);
VESK_API int VESK_SLHDSA_is_platform_supported(void);
VESK_API const char *VESK_SLHDSA_get_features(void);
VESK_API void VESK_SLHDSA_print_system_info(void);

/* ==== Configuration ======================================================================
   An advisory record read from and written to a small INI-like file; applying it stores nothing.
   Records come from VESK_SLHDSA_config_default or VESK_SLHDSA_config_load and are released with
   VESK_SLHDSA_config_free. Defaults in brackets.
   Load reads only a regular file of at most 1 MiB; anything else (a pipe, a device, a larger
   file) gives the defaults, as a missing file does. Save never leaves a damaged file: a regular
   file is replaced by a complete new one (or, where it must be written in place, has its new
   length reserved first), a character device is written as it is, and a pipe or a socket is
   refused with VESK_SLHDSA_ERROR_FILE_IO. A log_file holding a line feed or a carriage return
   is not saved (VESK_SLHDSA_ERROR_INVALID_ARGUMENT), the file left as it was. */
typedef struct VESK_SLHDSA_CONFIG {
  int32_t enable_sha2_128s; /* "enable_sha2_128s" [1], and so on in parameter-set order */
  int32_t enable_sha2_128f;
  int32_t enable_sha2_192s;
  int32_t enable_sha2_192f;
  int32_t enable_sha2_256s;
  int32_t enable_sha2_256f;
  int32_t enable_shake_128s;
  int32_t enable_shake_128f;
  int32_t enable_shake_192s;
  int32_t enable_shake_192f;
  int32_t enable_shake_256s;
  int32_t enable_shake_256f;
  int32_t use_avx2;      /* "use_avx2" [1] */
  int32_t use_neon;      /* "use_neon" [1] */
  int32_t secure_memory; /* "secure_memory" [1] */
  int32_t verbose;       /* "verbose" [0]; read back as a flag (0 or 1) */
  char log_file[256];    /* "log_file", zero-terminated, 1 to 255 characters when read [""] */
} VESK_SLHDSA_CONFIG;

VESK_API VESK_SLHDSA_CONFIG *VESK_SLHDSA_config_default(void);
VESK_API VESK_SLHDSA_CONFIG *VESK_SLHDSA_config_load(const char *path);
VESK_API int32_t VESK_SLHDSA_config_save(const VESK_SLHDSA_CONFIG *config, const char *path);
VESK_API int32_t VESK_SLHDSA_config_validate(const VESK_SLHDSA_CONFIG *config);
VESK_API int32_t VESK_SLHDSA_config_apply(const VESK_SLHDSA_CONFIG *config);
VESK_API void VESK_SLHDSA_config_free(VESK_SLHDSA_CONFIG *config);
/* ==== End of configuration ============================================================== */

/* ---- Key encoding ------------------------------------------------------------------------ */
/* Public keys as SubjectPublicKeyInfo (RFC 5280) and private keys as PKCS#8 (RFC 5958), in DER
   and in PEM text (labels PUBLIC KEY and PRIVATE KEY). A null output makes a call a size query:
   it reports the size a real call needs (for PEM, including the terminating zero byte) and
   returns 0. A capacity below the size gives VESK_SLHDSA_ERROR_BUFFER_TOO_SMALL and leaves the
   length unchanged. Imports read the parameter set from the OID.

   The plain exports label a key by its length alone, with the SHA2 "s" set of its security
   level (sets 1, 3, 5). The _ex exports take the set id (1 ... 12) and write that set's OID;
   an id outside 1 ... 12, or a key length that is not the set's, gives
   VESK_SLHDSA_ERROR_INVALID_ARGUMENT before anything else. The _ex imports store the set found
   in the OID through set_id (which may be null) when they return 0. The pem_len argument of
   the PEM imports is not used: the text is read up to its terminating zero byte.

   Imports read exactly DER: minimal lengths, every length consistent with its container,
   nothing after the outer SEQUENCE or after the last element of any SEQUENCE, and an
   AlgorithmIdentifier without parameters. Private keys may be PKCS#8 version 0 or 1, with
   optional attributes (skipped) and, in version 1, the public key, which must be the second
   half (PK.seed || PK.root) of the private key. In PEM text the begin line must be a line of
   its own, and the body holds only the base64 of the DER. */
VESK_END_DECLS
#include "vesk/slhdsa_keys.h"
VESK_BEGIN_DECLS
/* ---- End of key encoding ----------------------------------------------------------------- */

VESK_END_DECLS

#endif /* VESK_SLHDSA_H */
