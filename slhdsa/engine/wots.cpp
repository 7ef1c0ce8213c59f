// WOTS+ message digits and checksum (FIPS 205 section 5).
#include "slhdsa/engine/tree.h"

namespace vesk::slhdsa {

void base_2b(std::uint32_t *out, const std::uint8_t *in, std::uint32_t b, std::uint32_t out_len) {
  std::uint32_t total = 0;
  std::uint32_t bits = 0;
  const std::uint32_t mask = (1u << b) - 1;
  for (std::uint32_t o = 0; o < out_len; ++o) {
    while (bits < b) {
      total = (total << 8) | *in++;
      bits += 8;
    }
    bits -= b;
    out[o] = (total >> bits) & mask;
  }
}

void wots_csum(std::uint32_t *digits, const std::uint8_t *msg, const slh_param &prm) {
  const std::uint32_t len1 = wots_len1(prm);
  const std::uint32_t w = wots_w(prm);
  base_2b(digits, msg, prm.lg_w, len1);
  std::uint32_t csum = 0;
  for (std::uint32_t i = 0; i < len1; ++i) {
    csum += w - 1 - digits[i];
  }
  // Shift so that the len2 * lg_w checksum bits end on a byte boundary, then split them.
  const std::uint32_t len2 = wots_len2(prm);
  const std::uint32_t shift = (8 - (len2 * prm.lg_w) % 8) % 8;
  csum <<= shift;
  const std::uint32_t csum_bytes = (len2 * prm.lg_w + 7) / 8;  // 2 for every set (len2 = 3, lg_w = 4)
  std::uint8_t encoded[4] = {};
  if (csum_bytes > sizeof encoded) {
    return;  // no parameter set comes close; keeps the writes in bounds
  }
  for (std::uint32_t i = 0; i < csum_bytes; ++i) {
    encoded[i] = static_cast<std::uint8_t>(csum >> (8 * (csum_bytes - 1 - i)));
  }
  base_2b(digits + len1, encoded, prm.lg_w, len2);
}

}  // namespace vesk::slhdsa
