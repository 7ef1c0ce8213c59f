// The scalar rejection rules of FIPS 204: RejNTTPoly's 3-byte candidates (Algorithm 30 with
// CoeffFromThreeBytes) and RejBoundedPoly's nibbles (Algorithm 31 with CoeffFromHalfByte).
// Each continues a partly filled polynomial from ctr and returns the new count. The branches
// depend only on whether a candidate is accepted; accepted values are formed without branches.
// Which nibbles RejBoundedPoly accepts is what the standard lets the sampler disclose: those
// decisions are declassified where they are taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/declassify.h"
#include "mldsa/engine/params.h"

namespace vesk::mldsa {

// RejNTTPoly's candidates are public (they come from rho), so the loop may branch on them; it
// takes two candidates per step and keeps each by advancing ctr past it, which leaves the
// (almost always taken) acceptance out of the branch predictor's way.
inline std::uint32_t coeff_from_three_bytes(const std::uint8_t *b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2] & 0x7F) << 16);
}

inline unsigned rej_uniform_scalar(std::int32_t *a, unsigned ctr, const std::uint8_t *buf,
                                   std::size_t buflen) {
  std::size_t pos = 0;
  while (ctr + 2 <= kN && pos + 6 <= buflen) {
    const std::uint32_t t0 = coeff_from_three_bytes(buf + pos);
    const std::uint32_t t1 = coeff_from_three_bytes(buf + pos + 3);
    pos += 6;
    a[ctr] = static_cast<std::int32_t>(t0);
    ctr += t0 < static_cast<std::uint32_t>(kQ) ? 1 : 0;
    a[ctr] = static_cast<std::int32_t>(t1);
    ctr += t1 < static_cast<std::uint32_t>(kQ) ? 1 : 0;
  }
  while (ctr < kN && pos + 3 <= buflen) {
    const std::uint32_t t = coeff_from_three_bytes(buf + pos);
    pos += 3;
    if (t < static_cast<std::uint32_t>(kQ)) {
      a[ctr++] = static_cast<std::int32_t>(t);
    }
  }
  return ctr;
}

template <int Eta>
inline unsigned rej_eta_scalar(std::int32_t *a, unsigned ctr, const std::uint8_t *buf, std::size_t buflen) {
  static_assert(Eta == 2 || Eta == 4);
  std::size_t pos = 0;
  while (ctr < kN && pos < buflen) {
    const std::uint32_t t0 = buf[pos] & 0x0F;
    const std::uint32_t t1 = buf[pos] >> 4;
    ++pos;
    constexpr std::uint32_t accept_below = Eta == 2 ? 15 : 9;
    const bool take0 = vesk::ct::declassified(t0 < accept_below);
    const bool take1 = vesk::ct::declassified(t1 < accept_below);
    if constexpr (Eta == 2) {
      // v mod 5 for v < 15 as v - 5 * floor(v * 205 / 1024)
      if (take0) {
        a[ctr++] = 2 - static_cast<std::int32_t>(t0 - ((205 * t0) >> 10) * 5);
      }
      if (take1 && ctr < kN) {
        a[ctr++] = 2 - static_cast<std::int32_t>(t1 - ((205 * t1) >> 10) * 5);
      }
    } else {
      if (take0) {
        a[ctr++] = 4 - static_cast<std::int32_t>(t0);
      }
      if (take1 && ctr < kN) {
        a[ctr++] = 4 - static_cast<std::int32_t>(t1);
      }
    }
  }
  return ctr;
}

}  // namespace vesk::mldsa
