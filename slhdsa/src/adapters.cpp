// The per-set operation adapters behind every SLH-DSA handle and the checked operations behind
// the 36 per-set functions (slhdsa/src/per_set.cpp). They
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

// Binds the twelve parameter records to plain function pointers and turns engine results into
// status codes. Handles and per-set functions meet in the same three helpers, keypair, sign and
// verify, which take the record as an argument. The templates fix that record at compile time for
// handles, while the checked functions receive it from their caller and test pointers first.
// Randomness for key generation and for signing comes from the function below, passed to the
// engine as a callback in the first case and called directly in the second.
int vesk_slhdsa_randombytes(std::uint8_t *buf, std::int32_t len) noexcept {
  // The cast would turn a negative len into a huge count, so len must not be negative; signing
  // passes prm->n.
  return vesk::random_bytes(buf, static_cast<std::uint64_t>(len)) == 0 ? 0 : -1;
}

namespace {

// The engine takes sk before pk, the reverse of this signature.
std::int32_t keypair(const slh_param *prm, std::uint8_t *pk, std::uint8_t *sk) {
  return slh_keygen(sk, pk, vesk_slhdsa_randombytes, prm) == 0 ? VESK_SLHDSA_SUCCESS : VESK_SLHDSA_ERROR_RNG;
}

// Randomised signing: n fresh bytes of additional randomness, drawn before anything is written.
std::int32_t sign(const slh_param *prm, std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,
                  std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len, const std::uint8_t *sk) {
  // M' stores the context length in one byte, so a length beyond the limit has to stop here,
  // before any randomness is drawn.
  if (ctx_len > vesk::slhdsa_sets::kMaxContextBytes) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  std::uint8_t addrnd[vesk::slhdsa::kMaxN];
  // Set up before the draw, so the guard covers the early error return as well as the later ones.
  vesk::WipeGuard wipe(addrnd, sizeof addrnd);
  if (vesk_slhdsa_randombytes(addrnd, static_cast<std::int32_t>(prm->n)) != 0) {
    return VESK_SLHDSA_ERROR_RNG;
  }
  vesk::ct::secret(addrnd, prm->n);
  const std::size_t written = slh_sign(sig, msg, msg_len, ctx, ctx_len, sk, addrnd, prm);
  // A return of 0 means no signature, and *sig_len then keeps the caller's value.
  if (written == 0) {
    return VESK_SLHDSA_ERROR_CRYPTO;
  }
  *sig_len = written;
  return VESK_SLHDSA_SUCCESS;
}

std::int32_t verify(const slh_param *prm, const std::uint8_t *msg, std::size_t msg_len,
                    const std::uint8_t *sig, std::size_t sig_len, const std::uint8_t *ctx,
                    std::size_t ctx_len, const std::uint8_t *pk) {
  if (ctx_len > vesk::slhdsa_sets::kMaxContextBytes) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  // For SHA2-128s the length is (1 + 14 * 13 + 63 + 7 * 35) * 16 = 7856 bytes: R, FORS,
  // authentication paths and WOTS+ chains. Another length counts as a failed verification, not as
  // a bad argument.
  if (sig_len != vesk::slhdsa::signature_bytes(*prm)) {
    return VESK_SLHDSA_ERROR_VERIFICATION;
  }
  // Comparing with 1 makes 0 and negative results fail alike.
  return slh_verify(msg, msg_len, sig, sig_len, ctx, ctx_len, pk, prm) == 1 ? VESK_SLHDSA_SUCCESS
                                                                            : VESK_SLHDSA_ERROR_VERIFICATION;
}

// The five adapters of one set (variant_keypair, variant_sign, variant_sign_ctx, variant_verify,
// variant_verify_ctx for that set) that its handles point at.
template <const slh_param *Prm>
std::int32_t variant_keypair(std::uint8_t *pk, std::uint8_t *sk) {
  return keypair(Prm, pk, sk);
}
template <const slh_param *Prm>
std::int32_t variant_sign(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,
                          std::size_t msg_len, const std::uint8_t *sk) {
  // An empty context still puts the header 0x00 0x00 before msg, so the result also verifies
  // through variant_verify_ctx with ctx_len 0.
  return sign(Prm, sig, sig_len, msg, msg_len, nullptr, 0, sk);
}
template <const slh_param *Prm>
std::int32_t variant_sign_ctx(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,
                              std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len,
                              const std::uint8_t *sk) {
  return sign(Prm, sig, sig_len, msg, msg_len, ctx, ctx_len, sk);
}
template <const slh_param *Prm>
std::int32_t variant_verify(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig,
                            std::size_t sig_len, const std::uint8_t *pk) {
  return verify(Prm, msg, msg_len, sig, sig_len, nullptr, 0, pk);
}
template <const slh_param *Prm>
std::int32_t variant_verify_ctx(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig,
                                std::size_t sig_len, const std::uint8_t *ctx, std::size_t ctx_len,
                                const std::uint8_t *pk) {
  return verify(Prm, msg, msg_len, sig, sig_len, ctx, ctx_len, pk);
}
// The initialisers follow the field order of Adapters. The five pointer types differ, so a swapped
// pair does not compile.
template <const slh_param *Prm>
constexpr Adapters kAdapters = {variant_keypair<Prm>, variant_sign<Prm>, variant_sign_ctx<Prm>,
                                variant_verify<Prm>, variant_verify_ctx<Prm>};

}  // namespace

