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
   keep their defaults (shown in brackets) and carry no meaning in this library. */
typedef struct VESK_MLDSA_CONFIG {
  int32_t reserved_head;     /* [3] */
  int32_t enable_44;         /* "enable_44" [1] */
  int32_t enable_65;         /* "enable_65" [1] */
  int32_t enable_87;         /* "enable_87" [1] */
  int32_t use_avx2;          /* "use_avx2" [1] */
  int32_t use_neon;          /* "use_neon" [1] */
  int32_t reserved_mid[5];   /* [1, 1, 1, 1, 0] */
  int32_t deterministic;     /* "deterministic" [0] */
  int32_t enable_context;    /* "enable_context" [1] */
  int32_t reserved_algo[2];  /* [0, 0] */
  char log_file[256];        /* zero-terminated, ["/var/log/mldsa/mldsa.log"]; not in the file */
  int32_t reserved_tail[2];  /* [4, 1] */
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

VESK_END_DECLS

#endif /* VESK_MLDSA_H */
