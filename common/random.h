// The library's one random source: OpenSSL's RAND_bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Fills buf with len random bytes: 0 on success, -1 for a null buffer, a zero length or a
// generator failure (after which one OpenSSL error entry is discarded). Requests larger than
// RAND_bytes accepts in one call are filled completely in chunks.
int random_bytes(std::uint8_t *buf, std::uint64_t len) noexcept;

// Start-up self-test: draws 32 bytes; -1 if the generator fails or they are all zero, else 0.
int random_self_test() noexcept;

}  // namespace vesk
