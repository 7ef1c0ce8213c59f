// The twiddle table of the NTT: entry k (1..255) is zeta^brv8(k) * 2^32 mod q, centred in
// (-q/2, q/2], with zeta = 1753 the primitive 512-th root of unity mod q. Entry 0 is never read.
#pragma once

#include <array>
#include <cstdint>

#include "mldsa/engine/params.h"

namespace vesk::mldsa {

inline constexpr std::int32_t kZeta = 1753;
inline constexpr std::int32_t kInvNttF = 41978;  // 2^64 / 256 mod q, the final inverse-NTT factor

namespace detail {
constexpr std::int64_t mulmod(std::int64_t a, std::int64_t b) { return (a * b) % kQ; }
constexpr std::int64_t powmod(std::int64_t base, unsigned e) {
  std::int64_t r = 1;
  for (; e != 0; e >>= 1, base = mulmod(base, base)) {
    if (e & 1u) {
      r = mulmod(r, base);
    }
  }
  return r;
}
constexpr unsigned brv8(unsigned k) {
  unsigned r = 0;
  for (int i = 0; i < 8; ++i) {
    r |= ((k >> i) & 1u) << (7 - i);
  }
  return r;
}
constexpr std::array<std::int32_t, 256> make_zetas() {
  std::array<std::int32_t, 256> z{};
  const std::int64_t mont = (static_cast<std::int64_t>(1) << 32) % kQ;
  for (unsigned k = 1; k < 256; ++k) {
    std::int64_t v = mulmod(powmod(kZeta, brv8(k)), mont);
    if (v > kQ / 2) {
      v -= kQ;
    }
    z[k] = static_cast<std::int32_t>(v);
  }
  return z;
}
}  // namespace detail

// mld_zetas
inline constexpr std::array<std::int32_t, 256> zetas = detail::make_zetas();

static_assert(zetas[0] == 0 && zetas[1] == 25847 && zetas[2] == -2608894 && zetas[3] == -518909);
static_assert(detail::powmod(kZeta, 256) == kQ - 1, "zeta is a primitive 512-th root of unity");
static_assert(detail::mulmod(kInvNttF, 256) == detail::powmod((static_cast<std::int64_t>(1) << 32) % kQ, 2),
              "f = 2^64 / 256 mod q");

}  // namespace vesk::mldsa
