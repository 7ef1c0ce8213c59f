// Moving bytes in and out of Keccak states. On little-endian hosts the byte view of the lanes is
// the FIPS 202 state string itself, so whole lanes are XORed 64 bits at a time and extraction is
// a plain copy; other hosts go byte by byte through shifts.
#include <bit>
#include <cstdint>
#include <cstring>

#include "fips202/keccak.h"

namespace vesk::fips202 {

namespace {
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
}

void keccakf1600_xor_bytes(std::uint64_t *state, const std::uint8_t *data, unsigned offset,
                           unsigned length) noexcept {
  if constexpr (kLittleEndian) {
    auto *bytes = reinterpret_cast<std::uint8_t *>(state);
    while (length > 0 && (offset & 7) != 0) {
      bytes[offset++] ^= *data++;
      --length;
    }
    while (length >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data, 8);
      state[offset / 8] ^= word;
      offset += 8;
      data += 8;
      length -= 8;
    }
    while (length > 0) {
      bytes[offset++] ^= *data++;
      --length;
    }
  } else {
    for (unsigned i = 0; i < length; ++i, ++offset) {
      state[offset / 8] ^= static_cast<std::uint64_t>(data[i]) << (8 * (offset % 8));
    }
  }
}

void keccakf1600_extract_bytes(const std::uint64_t *state, std::uint8_t *out, unsigned offset,
                               unsigned length) noexcept {
  if constexpr (kLittleEndian) {
    if (length > 0) {
      std::memcpy(out, reinterpret_cast<const std::uint8_t *>(state) + offset, length);
    }
  } else {
    for (unsigned i = 0; i < length; ++i, ++offset) {
      out[i] = static_cast<std::uint8_t>(state[offset / 8] >> (8 * (offset % 8)));
    }
  }
}

void keccakf1600x4_xor_bytes(std::uint64_t *states, const std::uint8_t *data0, const std::uint8_t *data1,
                             const std::uint8_t *data2, const std::uint8_t *data3, unsigned offset,
                             unsigned length) noexcept {
  keccakf1600_xor_bytes(states, data0, offset, length);
  keccakf1600_xor_bytes(states + 25, data1, offset, length);
  keccakf1600_xor_bytes(states + 50, data2, offset, length);
  keccakf1600_xor_bytes(states + 75, data3, offset, length);
}

void keccakf1600x4_extract_bytes(const std::uint64_t *states, std::uint8_t *out0, std::uint8_t *out1,
                                 std::uint8_t *out2, std::uint8_t *out3, unsigned offset,
                                 unsigned length) noexcept {
  keccakf1600_extract_bytes(states, out0, offset, length);
  keccakf1600_extract_bytes(states + 25, out1, offset, length);
  keccakf1600_extract_bytes(states + 50, out2, offset, length);
  keccakf1600_extract_bytes(states + 75, out3, offset, length);
}

}  // namespace vesk::fips202
