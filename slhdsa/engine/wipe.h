// Wiping of the hash states and scratch values that hold SK.seed, SK.prf or values derived from
// them. The slots wipe on every call, so the wipe must be cheap: a memset that the compiler must
// keep, because an empty asm statement afterwards reads the buffer's address and clobbers memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace slhdsa {

inline void wipe(void *ptr, std::size_t len) noexcept {
  std::memset(ptr, 0, len);
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
}

// Wipes a buffer or plain object when the scope ends.
class ScopedWipe {
 public:
  ScopedWipe(void *ptr, std::size_t len) noexcept : ptr_(ptr), len_(len) {}
  template <class T>
  explicit ScopedWipe(T &object) noexcept : ptr_(&object), len_(sizeof(T)) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  }
  ~ScopedWipe() { wipe(ptr_, len_); }
  ScopedWipe(const ScopedWipe &) = delete;
  ScopedWipe &operator=(const ScopedWipe &) = delete;

 private:
  void *ptr_;
  std::size_t len_;
};

}  // namespace slhdsa