// The per-set exports: the pointer checks, then the set's adapter.
std::int32_t checked_keypair(const slh_param *prm, std::uint8_t *pk, std::uint8_t *sk) {
  if (pk == nullptr || sk == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  return keypair(prm, pk, sk);
}

std::int32_t checked_sign(const slh_param *prm, std::uint8_t *sig, std::size_t *sig_len,
                          const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sk) {
  // A null msg is accepted when msg_len is 0, which signs the empty message.
  if (sig == nullptr || sig_len == nullptr || sk == nullptr || (msg == nullptr && msg_len != 0)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  return sign(prm, sig, sig_len, msg, msg_len, nullptr, 0, sk);
}

std::int32_t checked_verify(const slh_param *prm, const std::uint8_t *msg, std::size_t msg_len,
                            const std::uint8_t *sig, std::size_t sig_len, const std::uint8_t *pk) {
  if (sig == nullptr || pk == nullptr || (msg == nullptr && msg_len != 0)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  return verify(prm, msg, msg_len, sig, sig_len, nullptr, 0, pk);
}

const Adapters *adapters_of(std::int32_t set_id) noexcept {
  // Position is set id - 1, so id 4 gives slh_dsa_sha2_192f. The order has to agree with the ids
  // behind row_of and record_of, or a handle would pair one set's sizes with another set's
  // operations.
  static constexpr const Adapters *kAll[kSetCount] = {
      &kAdapters<&slh_dsa_sha2_128s>,  &kAdapters<&slh_dsa_sha2_128f>,  &kAdapters<&slh_dsa_sha2_192s>,
      &kAdapters<&slh_dsa_sha2_192f>,  &kAdapters<&slh_dsa_sha2_256s>,  &kAdapters<&slh_dsa_sha2_256f>,
      &kAdapters<&slh_dsa_shake_128s>, &kAdapters<&slh_dsa_shake_128f>, &kAdapters<&slh_dsa_shake_192s>,
      &kAdapters<&slh_dsa_shake_192f>, &kAdapters<&slh_dsa_shake_256s>, &kAdapters<&slh_dsa_shake_256f>};
  // The id is signed, so the lower bound catches negative values as well as 0, which would index
  // before the table.
  if (set_id < 1 || set_id > kSetCount) {
    return nullptr;
  }
  return kAll[set_id - 1];
}

}  // namespace vesk::slhdsa_sets
