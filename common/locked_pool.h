// A process-wide pool of locked memory for long-lived secrets (prepared private keys), so that
// taking and returning a block makes no system call once its chunk is mapped.
//
// Each size class reserves its own address range on first use (mmap, no access, excluded from
// core dumps and from transparent huge pages) and commits it one chunk at a time (mprotect, then
// mlock, whose result is ignored as the secure allocator ignores it). A chunk is carved into
// blocks of the class's size, each a whole number of pages, so every block is page-aligned. Free
// blocks sit on a lock-free stack per class: a 64-bit head holding the top block's index and a
// tag bumped by every change (against ABA), with the links kept outside the blocks so that a
// stale reader never touches a block in use. Growing a class takes the class's mutex (the slow
// path); chunks are never unmapped.
//
// A block is zero when it is handed out: committed pages come zeroed from the system and a
// returned block is wiped (the secure allocator's byte loop over the length it was taken with).
// Under AddressSanitizer the pool serves nothing, so that the sanitizer's heap checks and its
// leak checker see every secret block on the heap.
#pragma once

#include <cstdint>

namespace vesk::locked_pool {

struct SizeClass {
  std::uint32_t block_bytes;   // a multiple of the page size
  std::uint32_t chunk_blocks;  // blocks committed at a time
  std::uint32_t capacity;      // blocks the class's reservation holds
};

// The classes, by prepared private-key block (header and body): ML-KEM-512 and -768, ML-KEM-1024,
// ML-DSA-44, ML-DSA-65, ML-DSA-87. The front doors check at compile time that each set fits.
inline constexpr SizeClass kClasses[] = {
    {8 << 10, 16, 4096}, {16 << 10, 8, 2048}, {36 << 10, 4, 1024}, {56 << 10, 4, 1024}, {88 << 10, 2, 1024},
};
inline constexpr int kClassCount = sizeof kClasses / sizeof kClasses[0];

// Every block starts on a page.
inline constexpr std::uint64_t kBlockAlignment = 4096;

// The smallest class holding len bytes, or -1.
constexpr int class_of(std::uint64_t len) noexcept {
  for (int c = 0; c < kClassCount; ++c) {
    if (len <= kClasses[c].block_bytes) {
      return c;
    }
  }
  return -1;
}

// A zeroed block of at least len bytes (1 to the largest class), aligned to kBlockAlignment.
// Null when the pool has no block for len (no class that large, the class's range exhausted or
// refused by the system, or AddressSanitizer), and then the caller may use the heap instead; or
// null with *refused set when the program's refusal hook refused it, which is an allocation
// failure.
void *take(std::uint64_t len, bool *refused) noexcept;

// When ptr is a block of take: wipes its first len bytes and returns it to its class, true.
// Otherwise false, and nothing is done.
bool give_back(void *ptr, std::uint64_t len) noexcept;

}  // namespace vesk::locked_pool

// A program may define this function (the allocation-failure tests do): the pool then calls it
// once for each block it is about to hand out, and a nonzero result refuses that block as an
// allocator refuses a request.
extern "C" __attribute__((weak, visibility("default"))) int vesk_locked_pool_refuse(void);
