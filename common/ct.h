// Constant-time building blocks: masks from conditions, selection and comparison without
// branches or memory indices that depend on the values involved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::ct {

// Hides a value from the optimizer so that a mask computed from it is not turned back into a
// branch. The empty asm has no cost at run time.
template <class T>
inline T value_barrier(T v) noexcept {
  __asm__ volatile("" : "+r"(v));
  return v;
}

// All ones when v != 0, else 0.
inline std::uint64_t mask_nonzero_u64(std::uint64_t v) noexcept {
  v = value_barrier(v);
  return static_cast<std::uint64_t>(0) - ((v | (static_cast<std::uint64_t>(0) - v)) >> 63);
}
inline std::uint32_t mask_nonzero_u32(std::uint32_t v) noexcept {
  v = value_barrier(v);
  return static_cast<std::uint32_t>(0) - ((v | (static_cast<std::uint32_t>(0) - v)) >> 31);
}
inline std::uint8_t mask_nonzero_u8(std::uint64_t v) noexcept {
  return static_cast<std::uint8_t>(mask_nonzero_u64(v));
}

// The constant-time comparison of len bytes: 0x00 when equal, 0xFF otherwise. Every byte is read,
// and the time depends on the length only. Beside the OR accumulator runs an XOR accumulator; the
// mask goes through a value barrier and back, so the compiler cannot end the loop early once the
// OR is all ones.
inline std::uint8_t compare_mask(const std::uint8_t *a, const std::uint8_t *b, std::size_t len) noexcept {
  std::uint8_t r = 0, s = 0;
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint8_t d = static_cast<std::uint8_t>(a[i] ^ b[i]);
    r = static_cast<std::uint8_t>(r | d);
    s = static_cast<std::uint8_t>(s ^ d);
  }
  const std::uint8_t mask = mask_nonzero_u8(r);
  return static_cast<std::uint8_t>(value_barrier(static_cast<std::uint8_t>(mask ^ s)) ^ s);
}

// out[i] = (mask & a[i]) | (~mask & b[i]); mask must be 0x00 or 0xFF. out may alias a or b.
inline void select_bytes(std::uint8_t *out, const std::uint8_t *a, const std::uint8_t *b, std::size_t len,
                         std::uint8_t mask) noexcept {
  mask = value_barrier(mask);
  for (std::size_t i = 0; i < len; ++i) {
    out[i] = static_cast<std::uint8_t>((a[i] & mask) | (b[i] & static_cast<std::uint8_t>(~mask)));
  }
}

// Copies src over dst when mask is 0xFF, keeps dst when it is 0x00.
inline void cmov_bytes(std::uint8_t *dst, const std::uint8_t *src, std::size_t len,
                       std::uint8_t mask) noexcept {
  select_bytes(dst, src, dst, len, mask);
}

}  // namespace vesk::ct
