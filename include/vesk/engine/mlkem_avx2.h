/* libvesk-pqc: the AVX2 build of the ML-KEM engine. The native vector routines operate on
   polynomials of 256 signed 16-bit coefficients (32-byte aligned; multiplication caches of 128
   values, also aligned). In the NTT domain these routines keep the slots of each half of 128 in
   the transposed order: position 16*j + k of a half holds standard slot 8*k + j. The 12-bit
   codecs convert between that order and the standard FIPS 203 byte string. They require a
   processor with AVX2; call them only when mlk_cpu_has_extension(1) answers 1. */
#ifndef VESK_ENGINE_MLKEM_AVX2_H
#define VESK_ENGINE_MLKEM_AVX2_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/engine/mlkem_avx2_instances.h"
#include "vesk/export.h"

VESK_BEGIN_DECLS

/* Twiddle factors and shuffle patterns of the vector transforms (624 words). */
VESK_API extern const int16_t mlkem_avx2_qdata[624];
/* Byte-shuffle controls of rejection sampling, one 16-byte entry per 8-bit acceptance mask. */
VESK_API extern const uint8_t mlkem_avx2_rej_uniform_table[256][16];

VESK_API void mlkem_avx2_ntt_avx2(int16_t *p, const int16_t *qdata);
VESK_API void mlkem_avx2_invntt_avx2(int16_t *p, const int16_t *qdata);
VESK_API void mlkem_avx2_nttunpack_avx2(int16_t *p);
VESK_API void mlkem_avx2_nttfrombytes_avx2(int16_t *p, const uint8_t *bytes);
VESK_API void mlkem_avx2_ntttobytes_avx2(uint8_t *bytes, const int16_t *p);
VESK_API void mlkem_avx2_reduce_avx2(int16_t *p);
VESK_API void mlkem_avx2_tomont_avx2(int16_t *p);
VESK_API void mlkem_avx2_poly_mulcache_compute_avx2(int16_t *cache, const int16_t *p, const int16_t *qdata);
VESK_API void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k2(int16_t *r, const int16_t *a,
                                                                      const int16_t *b,
                                                                      const int16_t *b_cache);
VESK_API void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k3(int16_t *r, const int16_t *a,
                                                                      const int16_t *b,
                                                                      const int16_t *b_cache);
VESK_API void mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k4(int16_t *r, const int16_t *a,
                                                                      const int16_t *b,
                                                                      const int16_t *b_cache);
/* Parses buf (buflen a multiple of 12) as SampleNTT does into r (room for 256 coefficients);
   returns the number of coefficients accepted, at most 256. r from that count on may hold
   rejected candidates. */
VESK_API unsigned int mlkem_avx2_rej_uniform_asm(int16_t *r, const uint8_t *buf, unsigned int buflen,
                                                 const uint8_t *table);
/* Continues a SampleNTT parse at index count; returns the new count (at most 256). */
VESK_API unsigned int mlk_rej_uniform(int16_t *r, unsigned int count, const uint8_t *buf,
                                      unsigned int buflen);

/* ByteEncode_d(Compress_d(a)) of natural-order polynomials with coefficients in [0, q), and the
   inverse Decompress_d(ByteDecode_d(bytes)): 128, 160, 320 and 352 bytes. */
VESK_API void mlkem_avx2_poly_compress_d4_avx2(uint8_t *r, const int16_t *a);
VESK_API void mlkem_avx2_poly_compress_d5_avx2(uint8_t *r, const int16_t *a);
VESK_API void mlkem_avx2_poly_compress10_avx2(uint8_t *r, const int16_t *a);
VESK_API void mlkem_avx2_poly_compress11_avx2(uint8_t *r, const int16_t *a);
VESK_API void mlkem_avx2_poly_decompress_d4_avx2(int16_t *r, const uint8_t *a);
VESK_API void mlkem_avx2_poly_decompress_d5_avx2(int16_t *r, const uint8_t *a);
VESK_API void mlkem_avx2_poly_decompress10_avx2(int16_t *r, const uint8_t *a);
VESK_API void mlkem_avx2_poly_decompress11_avx2(int16_t *r, const uint8_t *a);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLKEM_AVX2_H */
