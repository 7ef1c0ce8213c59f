// Wiping of the engine's secret working areas. The engine wipes several kilobytes per operation
// (matrix, noise, products, hash buffers), so it uses OPENSSL_cleanse, whose word-wide stores the
// compiler cannot remove, rather than the byte-at-a-time loop of the public wipe service.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <type_traits>

namespace mlkem {

inline void wipe(void *ptr, std::size_t len) noexcept { OPENSSL_cleanse(ptr, len); }

// Wipes a byte range, or a plain object, when the scope ends, on every path out of it.
class WipeGuard {
 public:
  WipeGuard(void *ptr, std::size_t len) noexcept : ptr_(ptr), len_(len) {}
  template <class T>
  explicit WipeGuard(T &object) noexcept : ptr_(&object), len_(sizeof(T)) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  }
  ~WipeGuard() { wipe(ptr_, len_); }
  WipeGuard(const WipeGuard &) = delete;
  WipeGuard &operator=(const WipeGuard &) = delete;

 private:
  void *ptr_;
  std::size_t len_;
};

}  // namespace mlkem
