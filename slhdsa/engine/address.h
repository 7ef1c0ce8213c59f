// The FIPS 205 address (ADRS): 32 bytes, eight big-endian 32-bit words, and the 22-byte
// compressed form ADRSc that the SHA2 instantiation hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk::slhdsa {

// Address types of FIPS 205 section 4.2.
enum AddressType : std::uint32_t {
  kWotsHash = 0,
  kWotsPk = 1,
  kTree = 2,
  kForsTree = 3,
  kForsRoots = 4,
  kWotsPrf = 5,
  kForsPrf = 6,
};

inline constexpr std::size_t kAddressBytes = 32;
inline constexpr std::size_t kCompressedAddressBytes = 22;

inline void store_be32(std::uint8_t *p, std::uint32_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

inline std::uint32_t load_be32(const std::uint8_t *p) noexcept {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Word offsets: 0 layer, 1..3 tree (96 bits), 4 type, 5 key pair, 6 chain / tree height,
// 7 hash / tree index. The batched hashing rewrites the type and words 6 and 7 in copies of the
// address, in ADRS and in ADRSc (byte 9 the type, the last twelve bytes words 5 to 7).
inline constexpr std::size_t kTypeByteAt = 19;  // the low byte of word 4 (every type is below 256)
inline constexpr std::size_t kWord6At = 24;
inline constexpr std::size_t kWord7At = 28;
inline constexpr std::size_t kCompressedTypeByteAt = 9;
inline constexpr std::size_t kCompressedWord6At = kCompressedAddressBytes - 8;
inline constexpr std::size_t kCompressedWord7At = kCompressedAddressBytes - 4;

inline void set_layer(std::uint8_t *adrs, std::uint32_t layer) noexcept { store_be32(adrs, layer); }

// The engine keeps word 1 at zero and writes the 64-bit tree index into words 2 and 3.
inline void set_tree(std::uint8_t *adrs, std::uint64_t tree) noexcept {
  store_be32(adrs + 4, 0);
  store_be32(adrs + 8, static_cast<std::uint32_t>(tree >> 32));
  store_be32(adrs + 12, static_cast<std::uint32_t>(tree));
}

// A plain store of the type word; words 5 to 7 are left alone.
inline void set_type(std::uint8_t *adrs, AddressType type) noexcept { store_be32(adrs + 16, type); }

// The type, with words 5 to 7 cleared (setTypeAndClear of FIPS 205).
inline void set_type_and_clear(std::uint8_t *adrs, AddressType type) noexcept {
  store_be32(adrs + 16, type);
  std::memset(adrs + 20, 0, 12);
}

inline void set_key_pair(std::uint8_t *adrs, std::uint32_t key_pair) noexcept {
  store_be32(adrs + 20, key_pair);
}
inline void set_chain(std::uint8_t *adrs, std::uint32_t chain) noexcept {
  store_be32(adrs + kWord6At, chain);
}
inline void set_tree_height(std::uint8_t *adrs, std::uint32_t height) noexcept {
  store_be32(adrs + kWord6At, height);
}
inline void set_hash(std::uint8_t *adrs, std::uint32_t hash) noexcept { store_be32(adrs + kWord7At, hash); }
inline void set_tree_index(std::uint8_t *adrs, std::uint32_t index) noexcept {
  store_be32(adrs + kWord7At, index);
}

inline void clear_address(std::uint8_t *adrs) noexcept { std::memset(adrs, 0, kAddressBytes); }

// ADRSc: byte 3 (layer), bytes 8..15 (low 64 bits of the tree), byte 19 (type), bytes 20..31.
inline void compress_address(std::uint8_t *out, const std::uint8_t *adrs) noexcept {
  out[0] = adrs[3];
  std::memcpy(out + 1, adrs + 8, 8);
  out[kCompressedTypeByteAt] = adrs[kTypeByteAt];
  std::memcpy(out + 10, adrs + 20, 12);
}

}  // namespace vesk::slhdsa
