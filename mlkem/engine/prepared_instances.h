/* Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the prepared-key ML-KEM instances of both builds, internal to the library. key
   is storage of vesk::mlkem::PreparedEncapsKey<P> or vesk::mlkem::PreparedDecapsKey<P>, 32-byte aligned. The
   AVX2 instances run only where mlk_cpu_has_extension(1) answers 1. */
#ifndef VESK_MLKEM_PREPARED_INSTANCES_H
#define VESK_MLKEM_PREPARED_INSTANCES_H

#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

/* ---- ML-KEM-512, portable build */
int mlkem_ref512_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_ref512_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_ref512_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_ref512_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

/* ---- ML-KEM-768, portable build */
int mlkem_ref768_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_ref768_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_ref768_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_ref768_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

/* ---- ML-KEM-1024, portable build */
int mlkem_ref1024_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_ref1024_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_ref1024_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_ref1024_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

/* ---- ML-KEM-512, AVX2 build */
int mlkem_avx2512_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_avx2512_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_avx2512_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_avx2512_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

/* ---- ML-KEM-768, AVX2 build */
int mlkem_avx2768_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_avx2768_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_avx2768_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_avx2768_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

/* ---- ML-KEM-1024, AVX2 build */
int mlkem_avx21024_prepare_encaps_key(void *key, const uint8_t *pk);
int mlkem_avx21024_prepare_decaps_key(void *key, const uint8_t *sk);
int mlkem_avx21024_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
int mlkem_avx21024_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key);

VESK_END_DECLS

#endif /* VESK_MLKEM_PREPARED_INSTANCES_H */
