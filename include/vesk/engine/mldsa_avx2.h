/* libvesk-pqc: the native routines and constant tables of the ML-DSA AVX2 back-end (the AVX2
   engine instances of ML-DSA-44, -65 and -87 are declared in vesk/engine/mldsa_avx2_instances.h).

   Polynomials are 256 signed 32-bit coefficients. In the NTT domain the AVX2 build keeps each
   64-coefficient block as an 8x8 matrix transposed with respect to the portable order: the
   value the portable NTT puts at 64b + 8r + c sits at 64b + 8c + r. The routines run only on
   processors with AVX2 (the front door checks); they accept unaligned buffers. */
#ifndef VESK_ENGINE_MLDSA_AVX2_H
#define VESK_ENGINE_MLDSA_AVX2_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2_instances.h"
#include "vesk/export.h"

VESK_BEGIN_DECLS

/* q, q^-1 mod 2^32, f * q^-1, f (eight lanes each), then 296 twiddles times q^-1 and the same
   296 twiddles, in the order the vector transforms read them. */
VESK_API extern const int32_t mldsa_avx2_qdata[624];
/* Entry m: the positions of the bits set in m, ascending, padded with zeros. */
VESK_API extern const uint8_t mldsa_avx2_mld_rej_uniform_table[256][8];

/* Forward NTT in place; output in the AVX2 order. */
VESK_API void mldsa_avx2_ntt_avx2(int32_t a[256], const int32_t *qdata);
/* Inverse NTT in place, result times 2^32; input in the AVX2 order, output in natural order
   with coefficients in (-q, q). */
VESK_API void mldsa_avx2_invntt_avx2(int32_t a[256], const int32_t *qdata);
/* Transposes each 8x8 block in place (portable NTT order to AVX2 order and back). */
VESK_API void mldsa_avx2_nttunpack_avx2(int32_t a[256]);
/* c_i := a_i * b_i * 2^-32 mod q. */
VESK_API void mldsa_avx2_pointwise_avx2(int32_t c[256], const int32_t a[256], const int32_t b[256],
                                        const int32_t *qdata);
/* w_i := (sum over j of u_j,i * v_j,i) * 2^-32 mod q, for l = 4, 5 or 7 consecutive polynomials
   u_0.. and v_0..; the products are summed in 64 bits and reduced once. */
VESK_API void mldsa_avx2_pointwise_acc_l4_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                               const int32_t *qdata);
VESK_API void mldsa_avx2_pointwise_acc_l5_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                               const int32_t *qdata);
VESK_API void mldsa_avx2_pointwise_acc_l7_avx2(int32_t w[256], const int32_t *u, const int32_t *v,
                                               const int32_t *qdata);
/* Adds q to every negative coefficient. */
VESK_API void mldsa_avx2_poly_caddq_avx2(int32_t a[256]);
/* 1 if some |a_i| >= bound, else 0. */
VESK_API int mldsa_avx2_mld_poly_chknorm_avx2(const int32_t a[256], int32_t bound);
/* FIPS 204 Decompose of inputs in [0, q): a1 out, a overwritten by a0. */
VESK_API void mldsa_avx2_mld_poly_decompose_88_avx2(int32_t a1[256], int32_t a[256]);
VESK_API void mldsa_avx2_mld_poly_decompose_32_avx2(int32_t a1[256], int32_t a[256]);
/* FIPS 204 UseHint of inputs a in [0, q) and hints h in {0, 1}. */
VESK_API void mldsa_avx2_mld_poly_use_hint_88_avx2(int32_t b[256], const int32_t a[256],
                                                   const int32_t h[256]);
VESK_API void mldsa_avx2_mld_poly_use_hint_32_avx2(int32_t b[256], const int32_t a[256],
                                                   const int32_t h[256]);
/* Decodes z from 576 (gamma1 = 2^17) or 640 (2^19) bytes; reads no byte beyond them. */
VESK_API void mldsa_avx2_mld_polyz_unpack_17_avx2(int32_t z[256], const uint8_t *bytes);
VESK_API void mldsa_avx2_mld_polyz_unpack_19_avx2(int32_t z[256], const uint8_t *bytes);
/* Rejection samplers over one initial buffer (840 bytes mod q; 136 bytes eta = 2; 272 bytes
   eta = 4). Each returns the number of coefficients written (at most 256), in the order of the
   scalar rule; -1 would mean that the routine did not run. */
VESK_API int mldsa_avx2_mld_rej_uniform_avx2(int32_t a[256], const uint8_t buf[840]);
VESK_API int mldsa_avx2_mld_rej_uniform_eta2_avx2(int32_t a[256], const uint8_t buf[136]);
VESK_API int mldsa_avx2_mld_rej_uniform_eta4_avx2(int32_t a[256], const uint8_t buf[272]);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLDSA_AVX2_H */
