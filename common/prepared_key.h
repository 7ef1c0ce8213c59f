// The storage of a prepared key, shared by the lattice families: one 32-byte-aligned block
// holding a small header (the set, the build that prepared it, whether it holds secrets) and
// the engine's expanded key right after it. A block holding secrets comes from the secure
// allocator, which serves it from the locked pool (common/locked_pool.h) with no system call
// once the pool has grown; every block is wiped when freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "common/locked_pool.h"
#include "common/memory.h"
#include "common/secure.h"

namespace vesk::prepared {

// The alignment the AVX2 layouts of the expanded keys need.
inline constexpr std::size_t kAlignment = 32;

struct alignas(kAlignment) Header {
  std::uint64_t size;  // of the whole block
  std::int32_t set;    // the family's set index
  std::int32_t build;  // the engine build that prepared the key: 0 portable, 1 AVX2
  bool secret;         // a private key (it also holds its public half)
};

// True when a private key with a body of body_size bytes fits a class of the locked pool (the
// front doors check every set at compile time).
constexpr bool pooled(std::size_t body_size) noexcept {
  return locked_pool::class_of(sizeof(Header) + body_size) >= 0;
}

// The expanded key after the header.
inline void *body(Header *key) noexcept { return reinterpret_cast<unsigned char *>(key) + sizeof(Header); }
inline const void *body(const Header *key) noexcept {
  return reinterpret_cast<const unsigned char *>(key) + sizeof(Header);
}

// A zeroed block for a body of body_size bytes with its header filled, or null.
inline Header *allocate(std::size_t body_size, std::int32_t set, std::int32_t build, bool secret) noexcept {
  const std::size_t size = sizeof(Header) + body_size;
  void *block = secret ? secure_alloc_aligned(kAlignment, size) : aligned_alloc(kAlignment, size);
  if (block == nullptr) {
    return nullptr;
  }
  if (!secret) {
    secure_zero(block, size);
  }
  return new (block) Header{size, set, build, secret};
}

// Wipes and frees a block of allocate (null does nothing).
inline void release(Header *key) noexcept {
  if (key == nullptr) {
    return;
  }
  if (key->secret) {
    secure_free(key, key->size);
    return;
  }
  bulk_wipe(key, key->size);
  aligned_free(key);
}

}  // namespace vesk::prepared
