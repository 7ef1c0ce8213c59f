/* libvesk-pqc: ML-KEM (FIPS 203) key encapsulation, the VESK_KEM_ family. */
#ifndef VESK_KEM_H
#define VESK_KEM_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"
#include "vesk/key_format.h"

VESK_BEGIN_DECLS

/* ---- Status codes ---------------------------------------------------------------------- */
#define VESK_KEM_SUCCESS 0
#define VESK_KEM_ERROR_GENERAL (-1)
#define VESK_KEM_ERROR_INVALID_ARGUMENT (-2)
#define VESK_KEM_ERROR_NULL_POINTER (-3)
#define VESK_KEM_ERROR_MEMORY (-4)
#define VESK_KEM_ERROR_RNG (-5)
#define VESK_KEM_ERROR_VERIFICATION (-6)
#define VESK_KEM_ERROR_DECODING (-7)
#define VESK_KEM_ERROR_NOT_IMPLEMENTED (-8)
#define VESK_KEM_ERROR_OPERATION (-9)
#define VESK_KEM_ERROR_FILE_IO (-10)
#define VESK_KEM_ERROR_BIO (-11)
#define VESK_KEM_ERROR_BUFFER_TOO_SMALL (-13)

VESK_API const char *VESK_KEM_get_version(void);
VESK_API const char *VESK_KEM_get_error_string(int32_t code);

/* ---- Random bytes, secure memory, constant-time helpers --------------------------------- */
VESK_API int32_t VESK_KEM_randombytes_init(void);
VESK_API int32_t VESK_KEM_randombytes(uint8_t *buf, uint64_t len);
VESK_API void VESK_KEM_randombytes_cleanup(void);
VESK_API int32_t VESK_KEM_randombytes_test(void);
VESK_API void VESK_KEM_secure_zero(void *ptr, uint64_t len);
VESK_API void *VESK_KEM_secure_alloc(uint64_t len);
VESK_API void VESK_KEM_secure_free(void *ptr, uint64_t len);
VESK_API int32_t VESK_KEM_constant_time_compare(const void *a, const void *b, uint64_t len);
VESK_API void VESK_KEM_constant_time_select(void *out, const void *a, const void *b, uint64_t len,
                                            int32_t condition);
VESK_API void *VESK_KEM_aligned_alloc(uint64_t alignment, uint64_t size);
VESK_API void VESK_KEM_aligned_free(void *ptr);

/* The random source of the lattice engines: same contract as VESK_KEM_randombytes. */
VESK_API int32_t randombytes(uint8_t *buf, uint64_t len);

/* ---- Platform and CPU reporting ----------------------------------------------------------- */
VESK_API const char *VESK_KEM_get_platform(void);
VESK_API const char *VESK_KEM_get_architecture(void);
VESK_API int VESK_KEM_has_avx2(void);
VESK_API int VESK_KEM_has_neon(void);
VESK_API int VESK_KEM_get_cpu_count(void);
VESK_API uint64_t VESK_KEM_get_cache_line_size(void);
VESK_API int VESK_KEM_is_platform_supported(void);
VESK_API const char *VESK_KEM_get_features(void);
VESK_API void VESK_KEM_print_system_info(void);

/* ML-KEM engine selection: AVX2 is detected once and cached. */
VESK_API void mlk_cpu_init(void);
VESK_API int mlk_cpu_has_extension(int extension);
VESK_API const char *mlk_cpu_get_os(void);
VESK_API const char *mlk_cpu_get_arch(void);
VESK_API void mlk_cpu_print_info(void);

/* ---- Algorithm records, lifecycle, handles and queries ------------------------------------ */

/* A KEM parameter set: ML-KEM-512 (security level 1), ML-KEM-768 (3) or ML-KEM-1024 (5). The
   layout is part of the interface. Handles are heap copies of the static records. */
