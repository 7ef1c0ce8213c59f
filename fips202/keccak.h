// Keccak-f[1600] on a state of 25 lanes (lane (x, y) at index x + 5y, byte k of the FIPS 202
// state string is byte k mod 8 of lane k / 8, little-endian) and the byte-level helpers that
// move data in and out of one state or four states stored back to back (100 lanes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk::fips202 {

inline constexpr unsigned kShake128Rate = 168;
inline constexpr unsigned kShake256Rate = 136;
inline constexpr unsigned kSha3_256Rate = 136;
inline constexpr unsigned kSha3_512Rate = 72;
inline constexpr std::uint8_t kShakeDomain = 0x1F;
inline constexpr std::uint8_t kSha3Domain = 0x06;

// Keccak-f[1600], 24 rounds, in place (FIPS 202, Algorithm 7 with b = 1600): the variant the
// implementation selector has in force (common/impl.h), BMI2 where the processor has BMI1 and BMI2.
void keccakf1600_permute(std::uint64_t *state) noexcept;

// The two variants, with the same results. The BMI2 one runs only where cpu::bmi2_usable().
void keccakf1600_permute_portable(std::uint64_t *state) noexcept;
void keccakf1600_permute_bmi2(std::uint64_t *state) noexcept;

// Absorbs nblocks whole blocks of rate bytes (72, 104, 136 or 168) from in: for each block, its
// bytes XORed into state bytes 0 .. rate - 1, then Keccak-f[1600]. The same result as
// keccakf1600_xor_bytes and keccakf1600_permute block by block, with the state kept in registers
// between blocks. The variant the selector has in force, and the two variants.
void keccakf1600_absorb_blocks(std::uint64_t *state, const std::uint8_t *in, std::size_t nblocks,
                               unsigned rate) noexcept;
void keccakf1600_absorb_blocks_portable(std::uint64_t *state, const std::uint8_t *in, std::size_t nblocks,
                                        unsigned rate) noexcept;
void keccakf1600_absorb_blocks_bmi2(std::uint64_t *state, const std::uint8_t *in, std::size_t nblocks,
                                    unsigned rate) noexcept;

// Keccak-f[1600] on each of four consecutive 25-lane states, one after the other.
void keccakf1600x4_permute_portable(std::uint64_t *states) noexcept;

// XORs length bytes of data into state bytes offset .. offset + length - 1 (offset + length is
// at most 200). Whole lanes are handled 64 bits at a time.
void keccakf1600_xor_bytes(std::uint64_t *state, const std::uint8_t *data, unsigned offset,
                           unsigned length) noexcept;

// Copies state bytes offset .. offset + length - 1 to out.
void keccakf1600_extract_bytes(const std::uint64_t *state, std::uint8_t *out, unsigned offset,
                               unsigned length) noexcept;

// The same on four states: data j goes to (comes from) state j, lanes 25j .. 25j + 24.
void keccakf1600x4_xor_bytes(std::uint64_t *states, const std::uint8_t *data0, const std::uint8_t *data1,
                             const std::uint8_t *data2, const std::uint8_t *data3, unsigned offset,
                             unsigned length) noexcept;
void keccakf1600x4_extract_bytes(const std::uint64_t *states, std::uint8_t *out0, std::uint8_t *out1,
                                 std::uint8_t *out2, std::uint8_t *out3, unsigned offset,
                                 unsigned length) noexcept;

}  // namespace vesk::fips202
