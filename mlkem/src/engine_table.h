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
    {{vesk::mlkem::keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Portable>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem512, vesk::mlkem::Portable>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem512, vesk::mlkem::Portable>,
      vesk::mlkem::enc<vesk::mlkem::MlKem512, vesk::mlkem::Portable>,
      vesk::mlkem::dec<vesk::mlkem::MlKem512, vesk::mlkem::Portable>},
     {vesk::mlkem::keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Portable>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem768, vesk::mlkem::Portable>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem768, vesk::mlkem::Portable>,
      vesk::mlkem::enc<vesk::mlkem::MlKem768, vesk::mlkem::Portable>,
      vesk::mlkem::dec<vesk::mlkem::MlKem768, vesk::mlkem::Portable>},
     {vesk::mlkem::keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>,
      vesk::mlkem::enc<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>,
      vesk::mlkem::dec<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>}},
    // AVX2 build
    {{vesk::mlkem::keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>,
      vesk::mlkem::enc<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>,
      vesk::mlkem::dec<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>},
     {vesk::mlkem::keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>,
      vesk::mlkem::enc<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>,
      vesk::mlkem::dec<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>},
     {vesk::mlkem::keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>,
      vesk::mlkem::keypair<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>,
      vesk::mlkem::enc_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>,
      vesk::mlkem::enc<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>,
      vesk::mlkem::dec<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>}}};

}  // namespace vesk::mlkem_front
