// SamplePolyCBD_2 and SamplePolyCBD_3 by bit counting in whole words: the buffer is read as a
// little-endian bit string, each coefficient the difference of two eta-bit popcounts.
#include "mlkem/engine/cbd.h"

#include <cstdint>

namespace vesk::mlkem::ref {

void poly_cbd2(Poly &r, const std::uint8_t buf[128]) {
  for (int i = 0; i < kN / 8; ++i) {
    const std::uint32_t w = static_cast<std::uint32_t>(buf[4 * i]) |
                            (static_cast<std::uint32_t>(buf[4 * i + 1]) << 8) |
                            (static_cast<std::uint32_t>(buf[4 * i + 2]) << 16) |
                            (static_cast<std::uint32_t>(buf[4 * i + 3]) << 24);
    // Each 2-bit field of t holds the number of ones in the matching bit pair of w.
    const std::uint32_t t = (w & 0x55555555u) + ((w >> 1) & 0x55555555u);
    for (int j = 0; j < 8; ++j) {
      const std::int16_t a = static_cast<std::int16_t>((t >> (4 * j)) & 3);
      const std::int16_t b = static_cast<std::int16_t>((t >> (4 * j + 2)) & 3);
      r.coeffs[8 * i + j] = static_cast<std::int16_t>(a - b);
    }
  }
}

void poly_cbd3(Poly &r, const std::uint8_t buf[192]) {
  for (int i = 0; i < kN / 4; ++i) {
    const std::uint32_t w = static_cast<std::uint32_t>(buf[3 * i]) |
                            (static_cast<std::uint32_t>(buf[3 * i + 1]) << 8) |
                            (static_cast<std::uint32_t>(buf[3 * i + 2]) << 16);
    const std::uint32_t t = (w & 0x249249u) + ((w >> 1) & 0x249249u) + ((w >> 2) & 0x249249u);
    for (int j = 0; j < 4; ++j) {
      const std::int16_t a = static_cast<std::int16_t>((t >> (6 * j)) & 7);
      const std::int16_t b = static_cast<std::int16_t>((t >> (6 * j + 3)) & 7);
      r.coeffs[4 * i + j] = static_cast<std::int16_t>(a - b);
    }
  }
}

}  // namespace vesk::mlkem::ref
