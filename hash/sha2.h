// SHA-2 (FIPS 180-4) on the exported context records sha2_256_ctx and sha2_512_ctx: the hidden
// implementations behind the exported sha2_* functions, for callers inside the library. The
// chaining value `state` is always kept in digest byte order (big-endian words), so a digest is the
// leading bytes of `state` and a context forks by copying.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/hash.h"

namespace vesk::hash {

void sha256_init(sha2_256_ctx *ctx) noexcept;
void sha224_init(sha2_256_ctx *ctx) noexcept;
void sha256_update(sha2_256_ctx *ctx, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha256_compress(sha2_256_ctx *ctx) noexcept;
void sha256_final_pad(sha2_256_ctx *ctx) noexcept;
void sha256_final_len(sha2_256_ctx *ctx, std::uint8_t *out, std::uint64_t len) noexcept;
void sha256_copy(sha2_256_ctx *dst, const sha2_256_ctx *src) noexcept;

void sha512_init(sha2_512_ctx *ctx) noexcept;
void sha384_init(sha2_512_ctx *ctx) noexcept;
void sha512_224_init(sha2_512_ctx *ctx) noexcept;
void sha512_256_init(sha2_512_ctx *ctx) noexcept;
void sha512_update(sha2_512_ctx *ctx, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha512_compress(sha2_512_ctx *ctx) noexcept;
void sha512_final_pad(sha2_512_ctx *ctx) noexcept;
void sha512_final_len(sha2_512_ctx *ctx, std::uint8_t *out, std::uint64_t len) noexcept;
void sha512_copy(sha2_512_ctx *dst, const sha2_512_ctx *src) noexcept;

// One-shot digests: SHA-256 (32 bytes), SHA-224 (28), SHA-512 (64), SHA-384 (48),
// SHA-512/224 (28), SHA-512/256 (32).
void sha256(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha224(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha512(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha384(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha512_224(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;
void sha512_256(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept;

}  // namespace vesk::hash
