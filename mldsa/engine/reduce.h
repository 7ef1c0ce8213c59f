// Scalar modular reductions mod q = 8380417 on signed 32-bit values (FIPS 204 arithmetic).
#pragma once

#include <cstdint>

#include "mldsa/engine/params.h"

namespace vesk::mldsa {

// Montgomery reduction: for |a| < 2^31 q returns r = a * 2^-32 mod q with -q < r < q.
constexpr std::int32_t montgomery_reduce(std::int64_t a) {
  const std::int32_t t =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(kQinv));
  return static_cast<std::int32_t>((a - static_cast<std::int64_t>(t) * kQ) >> 32);
}

// A representative of a mod q in [-6283009, 6283008], for a <= 2^31 - 2^22 - 1.
constexpr std::int32_t reduce32(std::int32_t a) {
  const std::int32_t t = (a + (1 << 22)) >> 23;
  return a - t * kQ;
}

// Adds q when a is negative, without a branch: (-q, q) becomes [0, q).
constexpr std::int32_t caddq(std::int32_t a) { return a + ((a >> 31) & kQ); }

static_assert(montgomery_reduce(static_cast<std::int64_t>(kQ) * 12345) == 0);
static_assert(reduce32(2147483647 - (1 << 22)) == 6283008 && reduce32(0) == 0 && reduce32(kQ) == 0);
static_assert(caddq(-1) == kQ - 1 && caddq(0) == 0 && caddq(kQ - 1) == kQ - 1);

}  // namespace vesk::mldsa
