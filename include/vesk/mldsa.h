/* libvesk-pqc: ML-KEM (FIPS 203) key encapsulation, the VESK_MLDSA_ family. */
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
   alone whenever the DER also holds the seed. */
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
   a nested structure holding the seed and the expanded key; EXPANDED writes the expanded key
   (an expanded-and-public input is cut to its expanded part); RAW writes the bytes as given. */
#define VESK_MLDSA_KEY_FORMAT_BOTH 1
#define VESK_MLDSA_KEY_FORMAT_EXPANDED 2
#define VESK_MLDSA_KEY_FORMAT_RAW 3

/* The _format imports also hand back the public key when pk and pk_len are given: cut from
   an expanded-and-public key, or regenerated from a stored seed (which needs VESK_MLDSA_init),
   in which case the regenerated private key must equal the stored expanded key, else the
   result is VESK_MLDSA_ERROR_DECODING with both outputs wiped and both lengths 0. A key stored
   without seed or public key reports a public-key length of 0. */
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
