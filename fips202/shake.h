// SHA-3 and SHAKE (FIPS 202) on single Keccak states, as the lattice engines use them: the
// absorb-once and block-squeeze form of the ML-KEM builds and the incremental form of the ML-DSA
// builds. Shared by the portable and AVX2 builds of both families, which differ only in their
// 4-way permutation (fips202/shake_x4.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fips202/keccak.h"

namespace vesk::fips202 {

// Absorb-once: zeroes the 25 lanes, absorbs the whole input at the given rate and adds the
// padding (domain byte at the end of the message, 0x80 at rate - 1; one byte domain | 0x80 when
// they coincide). Stops without the final permutation: every squeeze begins with one.
void mlk_keccak_absorb_once(std::uint64_t *state, unsigned rate, const std::uint8_t *input, std::size_t inlen,
                            std::uint8_t domain) noexcept;

// For each block: permute, then copy rate bytes to out + rate * i.
void squeezeblocks(std::uint8_t *out, std::size_t nblocks, std::uint64_t *state, unsigned rate) noexcept;

// One-shot SHAKE256 of any output length on a local state that is wiped before return.
void shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *input, std::size_t inlen) noexcept;

// One-shot SHA3-256 (32-byte digest) and SHA3-512 (64-byte digest).
void sha3_256(std::uint8_t *out, const std::uint8_t *input, std::size_t inlen) noexcept;
void sha3_512(std::uint8_t *out, const std::uint8_t *input, std::size_t inlen) noexcept;

// Incremental SHAKE on 25 lanes and a byte position pos (0 .. rate) within the current block.
// After absorb, pos < rate: a block that becomes full is permuted at once. finalize pads and sets
// pos to rate, so the first squeeze starts with a permutation.
void incremental_init(std::uint64_t *state, std::uint32_t *pos) noexcept;
void incremental_absorb(std::uint64_t *state, std::uint32_t *pos, unsigned rate, const std::uint8_t *input,
                        std::size_t inlen) noexcept;
void incremental_finalize(std::uint64_t *state, std::uint32_t *pos, unsigned rate) noexcept;
void incremental_squeeze(std::uint8_t *out, std::size_t outlen, std::uint64_t *state, std::uint32_t *pos,
                         unsigned rate) noexcept;

// One-shot SHAKE256 through the incremental form (init, absorb, finalize, squeeze) on a local
// context that is wiped before return.
void mld_shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *input,
                  std::size_t inlen) noexcept;

}  // namespace vesk::fips202
