// Modular arithmetic mod q = 3329 without division: Montgomery and Barrett reduction, the
// twisted constants of the vector builds, and the twiddle table of the NTT, computed at
// compile time from its definition.
#pragma once

#include <array>
#include <cstdint>

#include "mlkem/engine/params.h"

namespace vesk::mlkem {

inline constexpr std::int16_t kQinv = -3327;        // q^-1 mod 2^16, as a signed 16-bit value (62209)
inline constexpr std::int16_t kMontR2 = 1353;       // 2^32 mod q: Montgomery product by it multiplies by R
inline constexpr std::int16_t kInvNttScale = 1441;  // 2^25 mod q = R^2 / 128: scaling of the inverse NTT
inline constexpr std::int16_t kBarrettMultiplier = 20159;  // round(2^26 / q)
inline constexpr int kZeta = 17;                           // primitive 256-th root of unity mod q

static_assert((1LL << 32) % kQ == kMontR2 && (1LL << 25) % kQ == kInvNttScale);
static_assert(kBarrettMultiplier == ((1 << 26) + kQ / 2) / kQ);

// Low 16 bits of a, read as a signed value (well defined modulo 2^16 in C++20).
constexpr std::int16_t low16(std::int32_t a) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(a)));
}

// Montgomery reduction: for |a| <= 2^15 q returns r == a * 2^-16 (mod q) with r in (-q, q).
constexpr std::int16_t montgomery_reduce(std::int32_t a) {
  const std::int16_t u = low16(static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * 62209u));
  return static_cast<std::int16_t>((a - static_cast<std::int32_t>(u) * kQ) >> 16);
}

// Montgomery product a * b * 2^-16 mod q, in (-q, q).
constexpr std::int16_t mont_mul(std::int16_t a, std::int16_t b) {
  return montgomery_reduce(static_cast<std::int32_t>(a) * b);
}

// Barrett reduction of any 16-bit value to a congruent one in [-1664, 1664].
constexpr std::int16_t barrett_reduce(std::int16_t a) {
  const std::int32_t t = (static_cast<std::int32_t>(kBarrettMultiplier) * a + (1 << 25)) >> 26;
  return static_cast<std::int16_t>(a - t * kQ);
}

// Twisted form of a constant b: b * q^-1 mod 2^16, so that a Montgomery product by b becomes a
// low-half and a high-half 16-bit multiply.
constexpr std::int16_t twisted(std::int16_t b) { return low16(static_cast<std::int32_t>(b) * kQinv); }

static_assert(low16(kQ * kQinv) == 1);
static_assert(twisted(1353) == 20553 && twisted(-758) == 31498 && twisted(1441) == -10079);

namespace detail {

constexpr unsigned bit_reverse7(unsigned x) {
  unsigned r = 0;
  for (int i = 0; i < 7; ++i) {
    r |= ((x >> i) & 1u) << (6 - i);
  }
  return r;
}

// Centred representative in (-q/2, q/2) of x in [0, q).
constexpr std::int16_t centred(std::int64_t x) { return static_cast<std::int16_t>(x > kQ / 2 ? x - kQ : x); }

// Entry k: zeta^brv7(k) * 2^16 mod q, centred.
constexpr std::array<std::int16_t, 128> make_zetas() {
  std::array<std::int16_t, 128> table{};
  for (unsigned k = 0; k < 128; ++k) {
    std::int64_t power = 1;
    for (unsigned e = 0; e < bit_reverse7(k); ++e) {
      power = power * kZeta % kQ;
    }
    table[k] = centred(power * 65536 % kQ);
  }
  return table;
}

}  // namespace detail

// The twiddle table mlk_zetas of the forward and inverse NTT and of the multiplication cache.
inline constexpr std::array<std::int16_t, 128> zetas = detail::make_zetas();

static_assert(zetas[0] == -1044 && zetas[1] == -758 && zetas[2] == -359 && zetas[3] == -1517 &&
              zetas[127] == 1628);

}  // namespace vesk::mlkem
