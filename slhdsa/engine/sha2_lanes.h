// SHA-256 and SHA-512 compressions on chaining values held as native words, for the SLH-DSA
// engine's batched hashing: a portable form, the SHA extensions (one stream over several blocks,
// or two to four independent streams interleaved), an AVX2 8-way SHA-256 and an AVX2 4-way
// SHA-512. Every variant gives exactly the FIPS 180-4 compression; the exported SHA-2 functions
// stay the portable code of hash/.
#pragma once

#include <cstddef>
#include <cstdint>

#define VESK_SHANI_FN __attribute__((target("sha,sse4.1")))

namespace vesk::slhdsa {

inline constexpr std::size_t kSha256BlockBytes = 64;
inline constexpr std::size_t kSha512BlockBytes = 128;

// Chaining values as eight native words (a .. h).
using Sha256State = std::uint32_t[8];
using Sha512State = std::uint64_t[8];

// Big-endian bytes of a chaining value (the digest byte order of sha2_256_ctx::state) and back.
void sha256_state_from_bytes(std::uint32_t *words, const std::uint8_t *bytes) noexcept;
void sha256_state_to_bytes(std::uint8_t *bytes, const std::uint32_t *words, std::size_t len) noexcept;
void sha512_state_from_bytes(std::uint64_t *words, const std::uint8_t *bytes) noexcept;
void sha512_state_to_bytes(std::uint8_t *bytes, const std::uint64_t *words, std::size_t len) noexcept;

// state <- compress(state, block) for nblocks consecutive 64-byte (128-byte) blocks.
void sha256_blocks_portable(std::uint32_t *state, const std::uint8_t *blocks, std::size_t nblocks) noexcept;
void sha512_blocks_portable(std::uint64_t *state, const std::uint8_t *blocks, std::size_t nblocks) noexcept;

// Independent compressions from one shared chaining value: out[i] = compress(iv, blocks[i]) for
// i < count. The portable forms take any count; the others at most their width.
void sha256_many_portable(const std::uint32_t *iv, const std::uint8_t *const *blocks, std::uint32_t (*out)[8],
                          std::size_t count) noexcept;
void sha512_many_portable(const std::uint64_t *iv, const std::uint8_t *const *blocks, std::uint64_t (*out)[8],
                          std::size_t count) noexcept;

// The SHA extensions (sha256rnds2, sha256msg1, sha256msg2). Run only where
// vesk::cpu::sha_ni_usable() holds.
void sha256_blocks_shani(std::uint32_t *state, const std::uint8_t *blocks, std::size_t nblocks) noexcept;
inline constexpr std::size_t kShaNiMaxStreams = 4;
void sha256_many_shani(const std::uint32_t *iv, const std::uint8_t *const *blocks, std::uint32_t (*out)[8],
                       std::size_t count) noexcept;
// WOTS+ chain steps on at most kShaNiMaxStreams blocks ADRSc || value || padding (the hash
// address in bytes kChainHashAt .. kChainHashAt + 3, the n-byte value from kChainValueAt, with
// 16 <= n <= 32): each of `steps` steps replaces the value of every block by the first n bytes
// of compress(iv, block) and adds one to its hash address. The run stays in registers.
inline constexpr std::size_t kChainHashAt = 18;
inline constexpr std::size_t kChainValueAt = 22;
void sha256_chain_steps_shani(const std::uint32_t *iv, std::uint8_t *const *blocks, std::size_t count,
                              std::size_t n, std::uint32_t steps) noexcept;

// AVX2: eight SHA-256 or four SHA-512 compressions, one per 32-bit (64-bit) vector element.
// Run only where vesk::cpu::avx2_usable() holds.
inline constexpr std::size_t kAvx2Sha256Lanes = 8;
inline constexpr std::size_t kAvx2Sha512Lanes = 4;
void sha256_many_avx2(const std::uint32_t *iv, const std::uint8_t *const *blocks, std::uint32_t (*out)[8],
                      std::size_t count) noexcept;
void sha512_many_avx2(const std::uint64_t *iv, const std::uint8_t *const *blocks, std::uint64_t (*out)[8],
                      std::size_t count) noexcept;

}  // namespace vesk::slhdsa
