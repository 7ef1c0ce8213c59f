// FIPS 204 rounding on single coefficients: Power2Round (Algorithm 35), Decompose (Algorithm 36),
// MakeHint (Algorithm 39, in the form the signer evaluates) and UseHint (Algorithm 40), plus
// the infinity-norm test. All branch-free: coefficients of secret values never steer a branch.
#pragma once

#include <cstdint>

#include "mldsa/engine/params.h"

namespace vesk::mldsa {

struct Split {
  std::int32_t high;
  std::int32_t low;
};

// a in [0, q): a = high * 2^13 + low with low in [-4095, 4096].
constexpr Split power2round(std::int32_t a) {
  const std::int32_t a1 = (a + (1 << (kD - 1)) - 1) >> kD;
  return {a1, a - (a1 << kD)};
}

// a in [0, q): a = high * 2 gamma2 + low (mod q), low in [-gamma2, gamma2]; q - 1 gives (0, -1).
template <std::int32_t Gamma2>
constexpr Split decompose(std::int32_t a) {
  static_assert(Gamma2 == (kQ - 1) / 88 || Gamma2 == (kQ - 1) / 32);
  std::int32_t a1 = (a + 127) >> 7;
  if constexpr (Gamma2 == (kQ - 1) / 88) {
    a1 = (a1 * 11275 + (1 << 23)) >> 24;
    a1 &= ~((43 - a1) >> 31);  // 44 wraps to 0
  } else {
    a1 = ((a1 * 1025 + (1 << 21)) >> 22) & 15;
  }
  std::int32_t a0 = a - a1 * 2 * Gamma2;
  a0 -= (((kQ - 1) / 2 - a0) >> 31) & kQ;
  return {a1, a0};
}

// 1 when a0 > gamma2, a0 < -gamma2, or a0 == -gamma2 with a1 != 0; else 0.
template <std::int32_t Gamma2>
constexpr std::int32_t make_hint(std::int32_t a0, std::int32_t a1) {
  const std::uint32_t above = static_cast<std::uint32_t>(Gamma2 - a0) >> 31;
  const std::uint32_t below = static_cast<std::uint32_t>(a0 + Gamma2) >> 31;
  const std::uint32_t e = static_cast<std::uint32_t>(a0 + Gamma2);
  const std::uint32_t at_edge = 1u ^ ((e | (0u - e)) >> 31);
  const std::uint32_t a1u = static_cast<std::uint32_t>(a1);
  const std::uint32_t high_nonzero = (a1u | (0u - a1u)) >> 31;
  return static_cast<std::int32_t>(above | below | (at_edge & high_nonzero));
}

// a in [0, q), h in {0, 1}: the high part of a, moved one step towards the sign of its low part
// when h is 1, modulo 44 (gamma2 = (q-1)/88) or 16 (gamma2 = (q-1)/32).
template <std::int32_t Gamma2>
constexpr std::int32_t use_hint(std::int32_t a, std::int32_t h) {
  const Split s = decompose<Gamma2>(a);
  const std::int32_t positive = static_cast<std::int32_t>(static_cast<std::uint32_t>(-s.low) >> 31);
  std::int32_t r = s.high + h * (2 * positive - 1);
  if constexpr (Gamma2 == (kQ - 1) / 88) {
    r += (r >> 31) & 44;         // -1 becomes 43
    r -= ((43 - r) >> 31) & 44;  // 44 becomes 0
  } else {
    r &= 15;
  }
  return r;
}

// All ones when |a| >= bound, else 0; no branch on a.
constexpr std::uint32_t norm_exceeds(std::int32_t a, std::int32_t bound) {
  const std::int32_t sign = a >> 31;
  const std::int32_t magnitude = a - (sign & (2 * a));
  return static_cast<std::uint32_t>((bound - magnitude - 1) >> 31);
}

inline constexpr std::int32_t kGamma2Div88 = (kQ - 1) / 88;
inline constexpr std::int32_t kGamma2Div32 = (kQ - 1) / 32;

static_assert(power2round(kQ - 1).high == 1023 && power2round(kQ - 1).low == 0);
static_assert(power2round(4096).high == 0 && power2round(4096).low == 4096);
static_assert(power2round(4097).high == 1 && power2round(4097).low == -4095);
static_assert(decompose<kGamma2Div88>(kQ - 1).high == 0 && decompose<kGamma2Div88>(kQ - 1).low == -1);
static_assert(decompose<kGamma2Div32>(kQ - 1).high == 0 && decompose<kGamma2Div32>(kQ - 1).low == -1);
static_assert(decompose<kGamma2Div88>(8285184).high == 43 && decompose<kGamma2Div88>(8285184).low == 95232);
static_assert(decompose<kGamma2Div88>(8285185).high == 0 && decompose<kGamma2Div88>(8285185).low == -95232);
static_assert(decompose<kGamma2Div32>(261888).high == 0 && decompose<kGamma2Div32>(261888).low == 261888);
static_assert(decompose<kGamma2Div32>(261889).high == 1 && decompose<kGamma2Div32>(261889).low == -261887);
static_assert(make_hint<kGamma2Div88>(-kGamma2Div88, 1) == 1 &&
              make_hint<kGamma2Div88>(-kGamma2Div88, 0) == 0);
static_assert(make_hint<kGamma2Div88>(kGamma2Div88, 5) == 0 &&
              make_hint<kGamma2Div88>(kGamma2Div88 + 1, 0) == 1);
static_assert(norm_exceeds(-5, 5) == 0xFFFFFFFFu && norm_exceeds(5, 5) == 0xFFFFFFFFu &&
              norm_exceeds(4, 5) == 0);

}  // namespace vesk::mldsa
