// Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The front door's table of engine instances: the five KEM operations of each set in each build.
#pragma once

#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"

namespace vesk::mlkem_front {

// The table operations of one set in one build.
struct EngineInstance {
  int (*keypair_derand)(uint8_t *pk, uint8_t *sk, const uint8_t *coins);
  int (*keypair)(uint8_t *pk, uint8_t *sk);
  int (*enc_derand)(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins);
  int (*enc)(uint8_t *ct, uint8_t *ss, const uint8_t *pk);
  int (*dec)(uint8_t *ss, const uint8_t *ct, const uint8_t *sk);
};

// kTable[build][set], builds and sets in the order of the list.
inline constexpr EngineInstance kTable[2][3] = {
    // portable build
    {{mlkem_ref512_keypair_derand, mlkem_ref512_keypair, mlkem_ref512_enc_derand, mlkem_ref512_enc,
      mlkem_ref512_dec},
     {mlkem_ref768_keypair_derand, mlkem_ref768_keypair, mlkem_ref768_enc_derand, mlkem_ref768_enc,
      mlkem_ref768_dec},
     {mlkem_ref1024_keypair_derand, mlkem_ref1024_keypair, mlkem_ref1024_enc_derand, mlkem_ref1024_enc,
      mlkem_ref1024_dec}},
    // AVX2 build
    {{mlkem_avx2512_keypair_derand, mlkem_avx2512_keypair, mlkem_avx2512_enc_derand, mlkem_avx2512_enc,
      mlkem_avx2512_dec},
     {mlkem_avx2768_keypair_derand, mlkem_avx2768_keypair, mlkem_avx2768_enc_derand, mlkem_avx2768_enc,
      mlkem_avx2768_dec},
     {mlkem_avx21024_keypair_derand, mlkem_avx21024_keypair, mlkem_avx21024_enc_derand, mlkem_avx21024_enc,
      mlkem_avx21024_dec}}};

}  // namespace vesk::mlkem_front
