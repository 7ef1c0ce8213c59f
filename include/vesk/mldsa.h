/* libvesk-pqc: ML-DSA (FIPS 204) signatures, the VESK_MLDSA_ family. */
#ifndef VESK_MLDSA_H
#define VESK_MLDSA_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"
#include "vesk/key_format.h"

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

/* Initialisation, clean-up and the first handle may come from any threads at once; concurrent
   calls serialise, and a failed initialisation can be retried. */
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
/* Opening a signed message sm = signature || message (VESK_MLDSA_open and the per-set _open):
 * m must hold smlen minus the set's signature size bytes (the message; it may be sm itself). On
 * success the message is copied there and *mlen is its length; on failure *mlen is 0 and those
 * same bytes of m are zeroed, and nothing at all is written to m when smlen is shorter than a
 * signature.
 * Pre-hash signing and verification (VESK_MLDSA_sign_pre_hash_internal,
 * VESK_MLDSA_verify_pre_hash_internal and the per-set _sign_pre_hash and _verify_pre_hash) take
 * the hash identifier 1 ... 12 of the function that made ph (1 SHA-224, 2 SHA-256, 3 SHA-384,
 * 4 SHA-512, 5 SHA-512/224, 6 SHA-512/256, 7 SHA3-224, 8 SHA3-256, 9 SHA3-384, 10 SHA3-512,
 * 11 SHAKE128, 12 SHAKE256) and phlen must be its digest length; any other identifier, 0
 * included, is refused (VESK_MLDSA_ERROR_GENERAL from signing, VESK_MLDSA_ERROR_VERIFICATION
 * from verification). */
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

/* ---- Per-set functions (no handle) ---------------------------------------------------------- */
VESK_END_DECLS
#include "vesk/mldsa_sets.h"
VESK_BEGIN_DECLS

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

/* ==== Configuration ======================================================================
   An advisory record read from and written to a small INI-like file. Applying it stores a private
   copy that no other operation of the library consults. Records come from VESK_MLDSA_config_default
   or VESK_MLDSA_config_load (both copy the defaults record that mldsa_get_default_config hands out
   at the time of the call) and are released with VESK_MLDSA_config_free. Fields without a file key
   keep their defaults (shown in brackets) and carry no meaning in this library.
   Load reads only a regular file of at most 1 MiB; anything else (a pipe, a device, a larger
   file) gives the defaults, as a missing file does. Save never leaves a damaged file: a regular
   file is replaced by a complete new one (or, where it must be written in place, has its new
   length reserved first), a character device is written as it is, and a pipe or a socket is
   refused with VESK_MLDSA_ERROR_FILE_IO.
   VESK_MLDSA_config_apply may be called from several threads at once; the last apply wins. */
typedef struct VESK_MLDSA_CONFIG {
  int32_t reserved_head;    /* [3] */
  int32_t enable_44;        /* "enable_44" [1] */
  int32_t enable_65;        /* "enable_65" [1] */
  int32_t enable_87;        /* "enable_87" [1] */
  int32_t use_avx2;         /* "use_avx2" [1] */
  int32_t use_neon;         /* "use_neon" [1] */
  int32_t reserved_mid[5];  /* [1, 1, 1, 1, 0] */
  int32_t deterministic;    /* "deterministic" [0] */
  int32_t enable_context;   /* "enable_context" [1] */
  int32_t reserved_algo[2]; /* [0, 0] */
  char log_file[256];       /* zero-terminated, ["/var/log/mldsa/mldsa.log"]; not in the file */
  int32_t reserved_tail[2]; /* [4, 1] */
} VESK_MLDSA_CONFIG;

VESK_API VESK_MLDSA_CONFIG *VESK_MLDSA_config_default(void);
VESK_API VESK_MLDSA_CONFIG *VESK_MLDSA_config_load(const char *path);
VESK_API int32_t VESK_MLDSA_config_save(const VESK_MLDSA_CONFIG *config, const char *path);
VESK_API int32_t VESK_MLDSA_config_validate(const VESK_MLDSA_CONFIG *config);
VESK_API int32_t VESK_MLDSA_config_apply(const VESK_MLDSA_CONFIG *config);
VESK_API void VESK_MLDSA_config_free(VESK_MLDSA_CONFIG *config);
/* The library's writable defaults record itself (not a copy); changes to it affect later calls of
   VESK_MLDSA_config_default and VESK_MLDSA_config_load. */
VESK_API VESK_MLDSA_CONFIG *mldsa_get_default_config(void);
/* ==== End of configuration ============================================================== */

