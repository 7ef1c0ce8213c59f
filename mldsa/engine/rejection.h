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

inline unsigned rej_uniform_scalar(std::int32_t *a, unsigned ctr, const std::uint8_t *buf,
                                   std::size_t buflen) {
  std::size_t pos = 0;
  while (ctr < kN && pos + 3 <= buflen) {
    const std::uint32_t t = static_cast<std::uint32_t>(buf[pos]) |
                            (static_cast<std::uint32_t>(buf[pos + 1]) << 8) |
                            (static_cast<std::uint32_t>(buf[pos + 2] & 0x7F) << 16);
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
