// Wiping of secrets and the scope guards that make every return path wipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vesk {

// Writes 0 to each byte, one at a time in increasing address order, through a volatile access,
// so that the stores are never removed as dead stores. Null or zero length does nothing.
void secure_zero(void *ptr, std::size_t len) noexcept;

// Wide wipe for the engines' large working areas (matrices, noise, products, hash states): 16-byte
// stores of the baseline instruction set (SSE2 on x86-64; memset elsewhere), then a compiler
// barrier that makes them observable, so that they are never removed as dead stores. A routine
// of its own (never inlined), so that a profile shows its share. Null or zero length does
// nothing.
void bulk_wipe(void *ptr, std::size_t len) noexcept;

// The same stores as bulk_wipe with 32-byte AVX2 stores, for the AVX2 builds of the engines,
// which choose it through the selector (they run only where the processor has AVX2). Never
// inlined either, so that a profile shows its share.
void bulk_wipe_avx2(void *ptr, std::size_t len) noexcept;

// Word-wide clear for small states wiped on hot paths (hash contexts, chain states): 8-byte
// stores of a zero the optimizer cannot see (so that it neither calls memset nor starts a
// `rep stos`, whose start-up costs more than a 200-byte state's stores), the byte tail, then a
// compiler barrier that makes the stores observable, so they are never dropped as dead stores;
// inlined where it is used.
inline void quick_wipe(void *ptr, std::size_t len) noexcept {
  auto *p = static_cast<unsigned char *>(ptr);
  std::uint64_t zero = 0;
  __asm__("" : "+r"(zero));
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    std::memcpy(p + i, &zero, 8);
  }
  for (; i < len; ++i) {
    p[i] = static_cast<unsigned char>(zero);
  }
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
}

// Wipes a byte range, or a plain object, when the scope ends, on every path out of it.
template <void (*WipeFn)(void *, std::size_t) noexcept>
class BasicWipeGuard {
 public:
  BasicWipeGuard(void *ptr, std::size_t len) noexcept : ptr_(ptr), len_(len) {}
  template <class T>
  explicit BasicWipeGuard(T &object) noexcept : ptr_(&object), len_(sizeof(T)) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  }
  ~BasicWipeGuard() { WipeFn(ptr_, len_); }
  BasicWipeGuard(const BasicWipeGuard &) = delete;
  BasicWipeGuard &operator=(const BasicWipeGuard &) = delete;

 private:
  void *ptr_;
  std::size_t len_;
};

using WipeGuard = BasicWipeGuard<secure_zero>;      // the byte loop
using BulkWipeGuard = BasicWipeGuard<bulk_wipe>;    // 16-byte stores and barrier
using QuickWipeGuard = BasicWipeGuard<quick_wipe>;  // memset and barrier

// A plain value that wipes itself when it goes out of scope.
template <class T>
struct Wiped {
  static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  T value{};
  Wiped() = default;
  Wiped(const Wiped &) = delete;
  Wiped &operator=(const Wiped &) = delete;
  ~Wiped() { secure_zero(&value, sizeof(T)); }
  T *operator->() noexcept { return &value; }
  const T *operator->() const noexcept { return &value; }
  T &operator*() noexcept { return value; }
  const T &operator*() const noexcept { return value; }
};

}  // namespace vesk