/* ---- Key encoding ------------------------------------------------------------------------ */
/* Public keys as SubjectPublicKeyInfo (RFC 5280) in DER and in PEM text (label PUBLIC KEY);
   private keys as PKCS#8 / OneAsymmetricKey (RFC 5958) in DER and PEM (label PRIVATE KEY).
   The parameter set follows from the key length and an import requires the OID of that set.
   Lengths passed by pointer hold the capacity on entry and the size needed or written on
   return; VESK_MLDSA_ERROR_BUFFER_TOO_SMALL reports the size needed (for PEM text, including
   the terminating zero byte).

   Private-key bytes may be the expanded key (2560 / 4032 / 4896 bytes for ML-DSA-44 / 65 / 87),
   the 32-byte seed followed by the expanded key (2592 / 4064 / 4928) or the expanded key
   followed by the public key (3872 / 5984 / 7488). The plain import returns the expanded key
   alone whenever the DER also holds the seed.

   Imports read exactly DER: minimal lengths, every length consistent with its container,
   nothing after the outer SEQUENCE or after the last element of any SEQUENCE, and an
   AlgorithmIdentifier without parameters. Private keys may be PKCS#8 version 0 or 1, with
   optional attributes (skipped) and, in version 1, the public key. Every part a private-key
   file holds must belong to one key pair: a stored seed rebuilds the key pair, which must give
   the stored expanded key and any stored public key; without a seed, a stored public key must
   hash to the tr inside the expanded key (FIPS 204). On a mismatch the result is
   VESK_MLDSA_ERROR_DECODING with every output wiped and its length reported as 0. In PEM text
   the begin line must be a line of its own, and the body holds only the base64 of the DER. */
VESK_API int32_t VESK_MLDSA_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                  uint64_t *der_len);
VESK_API int32_t VESK_MLDSA_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                  uint64_t *key_len);
VESK_API int32_t VESK_MLDSA_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                                  uint64_t *pem_len);
VESK_API int32_t VESK_MLDSA_import_public_key_pem(const char *pem, uint8_t *key, uint64_t *key_len);

VESK_API int32_t VESK_MLDSA_export_private_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                   uint64_t *der_len);
VESK_API int32_t VESK_MLDSA_import_private_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                   uint64_t *key_len);
VESK_API int32_t VESK_MLDSA_export_private_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                                   uint64_t *pem_len);
VESK_API int32_t VESK_MLDSA_import_private_key_pem(const char *pem, uint8_t *key, uint64_t *key_len);

/* Export formats of the _format functions. BOTH takes the seed-and-expanded bytes and writes
   a nested structure holding the seed and the expanded key (the both choice of the ML-DSA key
   standard); EXPANDED writes the expanded key in the plain layout (an expanded-and-public input
   is cut to its expanded part); RAW writes the bytes as given. SEED and EXPANDED_KEY write the
   key standard's seed choice ([0] with the 32-byte seed: 54 bytes of DER) and expandedKey
   choice (an inner OCTET STRING around the expanded key). SEED takes the seed-and-expanded
   bytes and writes the seed alone (a bare 32-byte seed does not name its parameter set and is
   refused with VESK_MLDSA_ERROR_INVALID_ARGUMENT); EXPANDED_KEY takes any of the three forms and
   writes its expanded key. Any other format number gives VESK_MLDSA_ERROR_INVALID_ARGUMENT.
   Whatever the format, the _format exports check the key they are given before writing: the
   seed of a seed-and-expanded key must give its expanded key (the key pair is regenerated), and
   the public key of an expanded-and-public key must hash to the tr inside the expanded key;
   otherwise the result is VESK_MLDSA_ERROR_DECODING and nothing is written (the plain exports
   write the bytes as given).

   Every private-key import, plain and _format, reads all of these layouts: the seed choice
   regenerates the key pair from the seed (the plain import then returns the expanded key). */
#define VESK_MLDSA_KEY_FORMAT_BOTH VESK_KEY_FORMAT_BOTH
#define VESK_MLDSA_KEY_FORMAT_EXPANDED 2
#define VESK_MLDSA_KEY_FORMAT_RAW 3
#define VESK_MLDSA_KEY_FORMAT_SEED VESK_KEY_FORMAT_SEED                 /* [0] 32-byte xi */
#define VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY VESK_KEY_FORMAT_EXPANDED_KEY /* the expandedKey choice */

/* The _format imports also hand back the public key when pk and pk_len are given: the stored
   one (cut from an expanded-and-public key, or the version-1 public key), one regenerated from
   a stored seed by the set's seeded key generation (VESK_MLDSA_ML_DSA_44_keypair_internal and
   its twins), or, for an expanded key stored alone, one derived from its rho, s1 and s2
   (mld_compute_t0_t1_tr_from_sk_components44 and its twins), which must hash to the stored tr
   and give the stored t0 (else VESK_MLDSA_ERROR_DECODING, every output wiped); the checks above
   apply. A pk capacity below the set's public-key size gives VESK_MLDSA_ERROR_BUFFER_TOO_SMALL
   with that size reported. */
VESK_API int32_t VESK_MLDSA_export_private_key_der_format(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                          uint64_t *der_len, int32_t format);
VESK_API int32_t VESK_MLDSA_import_private_key_der_format(const uint8_t *der, uint64_t der_len, uint8_t *sk,
                                                          uint64_t *sk_len, uint8_t *pk, uint64_t *pk_len);
VESK_API int32_t VESK_MLDSA_export_private_key_pem_format(const uint8_t *key, uint64_t key_len, char *pem,
                                                          uint64_t *pem_len, int32_t format);
VESK_API int32_t VESK_MLDSA_import_private_key_pem_format(const char *pem, uint8_t *sk, uint64_t *sk_len,
                                                          uint8_t *pk, uint64_t *pk_len);
/* ---- End of key encoding ----------------------------------------------------------------- */

VESK_END_DECLS

#endif /* VESK_MLDSA_H */
