// Helpers of the constant-time checks, which run under valgrind's memcheck: secrets are marked
// undefined, and memcheck reports every branch and memory index that depends on them.
#pragma once

#include <valgrind/memcheck.h>

#include <cstddef>
#include <cstdint>

namespace vesk::test {

// Marks n bytes as secret (undefined to memcheck).
inline void secret(const void *p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }

// Marks n bytes as public again.
inline void declassify(const void *p, std::size_t n) { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }

// True when some bit of the n bytes at p is undefined, that is when a secret reached them; the
// test reads the bits without a memcheck report.
inline bool tainted(const void *p, std::size_t n) {
  const auto *bytes = static_cast<const std::uint8_t *>(p);
  std::uint8_t vbits[4096];
  for (std::size_t at = 0; at < n; at += sizeof vbits) {
    const std::size_t chunk = n - at < sizeof vbits ? n - at : sizeof vbits;
    if (VALGRIND_GET_VBITS(bytes + at, vbits, chunk) != 1) {
      return false;
    }
    for (std::size_t i = 0; i < chunk; ++i) {
      if (vbits[i] != 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace vesk::test
