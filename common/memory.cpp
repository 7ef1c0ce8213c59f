#include "common/memory.h"

#include <sys/mman.h>

#include <cstdlib>

#include "common/ct.h"
#include "common/locked_pool.h"
#include "common/secure.h"

namespace vesk {

namespace {

void *zero_and_lock(void *block, std::uint64_t len) noexcept {
  if (block == nullptr) {
    return nullptr;
  }
  secure_zero(block, len);
  (void)mlock(block, len);  // a block whose pages stay unlocked is still valid
  return block;
}

// posix_memalign's condition on an alignment: a power-of-two multiple of the pointer size.
bool valid_alignment(std::uint64_t alignment) noexcept {
  return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment % sizeof(void *) == 0;
}

}  // namespace

void *secure_alloc(std::uint64_t len) noexcept {
  if (len == 0) {
    return nullptr;
  }
  return zero_and_lock(std::malloc(len), len);
}

void *secure_alloc_aligned(std::uint64_t alignment, std::uint64_t len) noexcept {
  if (valid_alignment(alignment) && alignment <= locked_pool::kBlockAlignment) {
    bool refused = false;
    if (void *block = locked_pool::take(len, &refused)) {
      return block;
    }
    if (refused) {
      return nullptr;
    }
  }
  return zero_and_lock(aligned_alloc(alignment, len), len);
}

void secure_free(void *ptr, std::uint64_t len) noexcept {
  if (ptr == nullptr || locked_pool::give_back(ptr, len)) {
    return;
  }
  secure_zero(ptr, len);
  (void)munlock(ptr, len);
  std::free(ptr);
}

void *aligned_alloc(std::uint64_t alignment, std::uint64_t size) noexcept {
  // posix_memalign refuses (EINVAL) an alignment that is not a power-of-two multiple of the
  // pointer size; answer that case here the same way, without handing it to the allocator.
  if (!valid_alignment(alignment) || size == 0) {
    return nullptr;
  }
  void *block = nullptr;
  if (posix_memalign(&block, alignment, size) != 0) {
    return nullptr;
  }
  return block;
}

void aligned_free(void *ptr) noexcept {
  if (ptr != nullptr) {
    std::free(ptr);
  }
}

std::int32_t constant_time_compare(const void *a, const void *b, std::uint64_t len) noexcept {
  if (a == nullptr || b == nullptr) {
    return -1;
  }
  if (len == 0) {
    return 0;
  }
  const std::uint8_t mask =
      ct::compare_mask(static_cast<const std::uint8_t *>(a), static_cast<const std::uint8_t *>(b), len);
  return static_cast<std::int32_t>(mask & 1u);
}

void constant_time_select(void *out, const void *a, const void *b, std::uint64_t len,
                          std::int32_t condition) noexcept {
  if (out == nullptr || a == nullptr || b == nullptr || len == 0) {
    return;
  }
  const std::uint8_t mask = ct::mask_nonzero_u8(static_cast<std::uint32_t>(condition));
  ct::select_bytes(static_cast<std::uint8_t *>(out), static_cast<const std::uint8_t *>(a),
                   static_cast<const std::uint8_t *>(b), len, mask);
}

}  // namespace vesk
