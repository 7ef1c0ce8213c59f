// Wiping of the engine's intermediate values. Signing wipes up to about 120 KB per signature
// (the matrix, the secret vectors and every attempt's values), so the engine uses OpenSSL's
// OPENSSL_cleanse, which stores words instead of single bytes and is never removed as a dead
// store, rather than the byte-wise loop of vesk::secure_zero.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <type_traits>

namespace mldsa {

inline void wipe(void *ptr, std::size_t len) noexcept { OPENSSL_cleanse(ptr, len); }

// Wipes a buffer or a plain object when the scope ends, on every path out of it.
class Wipe {
 public:
  Wipe(void *ptr, std::size_t len) noexcept : ptr_(ptr), len_(len) {}
  template <class T>
  explicit Wipe(T &object) noexcept : ptr_(&object), len_(sizeof(T)) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain data can be wiped bytewise");
  }
  ~Wipe() { wipe(ptr_, len_); }
  Wipe(const Wipe &) = delete;
  Wipe &operator=(const Wipe &) = delete;

 private:
  void *ptr_;
  std::size_t len_;
};

}  // namespace mldsa
