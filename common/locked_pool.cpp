#include "common/locked_pool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <mutex>

#include "common/secure.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_POOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_POOL_UNDER_ASAN 1
#endif
#endif

namespace vesk::locked_pool {

namespace {

#ifdef VESK_POOL_UNDER_ASAN
constexpr bool kEnabled = false;
#else
constexpr bool kEnabled = true;
#endif

constexpr std::uint32_t kPageBytes = 4096;

constexpr bool classes_well_formed() {
  for (int c = 0; c < kClassCount; ++c) {
    const SizeClass &k = kClasses[c];
    if (k.block_bytes % kPageBytes != 0 || k.chunk_blocks == 0 || k.capacity % k.chunk_blocks != 0) {
      return false;
    }
    if (c > 0 && k.block_bytes <= kClasses[c - 1].block_bytes) {
      return false;
    }
  }
  return true;
}
static_assert(classes_well_formed(), "classes grow, and hold whole pages and whole chunks");
static_assert(kBlockAlignment == kPageBytes);

constexpr std::uint32_t link_offset(int c) {
  std::uint32_t offset = 0;
  for (int i = 0; i < c; ++i) {
    offset += kClasses[i].capacity;
  }
  return offset;
}

// The head word of a class's free stack: the top block's index + 1 (0: empty) in the low half,
// the tag in the high half.
constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;
constexpr std::uint64_t kTagStep = std::uint64_t{1} << 32;

struct alignas(64) ClassState {
  std::atomic<std::uint64_t> head{0};
  std::atomic<unsigned char *> base{nullptr};  // the reservation, published once
  std::mutex grow_lock;                        // guards committed and the reservation's creation
  std::uint32_t committed = 0;                 // blocks committed so far
};

constinit ClassState g_classes[kClassCount];
// Each block's link: the index + 1 of the block below it on the free stack.
constinit std::atomic<std::uint32_t> g_links[link_offset(kClassCount)];

std::atomic<std::uint32_t> &link(int c, std::uint32_t index) noexcept {
  return g_links[link_offset(c) + index];
}

std::uint64_t span_of(int c) noexcept {
  return std::uint64_t{kClasses[c].block_bytes} * kClasses[c].capacity;
}

void *block_at(unsigned char *base, int c, std::uint32_t index) noexcept {
  return base + std::uint64_t{kClasses[c].block_bytes} * index;
}

// Pushes the chain first..last (already linked from first down to last) onto the class's stack.
void push_chain(int c, std::uint32_t first, std::uint32_t last) noexcept {
  ClassState &state = g_classes[c];
  std::uint64_t head = state.head.load(std::memory_order_relaxed);
  for (;;) {
    link(c, last).store(static_cast<std::uint32_t>(head & kIndexMask), std::memory_order_relaxed);
    const std::uint64_t desired = ((head & ~kIndexMask) + kTagStep) | (first + 1);
    if (state.head.compare_exchange_weak(head, desired, std::memory_order_release,
                                         std::memory_order_relaxed)) {
      return;
    }
  }
}

// The top block of the class's stack, or null when it is empty.
void *pop(int c) noexcept {
  ClassState &state = g_classes[c];
  std::uint64_t head = state.head.load(std::memory_order_acquire);
  for (;;) {
    const std::uint32_t top = static_cast<std::uint32_t>(head & kIndexMask);
    if (top == 0) {
      return nullptr;
    }
    const std::uint32_t below = link(c, top - 1).load(std::memory_order_relaxed);
    const std::uint64_t desired = ((head & ~kIndexMask) + kTagStep) | below;
    if (state.head.compare_exchange_weak(head, desired, std::memory_order_acquire,
                                         std::memory_order_acquire)) {
      return block_at(state.base.load(std::memory_order_relaxed), c, top - 1);
    }
  }
}

// The slow path: a block of a newly committed chunk (the others go onto the stack), one that
// another thread freed meanwhile, or null when the class cannot grow.
void *grow(int c) noexcept {
  ClassState &state = g_classes[c];
  const std::lock_guard<std::mutex> lock(state.grow_lock);
  if (void *block = pop(c)) {
    return block;
  }
  unsigned char *base = state.base.load(std::memory_order_relaxed);
  if (base == nullptr) {
    void *range = mmap(nullptr, span_of(c), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
      return nullptr;
    }
    // Neither is needed for the blocks to be valid: left out of core dumps, and never part of a
    // transparent huge page (whose split a later lock or unlock would pay).
    (void)madvise(range, span_of(c), MADV_DONTDUMP);
    (void)madvise(range, span_of(c), MADV_NOHUGEPAGE);
    base = static_cast<unsigned char *>(range);
    state.base.store(base, std::memory_order_release);
  }
  const SizeClass &k = kClasses[c];
  if (state.committed == k.capacity) {
    return nullptr;
  }
  const std::uint32_t first = state.committed;
  void *chunk = block_at(base, c, first);
  const std::uint64_t chunk_bytes = std::uint64_t{k.block_bytes} * k.chunk_blocks;
  if (mprotect(chunk, chunk_bytes, PROT_READ | PROT_WRITE) != 0) {
    return nullptr;
  }
  (void)mlock(chunk, chunk_bytes);  // a chunk whose pages stay unlocked is still valid
  state.committed += k.chunk_blocks;
  const std::uint32_t last = first + k.chunk_blocks - 1;
  if (last > first) {
    for (std::uint32_t i = first + 1; i < last; ++i) {
      link(c, i).store(i + 2, std::memory_order_relaxed);
    }
    push_chain(c, first + 1, last);
  }
  return chunk;
}

// The class whose reservation holds ptr, or -1.
int owner_of(const void *ptr) noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(ptr);
  for (int c = 0; c < kClassCount; ++c) {
    const auto base = reinterpret_cast<std::uintptr_t>(g_classes[c].base.load(std::memory_order_acquire));
    if (base != 0 && address - base < span_of(c)) {
      return c;
    }
  }
  return -1;
}

}  // namespace

void *take(std::uint64_t len, bool *refused) noexcept {
  *refused = false;
  const int c = class_of(len);
  if (!kEnabled || len == 0 || c < 0) {
    return nullptr;
  }
  if (vesk_locked_pool_refuse != nullptr && vesk_locked_pool_refuse() != 0) {
    *refused = true;
    return nullptr;
  }
  if (void *block = pop(c)) {
    return block;
  }
  return grow(c);
}

bool give_back(void *ptr, std::uint64_t len) noexcept {
  if (!kEnabled) {
    return false;
  }
  const int c = owner_of(ptr);
  if (c < 0) {
    return false;
  }
  const std::uint32_t block_bytes = kClasses[c].block_bytes;
  secure_zero(ptr, len < block_bytes ? len : block_bytes);
  const std::ptrdiff_t offset =
      static_cast<unsigned char *>(ptr) - g_classes[c].base.load(std::memory_order_relaxed);
  const auto index = static_cast<std::uint32_t>(static_cast<std::uint64_t>(offset) / block_bytes);
  push_chain(c, index, index);
  return true;
}

}  // namespace vesk::locked_pool