typedef struct VESK_KEM {
  const char *name;
  int32_t security_level;
  uint8_t category;
  uint8_t flags;
  size_t public_key_size;
  size_t secret_key_size;
  size_t ciphertext_size;
  size_t shared_secret_size;
  int32_t (*keypair)(uint8_t *pk, uint8_t *sk);
  int32_t (*encaps)(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
  int32_t (*decaps)(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);
} VESK_KEM;

VESK_API extern const VESK_KEM mlkem_512_kem;
VESK_API extern const VESK_KEM mlkem_768_kem;
VESK_API extern const VESK_KEM mlkem_1024_kem;

/* Initialisation, clean-up and the first handle may come from any threads at once; concurrent
   calls serialise, and a failed initialisation can be retried. */
VESK_API int32_t VESK_KEM_init(void);
VESK_API void VESK_KEM_cleanup(void);
VESK_API int VESK_KEM_is_initialized(void);

VESK_API VESK_KEM *VESK_KEM_new(const char *name);
VESK_API VESK_KEM *VESK_KEM_new_by_level(int32_t level);
VESK_API void VESK_KEM_free(VESK_KEM *kem);

VESK_API size_t VESK_KEM_get_public_key_size(int32_t level);
VESK_API size_t VESK_KEM_get_secret_key_size(int32_t level);
VESK_API size_t VESK_KEM_get_ciphertext_size(int32_t level);
VESK_API size_t VESK_KEM_get_shared_secret_size(void);
VESK_API const char *VESK_KEM_get_algorithm_name(int32_t level);
VESK_API const char *const *VESK_KEM_list_algorithms(size_t *count);
VESK_API int VESK_KEM_is_algorithm_supported(const char *name);
VESK_API int32_t VESK_KEM_get_algorithm_info(const char *name, const VESK_KEM **info);
VESK_API int32_t VESK_KEM_get_level_from_name(const char *name, int32_t *level);

/* ---- Key generation, encapsulation, decapsulation ----------------------------------------- */
/* Buffers have the sizes of the set (see the records); ss and coins are 32 bytes, seeds 64.
   Results: VESK_KEM_SUCCESS; VESK_KEM_ERROR_INVALID_ARGUMENT for a null pointer or an unknown
   level; VESK_KEM_ERROR_RNG when the random draw of VESK_KEM_keypair_derand fails;
   VESK_KEM_ERROR_OPERATION when the engine fails (encapsulation key failing the modulus check,
   decapsulation key failing the hash check, random source failure), in which case no output is
   written. A ciphertext that does not decapsulate cleanly is not an error:
   the result is 0 with the implicit-rejection secret. */

/* Through a handle's operations. */
VESK_API int32_t VESK_KEM_keypair(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_KEM_encaps(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int32_t VESK_KEM_decaps(const VESK_KEM *kem, uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

/* Through a handle's level, with the randomness visible: the 64-byte seed d || z drawn for the
   key pair is returned; the 32 coins of encapsulation are FIPS 203's m. */
VESK_API int32_t VESK_KEM_keypair_derand(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk, uint8_t *seed);
VESK_API int32_t VESK_KEM_encaps_derand(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk,
                                        const uint8_t *coins);

/* Through a bare security level (1, 3 or 5). */
VESK_API int32_t VESK_KEM_keypair_generate(int32_t level, uint8_t *pk, uint8_t *sk);
VESK_API int32_t VESK_KEM_encapsulate(int32_t level, uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int32_t VESK_KEM_decapsulate(int32_t level, uint8_t *ss, const uint8_t *ct, const uint8_t *sk);
/* Deterministic key generation from the 64-byte seed d || z (the compact private-key form). */
VESK_API int32_t VESK_KEM_keypair_from_seed(int32_t level, uint8_t *pk, uint8_t *sk, const uint8_t seed[64]);

/* ==== Configuration ======================================================================
   An advisory record read from and written to a small INI-like file. Applying it stores a private
   copy that no other operation of the library consults. Records come from VESK_KEM_config_default
   or VESK_KEM_config_load and are released with VESK_KEM_config_free. Fields without a file key
   keep their defaults (shown in brackets) and carry no meaning in this library.
   Load reads only a regular file of at most 1 MiB; anything else (a pipe, a device, a larger
   file) gives the defaults, as a missing file does. Save never leaves a damaged file: a regular
   file is replaced by a complete new one (or, where it must be written in place, has its new
   length reserved first), a character device is written as it is, and a pipe or a socket is
   refused with VESK_KEM_ERROR_FILE_IO.
   VESK_KEM_config_apply may be called from several threads at once; the last apply wins. */
#ifndef VESK_KEM_ERROR_RESOURCE
#define VESK_KEM_ERROR_RESOURCE (-11) /* out of memory in the family's services */
#endif

typedef struct VESK_KEM_CONFIG {
  int32_t reserved_head;    /* [3] */
  int32_t enable_512;       /* "enable_512" [1] */
  int32_t enable_768;       /* "enable_768" [1] */
  int32_t enable_1024;      /* "enable_1024" [1] */
  int32_t use_avx2;         /* "use_avx2" [1] */
  int32_t use_neon;         /* "use_neon" [1] */
  int32_t reserved_mid[10]; /* [0, 1, 1, 0, 0, 1, 1, 0, 0, 0] */
  char log_file[256];       /* zero-terminated, ["mlkem.log"]; not in the file */
  int32_t reserved_tail[2]; /* [4, 1] */
} VESK_KEM_CONFIG;

VESK_API VESK_KEM_CONFIG *VESK_KEM_config_default(void);
VESK_API VESK_KEM_CONFIG *VESK_KEM_config_load(const char *path);
VESK_API int32_t VESK_KEM_config_save(const VESK_KEM_CONFIG *config, const char *path);
VESK_API int32_t VESK_KEM_config_validate(const VESK_KEM_CONFIG *config);
VESK_API int32_t VESK_KEM_config_apply(const VESK_KEM_CONFIG *config);
VESK_API void VESK_KEM_config_free(VESK_KEM_CONFIG *config);
/* ==== End of configuration ============================================================== */

/* ---- Key encoding ------------------------------------------------------------------------ */
/* Encapsulation keys as SubjectPublicKeyInfo (RFC 5280) in DER, and in PEM text with the label
   PUBLIC KEY. The parameter set follows from the key length (800, 1184, 1568 bytes); an import
   requires the OID of that set. Lengths passed by pointer hold the capacity on entry and the
   size needed or written on return; VESK_KEM_ERROR_BUFFER_TOO_SMALL reports the size needed
   (for PEM text, including the terminating zero byte). Imports read exactly DER (minimal
   lengths, every length consistent with its container, nothing trailing at any level, an
   AlgorithmIdentifier without parameters); in PEM text the begin line must be a line of its own
   and the body holds only the base64 of the DER. */
VESK_API int32_t VESK_KEM_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                uint64_t *der_len);
VESK_API int32_t VESK_KEM_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                uint64_t *key_len);
VESK_API int32_t VESK_KEM_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                                uint64_t *pem_len);
VESK_API int32_t VESK_KEM_import_public_key_pem(const char *pem, uint8_t *key, uint64_t *key_len);

/* Private keys as PKCS#8 (RFC 5958). The privateKey OCTET STRING holds one of the three choices
   of the ML-KEM key standard: */
#define VESK_KEM_KEY_FORMAT_BOTH VESK_KEY_FORMAT_BOTH                 /* seed and expanded key */
#define VESK_KEM_KEY_FORMAT_SEED VESK_KEY_FORMAT_SEED                 /* [0] 64-byte d || z */
#define VESK_KEM_KEY_FORMAT_EXPANDED_KEY VESK_KEY_FORMAT_EXPANDED_KEY /* OCTET STRING dk */

/* The seed choice, exported as the 86-byte DER
     30 54 02 01 00 30 0B 06 09 <OID> 04 42 80 40 <64-byte seed d || z>
   and PEM text with the label PRIVATE KEY (capacity: text length + 1). Rebuild the key pair with
   VESK_KEM_keypair_from_seed. The imports read only the seed choice, in exact DER (minimal
   lengths, nothing trailing, no algorithm parameters), version 0 or 1 with optional attributes;
   a version-1 public key must be the one the seed gives. Statuses: VESK_KEM_ERROR_NULL_POINTER
   null pointer, VESK_KEM_ERROR_INVALID_ARGUMENT level other than 1, 3, 5,
   VESK_KEM_ERROR_DECODING any other form, OID or encoding, VESK_KEM_ERROR_BUFFER_TOO_SMALL
   capacity too small (the size needed is reported), VESK_KEM_ERROR_BIO no BIO. */
VESK_API int32_t VESK_KEM_export_private_key_der(int32_t level, const uint8_t seed[64], uint8_t *out,
                                                 uint64_t *out_len);
VESK_API int32_t VESK_KEM_export_private_key_pem(int32_t level, const uint8_t seed[64], char *out,
                                                 uint64_t *out_len);
VESK_API int32_t VESK_KEM_import_private_key_der(const uint8_t *der, uint64_t der_len, int32_t *level,
                                                 uint8_t seed[64]);
VESK_API int32_t VESK_KEM_import_private_key_pem(const char *pem, int32_t *level, uint8_t seed[64]);

/* All three choices, level 1, 3 or 5 and format 1, 4 or 5 (else VESK_KEM_ERROR_INVALID_ARGUMENT).
   seed (64 bytes) may be null for format 5; dk (1632/2400/3168 bytes) may be null for format 4;
   the missing one is derived (dk from the seed by key generation); a seed needed but null gives
   VESK_KEM_ERROR_NULL_POINTER. When both are given they must agree, and a dk given alone must
   pass the FIPS 203 hash check and the modulus check of the encapsulation key inside it (else
   VESK_KEM_ERROR_DECODING).
   out_len: capacity in, size written/needed out (VESK_KEM_ERROR_BUFFER_TOO_SMALL reports the
   size needed; for PEM text including the terminating zero byte). */
VESK_API int32_t VESK_KEM_export_private_key_der_ex(int32_t level, int32_t format, const uint8_t *seed,
                                                    const uint8_t *dk, uint8_t *out, uint64_t *out_len);
VESK_API int32_t VESK_KEM_export_private_key_pem_ex(int32_t level, int32_t format, const uint8_t *seed,
                                                    const uint8_t *dk, char *out, uint64_t *out_len);
/* Reports the level, the decapsulation key (dk_len: capacity in, length out), the seed when the file
   holds one (seed may be null when the caller does not want it; when the file holds no seed and seed is
   not null, it is zeroed) and the format found (1, 4 or 5). The file is read as the seed-only
   imports read it, and every part it holds must belong to one key pair: a seed rebuilds the
   key pair, which must give the stored dk and any stored public key; a dk without a seed must
   pass the FIPS 203 hash check and the modulus check of the encapsulation key inside it, and a
   stored public key must be the one inside dk. On a
   mismatch the result is VESK_KEM_ERROR_DECODING with dk and seed wiped and dk_len 0
   (comparisons in constant time). VESK_KEM_ERROR_BUFFER_TOO_SMALL reports the dk length needed. */
VESK_API int32_t VESK_KEM_import_private_key_der_ex(const uint8_t *der, uint64_t der_len, int32_t *level,
                                                    uint8_t *dk, uint64_t *dk_len, uint8_t *seed,
                                                    int32_t *format);
VESK_API int32_t VESK_KEM_import_private_key_pem_ex(const char *pem, int32_t *level, uint8_t *dk,
                                                    uint64_t *dk_len, uint8_t *seed, int32_t *format);
/* ---- End of key encoding ----------------------------------------------------------------- */

VESK_END_DECLS

#endif /* VESK_KEM_H */
