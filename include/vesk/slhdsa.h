/* libvesk-pqc: ML-KEM (FIPS 203) key encapsulation, the VESK_SLHDSA_ family. */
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

VESK_END_DECLS

#endif /* VESK_SLHDSA_H */
