// The byte-oriented SHA-3 / SHAKE interface (FIPS 202) of the hash-based engine, on the exported
// sha3_ctx record: the hidden implementations behind the exported sha3_* / shake* functions, for
// callers inside the library. Input bytes are XORed straight into the byte view of the state and
// output read straight from it; a full block is permuted as soon as it is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/hash.h"

namespace vesk::hash {

// Keccak-f[1600] (24 rounds) on the 25 lanes in place.
void keccak_permute(std::uint64_t *state) noexcept;

// digest_len: the SHA-3 digest length (28, 32, 48, 64), or the SHAKE strength (16, 32).
void sha3_init(sha3_ctx *ctx, std::size_t digest_len) noexcept;
void sha3_update(sha3_ctx *ctx, const std::uint8_t *in, std::size_t len) noexcept;
void sha3_final(sha3_ctx *ctx, std::uint8_t *out) noexcept;
void shake_out(sha3_ctx *ctx, std::uint8_t *out, std::size_t len) noexcept;
void sha3(std::uint8_t *out, std::size_t digest_len, const std::uint8_t *in, std::size_t len) noexcept;
void shake(std::uint8_t *out, std::size_t out_len, const std::uint8_t *in, std::size_t len,
           std::size_t strength) noexcept;

// Block-wise absorb and squeeze on a bare lane array (rate a multiple of 8).
std::size_t sha3_absorb_blocks(std::uint64_t *state, const std::uint8_t *in, std::size_t len,
                               std::size_t rate) noexcept;
void sha3_squeeze_lanes(std::uint64_t *state, std::uint8_t *out, std::size_t len, std::size_t rate,
                        int next) noexcept;

}  // namespace vesk::hash
