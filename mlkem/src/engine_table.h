// Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The front door's table of engine instances: the five KEM operations of each set in each build, the template
// instances the exported wrappers call.
#pragma once

#include "mlkem/engine/avx2/backend_avx2.h"
#include "mlkem/engine/backend_portable.h"
#include "mlkem/engine/kem.h"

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
    {{mlkem::keypair_derand<mlkem::MlKem512, mlkem::Portable>,
      mlkem::keypair<mlkem::MlKem512, mlkem::Portable>, mlkem::enc_derand<mlkem::MlKem512, mlkem::Portable>,
      mlkem::enc<mlkem::MlKem512, mlkem::Portable>, mlkem::dec<mlkem::MlKem512, mlkem::Portable>},
     {mlkem::keypair_derand<mlkem::MlKem768, mlkem::Portable>,
      mlkem::keypair<mlkem::MlKem768, mlkem::Portable>, mlkem::enc_derand<mlkem::MlKem768, mlkem::Portable>,
      mlkem::enc<mlkem::MlKem768, mlkem::Portable>, mlkem::dec<mlkem::MlKem768, mlkem::Portable>},
     {mlkem::keypair_derand<mlkem::MlKem1024, mlkem::Portable>,
      mlkem::keypair<mlkem::MlKem1024, mlkem::Portable>, mlkem::enc_derand<mlkem::MlKem1024, mlkem::Portable>,
      mlkem::enc<mlkem::MlKem1024, mlkem::Portable>, mlkem::dec<mlkem::MlKem1024, mlkem::Portable>}},
    // AVX2 build
    {{mlkem::keypair_derand<mlkem::MlKem512, mlkem::Avx2>, mlkem::keypair<mlkem::MlKem512, mlkem::Avx2>,
      mlkem::enc_derand<mlkem::MlKem512, mlkem::Avx2>, mlkem::enc<mlkem::MlKem512, mlkem::Avx2>,
      mlkem::dec<mlkem::MlKem512, mlkem::Avx2>},
     {mlkem::keypair_derand<mlkem::MlKem768, mlkem::Avx2>, mlkem::keypair<mlkem::MlKem768, mlkem::Avx2>,
      mlkem::enc_derand<mlkem::MlKem768, mlkem::Avx2>, mlkem::enc<mlkem::MlKem768, mlkem::Avx2>,
      mlkem::dec<mlkem::MlKem768, mlkem::Avx2>},
     {mlkem::keypair_derand<mlkem::MlKem1024, mlkem::Avx2>, mlkem::keypair<mlkem::MlKem1024, mlkem::Avx2>,
      mlkem::enc_derand<mlkem::MlKem1024, mlkem::Avx2>, mlkem::enc<mlkem::MlKem1024, mlkem::Avx2>,
      mlkem::dec<mlkem::MlKem1024, mlkem::Avx2>}}};

}  // namespace vesk::mlkem_front
