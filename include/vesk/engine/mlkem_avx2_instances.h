/* Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the AVX2 ML-KEM engine instances: the same functions, arguments and results
   as the portable instances of vesk/engine/mlkem.h, with bit-identical outputs. They require a
   processor with AVX2 */
#ifndef VESK_ENGINE_MLKEM_AVX2_INSTANCES_H
#define VESK_ENGINE_MLKEM_AVX2_INSTANCES_H

#include <stdint.h>

#include "vesk/export.h"

/* Declares, with C linkage, the same ten entry points for each of three ML-KEM parameter sets, so
   the function name alone selects both set and build. The indcpa functions are the inner
   public-key encryption scheme, and the KEM functions wrap it with hashing and re-encryption.
   Digits after avx2 name the set: avx2512 means AVX2 with ML-KEM-512, not AVX-512. */
VESK_BEGIN_DECLS

/* ---- ML-KEM-512, AVX2 build */
VESK_API int mlkem_avx2512_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
/* m and coins are 32 bytes each. Equal inputs give an equal ciphertext, which lets decapsulation
   re-encrypt and compare. */
VESK_API int mlkem_avx2512_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_avx2512_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_avx2512_check_pk(const uint8_t *pk);
VESK_API int mlkem_avx2512_check_sk(const uint8_t *sk);
/* coins is the 64-byte d || z, while the indcpa form takes only the 32-byte d. */
VESK_API int mlkem_avx2512_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_avx2512_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_avx2512_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_avx2512_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
/* A mismatched ciphertext is no error: ss then receives the implicit-rejection secret. */
VESK_API int mlkem_avx2512_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

/* ---- ML-KEM-768, AVX2 build */
VESK_API int mlkem_avx2768_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_avx2768_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_avx2768_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_avx2768_check_pk(const uint8_t *pk);
/* The 2400-byte sk is 1152 + 1184 + 32 + 32: inner key, public key, its hash and z. The hash check
   covers the middle two. */
VESK_API int mlkem_avx2768_check_sk(const uint8_t *sk);
VESK_API int mlkem_avx2768_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_avx2768_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_avx2768_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_avx2768_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int mlkem_avx2768_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

/* ---- ML-KEM-1024, AVX2 build */
VESK_API int mlkem_avx21024_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
/* ct is 32 * (11 * 4 + 5) = 1568 bytes, the same length as pk, so length cannot tell them apart. */
VESK_API int mlkem_avx21024_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk,
                                       const uint8_t *coins);
VESK_API int mlkem_avx21024_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_avx21024_check_pk(const uint8_t *pk);
VESK_API int mlkem_avx21024_check_sk(const uint8_t *sk);
VESK_API int mlkem_avx21024_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_avx21024_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_avx21024_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_avx21024_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int mlkem_avx21024_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLKEM_AVX2_INSTANCES_H */
