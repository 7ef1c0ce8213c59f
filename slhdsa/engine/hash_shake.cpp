// The SHAKE instantiation of the FIPS 205 tweakable hashes (section 11.1), all on SHAKE256. The
// chain builds the padded Keccak state of each step by hand, so that a step costs exactly one
// permutation.
#include <bit>
#include <cstring>

#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/params.h"
#include "slhdsa/engine/slots.h"

namespace {

constexpr std::size_t kShake256Strength = 32;
constexpr std::size_t kShake256Rate = 136;
constexpr std::size_t kKeccakStateBytes = 200;
// The SHAKE domain bits with the first padding bit, and the last padding bit (FIPS 202 5.1).
constexpr std::uint8_t kShakeSuffix = 0x1F;
constexpr std::uint8_t kPadLastBit = 0x80;

void absorb(sha3_ctx *c, const std::uint8_t *in, std::size_t len) {
  if (len != 0) {
    sha3_update(c, in, len);
  }
}

// SHAKE256(PK.seed || ADRS || in1 || in2), n bytes: F, H, T_l and PRF. kSecretInput: the input is
// SK.seed or a secret chain or FORS value, so the state is wiped.
template <bool kSecretInput>
void tweak_hash(const slh_var *var, std::uint8_t *out, const std::uint8_t *in1, std::size_t len1,
                const std::uint8_t *in2, std::size_t len2) {
  const std::size_t n = var->prm->n;
  sha3_ctx c;
  sha3_init(&c, kShake256Strength);
  absorb(&c, var->pk_seed, n);
  absorb(&c, var->adrs, vesk::slhdsa::kAddressBytes);
  absorb(&c, in1, len1);
  absorb(&c, in2, len2);
  shake_out(&c, out, n);
  if constexpr (kSecretInput) {
    vesk::quick_wipe(&c, sizeof c);
  }
}

// M' into a SHAKE256 context (see slhdsa::absorb_message).
void absorb_message(sha3_ctx *c, const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *ctx,
                    std::size_t ctx_len) {
  vesk::slhdsa::absorb_message([c](const std::uint8_t *in, std::size_t len) { absorb(c, in, len); }, msg,
                               msg_len, ctx, ctx_len);
}

// Keccak-f[1600] on a state held as bytes in FIPS 202 order (lane i little-endian at 8i).
void permute_bytes(std::uint64_t lanes[25]) {
  if constexpr (std::endian::native == std::endian::big) {
    for (int i = 0; i < 25; ++i) {
      lanes[i] = __builtin_bswap64(lanes[i]);
    }
    keccak_f1600(lanes);
    for (int i = 0; i < 25; ++i) {
      lanes[i] = __builtin_bswap64(lanes[i]);
    }
  } else {
    keccak_f1600(lanes);
  }
}

}  // namespace

extern "C" {

void shake_mk_var(slh_var *var, const uint8_t *pk, const uint8_t *sk, const slh_param *prm) {
  vesk::slhdsa::load_keys(var, pk, sk, prm);
}

void shake_f(slh_var *var, uint8_t *out, const uint8_t *in) {
  tweak_hash<true>(var, out, in, var->prm->n, nullptr, 0);
}

void shake_h(slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right) {
  tweak_hash<false>(var, out, left, var->prm->n, right, var->prm->n);
}

void shake_t(slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len) {
  tweak_hash<false>(var, out, in, in_len, nullptr, 0);
}

void shake_prf(slh_var *var, uint8_t *out) {
  tweak_hash<true>(var, out, var->sk_seed, var->prm->n, nullptr, 0);
}

// SHAKE256(SK.prf || opt_rand || M'), n bytes.
void shake_prf_msg(slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg, size_t msg_len,
                   const uint8_t *ctx, size_t ctx_len) {
  const std::size_t n = var->prm->n;
  sha3_ctx c;
  vesk::QuickWipeGuard wipe(c);
  sha3_init(&c, kShake256Strength);
  absorb(&c, var->sk_prf, n);
  absorb(&c, opt_rand, n);
  absorb_message(&c, msg, msg_len, ctx, ctx_len);
  shake_out(&c, out, n);
}

// SHAKE256(R || PK.seed || PK.root || M'), m bytes.
void shake_h_msg(slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg, size_t msg_len,
                 const uint8_t *ctx, size_t ctx_len) {
  const std::size_t n = var->prm->n;
  sha3_ctx c;
  sha3_init(&c, kShake256Strength);
  absorb(&c, r, n);
  absorb(&c, var->pk_seed, n);
  absorb(&c, var->pk_root, n);
  absorb_message(&c, msg, msg_len, ctx, ctx_len);
  shake_out(&c, out, var->prm->m);
}

// FIPS 205 Algorithm 5 (chain), one permutation per step. The state of a step is PK.seed (n),
// ADRS (32), the value (n), the SHAKE suffix 0x1F, zeros, 0x80 at the last byte of the 136-byte
// rate, and a zero capacity.
void shake_chain(slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start, uint32_t steps) {
  const std::size_t n = var->prm->n;
  if (steps == 0) {
    std::memmove(out, in, n);
    return;
  }
  const std::size_t adrs_at = n;
  const std::size_t value_at = n + vesk::slhdsa::kAddressBytes;
  const std::size_t hash_address_at = adrs_at + vesk::slhdsa::kWord7At;
  static_assert(2 * vesk::slhdsa::kMaxN + vesk::slhdsa::kAddressBytes < kShake256Rate - 1,
                "PK.seed, ADRS, the value and the suffix fit one SHAKE256 block");

  std::uint64_t tmpl_lanes[25] = {};
  std::uint64_t lanes[25];
  std::uint8_t value[vesk::slhdsa::kMaxN];
  vesk::QuickWipeGuard wipe_lanes(lanes, sizeof lanes);
  vesk::QuickWipeGuard wipe_value(value, sizeof value);
  auto *tmpl = reinterpret_cast<std::uint8_t *>(tmpl_lanes);
  auto *state = reinterpret_cast<std::uint8_t *>(lanes);
  std::memcpy(tmpl, var->pk_seed, n);
  std::memcpy(tmpl + adrs_at, var->adrs, vesk::slhdsa::kAddressBytes);
  tmpl[2 * n + vesk::slhdsa::kAddressBytes] = kShakeSuffix;
  tmpl[kShake256Rate - 1] = kPadLastBit;
  static_assert(sizeof lanes == kKeccakStateBytes);

  std::memcpy(state, tmpl, kKeccakStateBytes);
  std::memcpy(state + value_at, in, n);
  for (std::uint32_t i = 0; i < steps; ++i) {
    if (i == 0) {
      vesk::slhdsa::set_hash(var->adrs, start);
    } else {
      std::memcpy(value, state, n);
      std::memcpy(state, tmpl, kKeccakStateBytes);
      std::memcpy(state + value_at, value, n);
    }
    vesk::slhdsa::store_be32(state + hash_address_at, start + i);
    permute_bytes(lanes);
  }
  std::memcpy(out, state, n);
}

void shake_wots_chain(slh_var *var, uint8_t *out, uint32_t steps) {
  vesk::slhdsa::wots_chain_slot<shake_prf, shake_chain>(var, out, steps);
}

void shake_fors_hash(slh_var *var, uint8_t *out, uint32_t mode) {
  vesk::slhdsa::fors_hash_slot<shake_prf, shake_f>(var, out, mode);
}

}  // extern "C"
