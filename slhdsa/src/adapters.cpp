// The per-set operation adapters behind every SLH-DSA handle and the 36 per-set functions. They
// check no pointers (their callers do), draw fresh randomness and map engine results to status
// codes: key generation failing → RNG error, signing returning 0 → crypto error, verification
// other than 1 → verification error.
#include "slhdsa/src/adapters.h"

#include "common/declassify.h"
#include "common/random.h"
#include "common/secure.h"
#include "slhdsa/engine/params.h"
#include "slhdsa/src/sets.h"
#include "vesk/slhdsa.h"

namespace vesk::slhdsa_sets {

int vesk_slhdsa_randombytes(std::uint8_t *buf, std::int32_t len) noexcept {
  return vesk::random_bytes(buf, static_cast<std::uint64_t>(len)) == 0 ? 0 : -1;
}

namespace {

std::int32_t keypair(const slh_param *prm, std::uint8_t *pk, std::uint8_t *sk) {
  return slh_keygen(sk, pk, vesk_slhdsa_randombytes, prm) == 0 ? VESK_SLHDSA_SUCCESS : VESK_SLHDSA_ERROR_RNG;
}

// Randomised signing: n fresh bytes of additional randomness, drawn before anything is written.
std::int32_t sign(const slh_param *prm, std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,
                  std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len, const std::uint8_t *sk) {
  if (ctx_len > vesk::slhdsa_sets::kMaxContextBytes) return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  std::uint8_t addrnd[::slhdsa::kMaxN];
  vesk::WipeGuard wipe(addrnd, sizeof addrnd);
  if (vesk_slhdsa_randombytes(addrnd, static_cast<std::int32_t>(prm->n)) != 0) return VESK_SLHDSA_ERROR_RNG;
  vesk::ct::secret(addrnd, prm->n);
  const std::size_t written = slh_sign(sig, msg, msg_len, ctx, ctx_len, sk, addrnd, prm);
  if (written == 0) return VESK_SLHDSA_ERROR_CRYPTO;
  *sig_len = written;
  return VESK_SLHDSA_SUCCESS;
}

std::int32_t verify(const slh_param *prm, const std::uint8_t *msg, std::size_t msg_len,
                    const std::uint8_t *sig, std::size_t sig_len, const std::uint8_t *ctx,
                    std::size_t ctx_len, const std::uint8_t *pk) {
  if (ctx_len > vesk::slhdsa_sets::kMaxContextBytes) return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  if (sig_len != ::slhdsa::signature_bytes(*prm)) return VESK_SLHDSA_ERROR_VERIFICATION;
  return slh_verify(msg, msg_len, sig, sig_len, ctx, ctx_len, pk, prm) == 1 ? VESK_SLHDSA_SUCCESS
                                                                            : VESK_SLHDSA_ERROR_VERIFICATION;
}

}  // namespace
}  // namespace vesk::slhdsa_sets

