/*
 * Overwrites memory with zeros in ways the compiler may not drop. The byte loop relies on volatile
 * accesses, while the wide routines use ordinary stores in shrinking steps and end with an empty
 * asm statement. They keep no state and accept any alignment.
 */
#include "common/secure.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk {

void secure_zero(void *ptr, std::size_t len) noexcept {
  if (ptr == nullptr || len == 0) {
    return;
  }
  volatile unsigned char *p = static_cast<volatile unsigned char *>(ptr);
  for (std::size_t i = 0; i < len; ++i) {
    p[i] = 0;
  }
}

__attribute__((noinline)) void bulk_wipe(void *ptr, std::size_t len) noexcept {
  if (ptr == nullptr || len == 0) {
    return;
  }
  auto *p = static_cast<unsigned char *>(ptr);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 64 <= len; i += 64) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i + 16), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i + 32), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i + 48), zero);
  }
  // For len 100, one 64-byte round and two of these reach 96, and memset clears the last 4.
  for (; i + 16 <= len; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), zero);
  }
  if (i < len) {
    std::memset(p + i, 0, len - i);
  }
#else
  std::memset(p, 0, len);
#endif
  // The stores above are not volatile, so this barrier alone keeps them when the buffer is never
  // read again.
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
}

#if defined(__x86_64__)
// The target attribute allows AVX2 in this function alone; nothing here checks the processor.
__attribute__((noinline, target("avx2"))) void bulk_wipe_avx2(void *ptr, std::size_t len) noexcept {
  if (ptr == nullptr || len == 0) {
    return;
  }
  auto *p = static_cast<unsigned char *>(ptr);
  const __m256i zero = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 128 <= len; i += 128) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i + 32), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i + 64), zero);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i + 96), zero);
  }
  for (; i + 32 <= len; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + i), zero);
  }
  // Fewer than 32 bytes remain, so one store is enough: len 250 goes 128, 224, 240, then 10 single
  // bytes.
  if (i + 16 <= len) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_setzero_si128());
    i += 16;
  }
  for (; i < len; ++i) {
    p[i] = 0;
  }
  __asm__ __volatile__("" : : "r"(ptr) : "memory");
}
#else
void bulk_wipe_avx2(void *ptr, std::size_t len) noexcept { bulk_wipe(ptr, len); }
#endif

}  // namespace vesk
