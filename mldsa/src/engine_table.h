// Generated from mldsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The front door's table of engine instances: the twelve slot operations of each set in each build.
#pragma once

#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa_front {

// The table operations of one set in one build.
struct EngineOps {
  // kTable fills these fields by position, so their order must match the initialiser lists there.
  // The compiler catches a swap only where the types differ: sign, sign_concat and open have the
  // same function type, so exchanging two of those would build and call the wrong engine
  // operation.
  int (*keypair)(uint8_t *pk, uint8_t *sk);
  // Detached signature: the table puts the engine's _signature function here, while the engine
  // function named _sign goes into sign_concat.
  int (*sign)(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
              uint64_t ctxlen, const uint8_t *sk);
  // The signature comes before the message here, the reverse of the verify pointers in a handle;
  // adapter_verify does the reordering.
  int (*verify)(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                uint64_t ctxlen, const uint8_t *pk);
  // The caller supplies the 32 bytes of rnd, whereas sign takes no such argument. ph is the
  // message digest, and hashalg tells the engine which hash it came from.
  int (*sign_pre_hash)(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx,
                       uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk, int hashalg);
  int (*verify_pre_hash)(const uint8_t *sig, uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk, int hashalg);
  // Takes the 32-byte seed from the caller, where keypair has no seed parameter.
  int (*keypair_internal)(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]);
  // With externalmu non-zero, m must hold at least 64 bytes, because mu is read from there
  // whatever mlen says; short_external_mu tests for this.
  int (*sign_internal)(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                       uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk, int externalmu);
  // The caller has already reduced message and context to the 64-byte mu, so neither of them
  // appears here.
  int (*sign_extmu)(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk);
  // Writes signature and message as one buffer, so sm must have room for the signature size plus
  // mlen bytes.
  int (*sign_concat)(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx,
                     uint64_t ctxlen, const uint8_t *sk);
  // Takes the raw prefix pre in place of a context, and must be given the same pre and externalmu
  // as the matching sign_internal call.
  int (*verify_internal)(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                         const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu);
  int (*verify_extmu)(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk);
  // Counterpart of sign_concat: takes the combined buffer and gives back the message through m and
  // its length through mlen.
  int (*open)(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
              uint64_t ctxlen, const uint8_t *pk);
};

// kTable[build][set], builds and sets in the order of the list.
inline constexpr EngineOps kTable[2][3] = {
    // portable
    {{mldsa_ref44_keypair, mldsa_ref44_signature, mldsa_ref44_verify, mldsa_ref44_signature_pre_hash_internal,
      mldsa_ref44_verify_pre_hash_internal, mldsa_ref44_keypair_internal, mldsa_ref44_signature_internal,
      mldsa_ref44_signature_extmu, mldsa_ref44_sign, mldsa_ref44_verify_internal, mldsa_ref44_verify_extmu,
      mldsa_ref44_open},
     {mldsa_ref65_keypair, mldsa_ref65_signature, mldsa_ref65_verify, mldsa_ref65_signature_pre_hash_internal,
      mldsa_ref65_verify_pre_hash_internal, mldsa_ref65_keypair_internal, mldsa_ref65_signature_internal,
      mldsa_ref65_signature_extmu, mldsa_ref65_sign, mldsa_ref65_verify_internal, mldsa_ref65_verify_extmu,
      mldsa_ref65_open},
     {mldsa_ref87_keypair, mldsa_ref87_signature, mldsa_ref87_verify, mldsa_ref87_signature_pre_hash_internal,
      mldsa_ref87_verify_pre_hash_internal, mldsa_ref87_keypair_internal, mldsa_ref87_signature_internal,
      mldsa_ref87_signature_extmu, mldsa_ref87_sign, mldsa_ref87_verify_internal, mldsa_ref87_verify_extmu,
      mldsa_ref87_open}},
    // AVX2
    {{mldsa_avx244_keypair, mldsa_avx244_signature, mldsa_avx244_verify,
      mldsa_avx244_signature_pre_hash_internal, mldsa_avx244_verify_pre_hash_internal,
      mldsa_avx244_keypair_internal, mldsa_avx244_signature_internal, mldsa_avx244_signature_extmu,
      mldsa_avx244_sign, mldsa_avx244_verify_internal, mldsa_avx244_verify_extmu, mldsa_avx244_open},
     {mldsa_avx265_keypair, mldsa_avx265_signature, mldsa_avx265_verify,
      mldsa_avx265_signature_pre_hash_internal, mldsa_avx265_verify_pre_hash_internal,
      mldsa_avx265_keypair_internal, mldsa_avx265_signature_internal, mldsa_avx265_signature_extmu,
      mldsa_avx265_sign, mldsa_avx265_verify_internal, mldsa_avx265_verify_extmu, mldsa_avx265_open},
     {mldsa_avx287_keypair, mldsa_avx287_signature, mldsa_avx287_verify,
      mldsa_avx287_signature_pre_hash_internal, mldsa_avx287_verify_pre_hash_internal,
      mldsa_avx287_keypair_internal, mldsa_avx287_signature_internal, mldsa_avx287_signature_extmu,
      mldsa_avx287_sign, mldsa_avx287_verify_internal, mldsa_avx287_verify_extmu, mldsa_avx287_open}}};

}  // namespace vesk::mldsa_front