// The five adapters of one set (variant_keypair_<set>, variant_sign_<set>, variant_sign_ctx_<set>,
// variant_verify_<set>, variant_verify_ctx_<set>) and its three per-set exports.
#define VESK_SLHDSA_SET_FUNCTIONS(lower, UPPER)                                                              \
  namespace {                                                                                                \
  std::int32_t variant_keypair_##lower(std::uint8_t *pk, std::uint8_t *sk) {                                 \
    return vesk::slhdsa_sets::keypair(&slh_dsa_##lower, pk, sk);                                             \
  }                                                                                                          \
  std::int32_t variant_sign_##lower(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,        \
                                    std::size_t msg_len, const std::uint8_t *sk) {                           \
    return vesk::slhdsa_sets::sign(&slh_dsa_##lower, sig, sig_len, msg, msg_len, nullptr, 0, sk);            \
  }                                                                                                          \
  std::int32_t variant_sign_ctx_##lower(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,    \
                                        std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len,   \
                                        const std::uint8_t *sk) {                                            \
    return vesk::slhdsa_sets::sign(&slh_dsa_##lower, sig, sig_len, msg, msg_len, ctx, ctx_len, sk);          \
  }                                                                                                          \
  std::int32_t variant_verify_##lower(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig, \
                                      std::size_t sig_len, const std::uint8_t *pk) {                         \
    return vesk::slhdsa_sets::verify(&slh_dsa_##lower, msg, msg_len, sig, sig_len, nullptr, 0, pk);          \
  }                                                                                                          \
  std::int32_t variant_verify_ctx_##lower(const std::uint8_t *msg, std::size_t msg_len,                      \
                                          const std::uint8_t *sig, std::size_t sig_len,                      \
                                          const std::uint8_t *ctx, std::size_t ctx_len,                      \
                                          const std::uint8_t *pk) {                                          \
    return vesk::slhdsa_sets::verify(&slh_dsa_##lower, msg, msg_len, sig, sig_len, ctx, ctx_len, pk);        \
  }                                                                                                          \
  constexpr vesk::slhdsa_sets::Adapters kAdapters_##lower = {                                                \
      variant_keypair_##lower, variant_sign_##lower, variant_sign_ctx_##lower, variant_verify_##lower,       \
      variant_verify_ctx_##lower};                                                                           \
  }                                                                                                          \
  extern "C" int32_t VESK_SLHDSA_##UPPER##_keypair(uint8_t *pk, uint8_t *sk) {                               \
    if (pk == nullptr || sk == nullptr) return VESK_SLHDSA_ERROR_NULL_POINTER;                               \
    return variant_keypair_##lower(pk, sk);                                                                  \
  }                                                                                                          \
  extern "C" int32_t VESK_SLHDSA_##UPPER##_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg,           \
                                                size_t msg_len, const uint8_t *sk) {                         \
    if (sig == nullptr || sig_len == nullptr || sk == nullptr || (msg == nullptr && msg_len != 0))           \
      return VESK_SLHDSA_ERROR_NULL_POINTER;                                                                 \
    return variant_sign_##lower(sig, sig_len, msg, msg_len, sk);                                             \
  }                                                                                                          \
  extern "C" int32_t VESK_SLHDSA_##UPPER##_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig,    \
                                                  size_t sig_len, const uint8_t *pk) {                       \
    if (sig == nullptr || pk == nullptr || (msg == nullptr && msg_len != 0))                                 \
      return VESK_SLHDSA_ERROR_NULL_POINTER;                                                                 \
    return variant_verify_##lower(msg, msg_len, sig, sig_len, pk);                                           \
  }

VESK_SLHDSA_SET_FUNCTIONS(sha2_128s, SHA2_128s)
VESK_SLHDSA_SET_FUNCTIONS(sha2_128f, SHA2_128f)
VESK_SLHDSA_SET_FUNCTIONS(sha2_192s, SHA2_192s)
VESK_SLHDSA_SET_FUNCTIONS(sha2_192f, SHA2_192f)
VESK_SLHDSA_SET_FUNCTIONS(sha2_256s, SHA2_256s)
VESK_SLHDSA_SET_FUNCTIONS(sha2_256f, SHA2_256f)
VESK_SLHDSA_SET_FUNCTIONS(shake_128s, SHAKE_128s)
VESK_SLHDSA_SET_FUNCTIONS(shake_128f, SHAKE_128f)
VESK_SLHDSA_SET_FUNCTIONS(shake_192s, SHAKE_192s)
VESK_SLHDSA_SET_FUNCTIONS(shake_192f, SHAKE_192f)
VESK_SLHDSA_SET_FUNCTIONS(shake_256s, SHAKE_256s)
VESK_SLHDSA_SET_FUNCTIONS(shake_256f, SHAKE_256f)

#undef VESK_SLHDSA_SET_FUNCTIONS

namespace vesk::slhdsa_sets {

const Adapters *adapters_of(std::int32_t set_id) noexcept {
  static constexpr const Adapters *kAll[kSetCount] = {
      &kAdapters_sha2_128s,  &kAdapters_sha2_128f,  &kAdapters_sha2_192s,  &kAdapters_sha2_192f,
      &kAdapters_sha2_256s,  &kAdapters_sha2_256f,  &kAdapters_shake_128s, &kAdapters_shake_128f,
      &kAdapters_shake_192s, &kAdapters_shake_192f, &kAdapters_shake_256s, &kAdapters_shake_256f};
  if (set_id < 1 || set_id > kSetCount) return nullptr;
  return kAll[set_id - 1];
}

}  // namespace vesk::slhdsa_sets
