// Locked zeroed blocks, aligned blocks and the byte-wise constant-time helpers shared by the
// exported service functions of all three families.
#pragma once

#include <cstdint>

namespace vesk {

void *secure_alloc(std::uint64_t len) noexcept;
// secure_alloc's zeroed, locked block at an alignment that aligned_alloc accepts. A length and
// alignment that the locked pool serves (common/locked_pool.h) take a pool block, with no system
// call once its chunk is mapped; other requests, and those the pool cannot serve, take a heap
// block as secure_alloc does. Null when the allocation fails.
void *secure_alloc_aligned(std::uint64_t alignment, std::uint64_t len) noexcept;
// Wipes, unlocks and frees a block of secure_alloc or secure_alloc_aligned; a pool block is
// wiped and returned to the pool.
void secure_free(void *ptr, std::uint64_t len) noexcept;
void *aligned_alloc(std::uint64_t alignment, std::uint64_t size) noexcept;
void aligned_free(void *ptr) noexcept;

// -1 for a null buffer, 0 for length 0 or equal bytes, 1 when they differ.
std::int32_t constant_time_compare(const void *a, const void *b, std::uint64_t len) noexcept;
// out = condition != 0 ? a : b, byte by byte; nothing for null pointers or length 0.
void constant_time_select(void *out, const void *a, const void *b, std::uint64_t len,
                          std::int32_t condition) noexcept;

}  // namespace vesk
