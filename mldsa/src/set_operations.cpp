/*
 * Validates the arguments of ML-DSA key generation, signing and verification, runs the engine code
 * for one parameter set and turns its raw result into a public status code. Control reaches the
 * engine by two routes: plain key generation, signing and verification ask current_build_ops for a
 * table of functions, while the other operations hand three per-set slots to pick. Operations that
 * produce a key or a signature pass their result through map_sign_result; those that judge a
 * signature, opening a signed message included, use map_verify_result. No state is kept here,
 * since the function pointers live in the slots.
 */
#include "mldsa/src/set_operations.h"

#include "mldsa/src/args.h"
#include "mldsa/src/dispatch.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa_front {

namespace {

// The set's slot, filled first if no VESK_MLDSA_init has run.
template <class Fn>
Fn pick(int set, Fn const &s44, Fn const &s65, Fn const &s87) noexcept {
  // Anything other than kSet44 or kSet65 falls through to s87, so a negative set would run
  // ML-DSA-87; callers must reject it before they get here. The parameters are references so that
  // slot receives the variable itself, not a copy of its value taken before it was filled.
  return slot(set == kSet44 ? s44 : set == kSet65 ? s65 : s87);
}

}  // namespace

int32_t keypair_for(int set, uint8_t *pk, uint8_t *sk) noexcept {
  if (any_null(pk, sk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  return map_sign_result(current_build_ops(set).keypair(pk, sk));
}

int32_t sign_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                 const uint8_t *sk) noexcept {
  // m is tested without regard to mlen, so signing an empty message still needs a non-null
  // pointer.
  if (any_null(sig, m, sk) || siglen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // The null pointer and zero length stand for an empty context. The context is bound into the
  // signature, so verify_for has to pass the same empty one.
  return map_sign_result(current_build_ops(set).sign(sig, siglen, m, mlen, nullptr, 0, sk));
}

int32_t verify_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                   const uint8_t *pk) noexcept {
  if (any_null(sig, m, pk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // siglen goes to the engine as given; a wrong length is not caught by the checks above.
  return map_verify_result(current_build_ops(set).verify(sig, siglen, m, mlen, nullptr, 0, pk));
}

int32_t keypair_internal_for(int set, uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) noexcept {
  if (any_null(pk, sk, seed)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // The key pair is derived from the caller's 32-byte seed alone, so the same seed and set
  // reproduce the same keys.
  return map_sign_result(pick(set, mldsa44_keypair_internal_impl, mldsa65_keypair_internal_impl,
                              mldsa87_keypair_internal_impl)(pk, sk, seed));
}

int32_t sign_internal_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                          const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk,
                          int externalmu) noexcept {
  if (any_null(sig, m, rnd, sk) || siglen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // The prefix is optional, unlike m: null with prelen 0 passes, while null with prelen 5 is
  // refused here.
  if (null_with_length(pre, prelen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // With externalmu set, m carries the precomputed 64-byte mu instead of a message, so mlen has to
  // be checked before the engine reads it.
  if (set < 0 || short_external_mu(mlen, externalmu)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  return map_sign_result(
      pick(set, mldsa44_sign_internal_impl, mldsa65_sign_internal_impl, mldsa87_sign_internal_impl)(
          sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu));
}

int32_t sign_extmu_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                       const uint8_t *sk) noexcept {
  if (any_null(sig, mu, sk) || siglen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // No context is passed because mu already covers the public key hash, the context and the
  // message; the caller must have mixed them in.
  return map_sign_result(pick(set, mldsa44_sign_extmu_impl, mldsa65_sign_extmu_impl, mldsa87_sign_extmu_impl)(
      sig, siglen, mu, sk));
}

int32_t sign_concat_for(int set, uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                        const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) noexcept {
  if (any_null(sm, m, sk) || smlen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // The output is the signature followed by the message, so sm needs room for both: with ML-DSA-44
  // and a 100-byte message, 2420 + 100 = 2520 bytes.
  return map_sign_result(pick(set, mldsa44_sign_concat_impl, mldsa65_sign_concat_impl,
                              mldsa87_sign_concat_impl)(sm, smlen, m, mlen, ctx, ctxlen, sk));
}

int32_t verify_internal_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                            const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) noexcept {
  if (any_null(sig, m, pk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(pre, prelen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0 || short_external_mu(mlen, externalmu)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // Verification draws no randomness, hence no rnd; pre and externalmu must match those used for
  // signing.
  return map_verify_result(
      pick(set, mldsa44_verify_internal_impl, mldsa65_verify_internal_impl, mldsa87_verify_internal_impl)(
          sig, siglen, m, mlen, pre, prelen, pk, externalmu));
}

int32_t verify_extmu_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                         const uint8_t *pk) noexcept {
  if (any_null(sig, mu, pk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  return map_verify_result(pick(set, mldsa44_verify_extmu_impl, mldsa65_verify_extmu_impl,
                                mldsa87_verify_extmu_impl)(sig, siglen, mu, pk));
}

int32_t open_for(int set, uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                 uint64_t ctxlen, const uint8_t *pk) noexcept {
  if (any_null(m, sm, pk) || mlen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // A signature that does not match is a verdict rather than an engine failure, so opening shares
  // the mapping of the verify functions.
  return map_verify_result(pick(set, mldsa44_open_impl, mldsa65_open_impl, mldsa87_open_impl)(
      m, mlen, sm, smlen, ctx, ctxlen, pk));
}

int32_t sign_pre_hash_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                          const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk,
                          int hashalg) noexcept {
  if (any_null(sig, ph, rnd, sk) || siglen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // ph is a digest the caller has already computed; hashalg and phlen are passed on without a
  // check here.
  return map_sign_result(
      pick(set, mldsa44_sign_pre_hash_impl, mldsa65_sign_pre_hash_impl, mldsa87_sign_pre_hash_impl)(
          sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg));
}

int32_t verify_pre_hash_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                            const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk, int hashalg) noexcept {
  if (any_null(sig, ph, pk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (set < 0) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // Both ctx and hashalg are part of what was signed, so a digest that is correct but labelled
  // with another algorithm does not verify.
  return map_verify_result(
      pick(set, mldsa44_verify_pre_hash_impl, mldsa65_verify_pre_hash_impl, mldsa87_verify_pre_hash_impl)(
          sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg));
}

}  // namespace vesk::mldsa_front
