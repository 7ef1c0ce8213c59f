// Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The prepared-key front door's table of engine instances: the four prepared operations of each set in each
// build.
#pragma once

#include "mlkem/engine/prepared_instances.h"

namespace vesk::mlkem_prepared {

// The table operations of one set in one build.
struct PreparedInstance {
  int (*prepare_encaps_key)(void *key, const uint8_t *pk);
  int (*prepare_decaps_key)(void *key, const uint8_t *sk);
  int (*prepared_enc_derand)(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins);
  int (*prepared_dec)(uint8_t *ss, const uint8_t *ct, const void *key);
};

// kTable[build][set], builds and sets in the order of the list.
inline constexpr PreparedInstance kTable[2][3] = {
    // portable build
    {{mlkem_ref512_prepare_encaps_key, mlkem_ref512_prepare_decaps_key, mlkem_ref512_prepared_enc_derand,
      mlkem_ref512_prepared_dec},
     {mlkem_ref768_prepare_encaps_key, mlkem_ref768_prepare_decaps_key, mlkem_ref768_prepared_enc_derand,
      mlkem_ref768_prepared_dec},
     {mlkem_ref1024_prepare_encaps_key, mlkem_ref1024_prepare_decaps_key, mlkem_ref1024_prepared_enc_derand,
      mlkem_ref1024_prepared_dec}},
    // AVX2 build
    {{mlkem_avx2512_prepare_encaps_key, mlkem_avx2512_prepare_decaps_key, mlkem_avx2512_prepared_enc_derand,
      mlkem_avx2512_prepared_dec},
     {mlkem_avx2768_prepare_encaps_key, mlkem_avx2768_prepare_decaps_key, mlkem_avx2768_prepared_enc_derand,
      mlkem_avx2768_prepared_dec},
     {mlkem_avx21024_prepare_encaps_key, mlkem_avx21024_prepare_decaps_key,
      mlkem_avx21024_prepared_enc_derand, mlkem_avx21024_prepared_dec}}};

}  // namespace vesk::mlkem_prepared
