/* Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the portable ML-KEM engine instances (FIPS 203), the deterministic interface
   that validation suites and careful users need. Buffers have the fixed sizes of their set
   (pk 800/1184/1568, sk 1632/2400/3168, ct 768/1088/1568, ss and m 32, keypair coins d || z 64,
   K-PKE key 768/1152/1536). Nothing checks pointers or lengths. Results: 0, or -1 when a key
   check or the random source fails (outputs are then not written). */
#ifndef VESK_ENGINE_MLKEM_H
#define VESK_ENGINE_MLKEM_H

#include <stdint.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

/* ---- ML-KEM-512, portable build */
VESK_API int mlkem_ref512_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref512_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref512_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_ref512_check_pk(const uint8_t *pk);
VESK_API int mlkem_ref512_check_sk(const uint8_t *sk);
VESK_API int mlkem_ref512_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref512_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_ref512_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref512_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int mlkem_ref512_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

/* ---- ML-KEM-768, portable build */
VESK_API int mlkem_ref768_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref768_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref768_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_ref768_check_pk(const uint8_t *pk);
VESK_API int mlkem_ref768_check_sk(const uint8_t *sk);
VESK_API int mlkem_ref768_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref768_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_ref768_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref768_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int mlkem_ref768_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

/* ---- ML-KEM-1024, portable build */
VESK_API int mlkem_ref1024_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref1024_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref1024_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk);
VESK_API int mlkem_ref1024_check_pk(const uint8_t *pk);
VESK_API int mlkem_ref1024_check_sk(const uint8_t *sk);
VESK_API int mlkem_ref1024_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
VESK_API int mlkem_ref1024_keypair(uint8_t *pk, uint8_t *sk);
VESK_API int mlkem_ref1024_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
VESK_API int mlkem_ref1024_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
VESK_API int mlkem_ref1024_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);

VESK_END_DECLS

#endif /* VESK_ENGINE_MLKEM_H */
