// Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The prepared-key front door's table of engine instances: the four prepared operations of each set in each
// build.
#pragma once

#include "mldsa/engine/prepared_instances.h"

namespace vesk::mldsa_prepared {

// The table operations of one set in one build.
struct PreparedOps {
  int (*prepare_public_key)(void *key, const uint8_t *pk);
  int (*prepare_private_key)(void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk);
  int (*prepared_sign)(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                       uint64_t prelen, const uint8_t rnd[32], const void *key, int externalmu);
  int (*prepared_verify)(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                         const uint8_t *pre, uint64_t prelen, const void *key, int externalmu);
};

// kTable[build][set], builds and sets in the order of the list.
inline constexpr PreparedOps kTable[2][3] = {
    // portable
    {{mldsa_ref44_prepare_public_key, mldsa_ref44_prepare_private_key,
      mldsa_ref44_prepared_signature_internal, mldsa_ref44_prepared_verify_internal},
     {mldsa_ref65_prepare_public_key, mldsa_ref65_prepare_private_key,
      mldsa_ref65_prepared_signature_internal, mldsa_ref65_prepared_verify_internal},
     {mldsa_ref87_prepare_public_key, mldsa_ref87_prepare_private_key,
      mldsa_ref87_prepared_signature_internal, mldsa_ref87_prepared_verify_internal}},
    // AVX2
    {{mldsa_avx244_prepare_public_key, mldsa_avx244_prepare_private_key,
      mldsa_avx244_prepared_signature_internal, mldsa_avx244_prepared_verify_internal},
     {mldsa_avx265_prepare_public_key, mldsa_avx265_prepare_private_key,
      mldsa_avx265_prepared_signature_internal, mldsa_avx265_prepared_verify_internal},
     {mldsa_avx287_prepare_public_key, mldsa_avx287_prepare_private_key,
      mldsa_avx287_prepared_signature_internal, mldsa_avx287_prepared_verify_internal}}};

}  // namespace vesk::mldsa_prepared
