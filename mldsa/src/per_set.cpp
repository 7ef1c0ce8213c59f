// The per-set ML-DSA functions (no handle). keypair, sign and verify choose their engine build
// on every call; the others call their set's slots, initialising the family first if no
// VESK_MLDSA_init has filled them yet.
#include "mldsa/src/args.h"
#include "mldsa/src/dispatch.h"
#include "vesk/mldsa.h"

using namespace vesk::mldsa_front;

extern "C" {

// ---- ML-DSA-44 --------------------------------------------------------------------------------
int32_t VESK_MLDSA_ML_DSA_44_keypair(uint8_t *pk, uint8_t *sk) {
  if (any_null(pk, sk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet44).keypair(pk, sk));
}
int32_t VESK_MLDSA_ML_DSA_44_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  if (any_null(sig, m, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet44).sign(sig, siglen, m, mlen, nullptr, 0, sk));
}
int32_t VESK_MLDSA_ML_DSA_44_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(current_build_ops(kSet44).verify(sig, siglen, m, mlen, nullptr, 0, pk));
}
int32_t VESK_MLDSA_ML_DSA_44_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  if (any_null(pk, sk, seed)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa44_keypair_internal_impl)(pk, sk, seed));
}
int32_t VESK_MLDSA_ML_DSA_44_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  if (any_null(sig, m, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_sign_result(
      slot(mldsa44_sign_internal_impl)(sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_44_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  if (any_null(sig, mu, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa44_sign_extmu_impl)(sig, siglen, mu, sk));
}
int32_t VESK_MLDSA_ML_DSA_44_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  if (any_null(sm, m, sk) || smlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa44_sign_concat_impl)(sm, smlen, m, mlen, ctx, ctxlen, sk));
}
int32_t VESK_MLDSA_ML_DSA_44_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_verify_result(
      slot(mldsa44_verify_internal_impl)(sig, siglen, m, mlen, pre, prelen, pk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_44_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  if (any_null(sig, mu, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa44_verify_extmu_impl)(sig, siglen, mu, pk));
}
int32_t VESK_MLDSA_ML_DSA_44_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  if (any_null(m, sm, pk) || mlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa44_open_impl)(m, mlen, sm, smlen, ctx, ctxlen, pk));
}
int32_t VESK_MLDSA_ML_DSA_44_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  if (any_null(sig, ph, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(
      slot(mldsa44_sign_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg));
}
int32_t VESK_MLDSA_ML_DSA_44_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  if (any_null(sig, ph, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(
      slot(mldsa44_verify_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg));
}

// ---- ML-DSA-65 --------------------------------------------------------------------------------
int32_t VESK_MLDSA_ML_DSA_65_keypair(uint8_t *pk, uint8_t *sk) {
  if (any_null(pk, sk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet65).keypair(pk, sk));
}
int32_t VESK_MLDSA_ML_DSA_65_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  if (any_null(sig, m, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet65).sign(sig, siglen, m, mlen, nullptr, 0, sk));
}
int32_t VESK_MLDSA_ML_DSA_65_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(current_build_ops(kSet65).verify(sig, siglen, m, mlen, nullptr, 0, pk));
}
int32_t VESK_MLDSA_ML_DSA_65_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  if (any_null(pk, sk, seed)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa65_keypair_internal_impl)(pk, sk, seed));
}
int32_t VESK_MLDSA_ML_DSA_65_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  if (any_null(sig, m, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_sign_result(
      slot(mldsa65_sign_internal_impl)(sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_65_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  if (any_null(sig, mu, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa65_sign_extmu_impl)(sig, siglen, mu, sk));
}
int32_t VESK_MLDSA_ML_DSA_65_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  if (any_null(sm, m, sk) || smlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa65_sign_concat_impl)(sm, smlen, m, mlen, ctx, ctxlen, sk));
}
int32_t VESK_MLDSA_ML_DSA_65_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_verify_result(
      slot(mldsa65_verify_internal_impl)(sig, siglen, m, mlen, pre, prelen, pk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_65_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  if (any_null(sig, mu, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa65_verify_extmu_impl)(sig, siglen, mu, pk));
}
int32_t VESK_MLDSA_ML_DSA_65_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  if (any_null(m, sm, pk) || mlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa65_open_impl)(m, mlen, sm, smlen, ctx, ctxlen, pk));
}
int32_t VESK_MLDSA_ML_DSA_65_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  if (any_null(sig, ph, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(
      slot(mldsa65_sign_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg));
}
int32_t VESK_MLDSA_ML_DSA_65_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  if (any_null(sig, ph, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(
      slot(mldsa65_verify_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg));
}

// ---- ML-DSA-87 --------------------------------------------------------------------------------
int32_t VESK_MLDSA_ML_DSA_87_keypair(uint8_t *pk, uint8_t *sk) {
  if (any_null(pk, sk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet87).keypair(pk, sk));
}
int32_t VESK_MLDSA_ML_DSA_87_sign(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *sk) {
  if (any_null(sig, m, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(current_build_ops(kSet87).sign(sig, siglen, m, mlen, nullptr, 0, sk));
}
int32_t VESK_MLDSA_ML_DSA_87_verify(const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                    const uint8_t *pk) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(current_build_ops(kSet87).verify(sig, siglen, m, mlen, nullptr, 0, pk));
}
int32_t VESK_MLDSA_ML_DSA_87_keypair_internal(uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) {
  if (any_null(pk, sk, seed)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa87_keypair_internal_impl)(pk, sk, seed));
}
int32_t VESK_MLDSA_ML_DSA_87_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                           const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                           const uint8_t *sk, int externalmu) {
  if (any_null(sig, m, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_sign_result(
      slot(mldsa87_sign_internal_impl)(sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_87_sign_extmu(uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                                        const uint8_t *sk) {
  if (any_null(sig, mu, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa87_sign_extmu_impl)(sig, siglen, mu, sk));
}
int32_t VESK_MLDSA_ML_DSA_87_sign_concat(uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                                         const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  if (any_null(sm, m, sk) || smlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(slot(mldsa87_sign_concat_impl)(sm, smlen, m, mlen, ctx, ctxlen, sk));
}
int32_t VESK_MLDSA_ML_DSA_87_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                                             uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                             const uint8_t *pk, int externalmu) {
  if (any_null(sig, m, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(pre, prelen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (short_external_mu(mlen, externalmu)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  return map_verify_result(
      slot(mldsa87_verify_internal_impl)(sig, siglen, m, mlen, pre, prelen, pk, externalmu));
}
int32_t VESK_MLDSA_ML_DSA_87_verify_extmu(const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                                          const uint8_t *pk) {
  if (any_null(sig, mu, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa87_verify_extmu_impl)(sig, siglen, mu, pk));
}
int32_t VESK_MLDSA_ML_DSA_87_open(uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  if (any_null(m, sm, pk) || mlen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(slot(mldsa87_open_impl)(m, mlen, sm, smlen, ctx, ctxlen, pk));
}
int32_t VESK_MLDSA_ML_DSA_87_sign_pre_hash(uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                                           const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32],
                                           const uint8_t *sk, int hashalg) {
  if (any_null(sig, ph, rnd, sk) || siglen == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_sign_result(
      slot(mldsa87_sign_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg));
}
int32_t VESK_MLDSA_ML_DSA_87_verify_pre_hash(const uint8_t *sig, uint64_t siglen, const uint8_t *ph,
                                             uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen,
                                             const uint8_t *pk, int hashalg) {
  if (any_null(sig, ph, pk)) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (null_with_length(ctx, ctxlen)) return VESK_MLDSA_ERROR_NULL_POINTER;
  return map_verify_result(
      slot(mldsa87_verify_pre_hash_impl)(sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg));
}

}  // extern "C"
