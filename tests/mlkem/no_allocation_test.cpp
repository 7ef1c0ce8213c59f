// Key generation, encapsulation and decapsulation allocate nothing: this program replaces the C
// allocator and the C++ allocation operators with counting forwarders and runs the deterministic
// operations of every set, through the engine instances and the front door. (The random forms
// add only the OpenSSL generator, whose internal state is OpenSSL's business.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "vesk/engine/mlkem.h"
#include "vesk/kem.h"
#include "vesk/prepared.h"

// The sanitizers bring their own allocators, which a replacement of malloc would bypass.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VESK_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef VESK_COUNT_ALLOCATIONS
#define VESK_COUNT_ALLOCATIONS 1
#endif

namespace {
long g_allocations = 0;
}

#if VESK_COUNT_ALLOCATIONS
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
void *malloc(std::size_t n) {
  ++g_allocations;
  return __libc_malloc(n);
}
void *calloc(std::size_t n, std::size_t m) {
  ++g_allocations;
  return __libc_calloc(n, m);
}
void *realloc(void *p, std::size_t n) {
  ++g_allocations;
  return __libc_realloc(p, n);
}
void *__libc_memalign(std::size_t, std::size_t);
int posix_memalign(void **out, std::size_t alignment, std::size_t n) {
  ++g_allocations;
  *out = __libc_memalign(alignment, n);
  return *out != nullptr ? 0 : 12;  // ENOMEM
}
void free(void *p) { __libc_free(p); }
}
void *operator new(std::size_t n) {
  void *p = malloc(n == 0 ? 1 : n);
  if (p == nullptr) {
    std::abort();
  }
  return p;
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, std::size_t) noexcept { free(p); }
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MlKemNoAllocation, DeterministicOperationsOfEverySet) {
  if (!VESK_COUNT_ALLOCATIONS) {
    GTEST_SKIP() << "the sanitizer runtime owns the allocator";
  }
  {
    // The counter sees allocations.
    const long before = g_allocations;
    void *probe = std::malloc(16);
    __asm__ volatile("" : : "r"(probe) : "memory");
    std::free(probe);
    ASSERT_EQ(g_allocations, before + 1);
  }
  const struct {
    int32_t level;
    std::size_t pk, sk, ct;
    int (*keypair_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
    int (*enc_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
    int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
    const VESK_KEM *record;
  } sets[] = {
      {1, 800, 1632, 768, mlkem_ref512_keypair_derand, mlkem_ref512_enc_derand, mlkem_ref512_dec,
       &mlkem_512_kem},
      {3, 1184, 2400, 1088, mlkem_ref768_keypair_derand, mlkem_ref768_enc_derand, mlkem_ref768_dec,
       &mlkem_768_kem},
      {5, 1568, 3168, 1568, mlkem_ref1024_keypair_derand, mlkem_ref1024_enc_derand, mlkem_ref1024_dec,
       &mlkem_1024_kem},
  };
  for (const auto &s : sets) {
    SCOPED_TRACE(s.level);
    Bytes pk(s.pk), sk(s.sk), ct(s.ct), ss(32), ss2(32), seed(64, 0x21), m(32, 0x43);
    mlk_cpu_init();  // the feature cache is filled once, outside the counted region
    const long before = g_allocations;
    ASSERT_EQ(s.keypair_derand(pk.data(), sk.data(), seed.data()), 0);
    ASSERT_EQ(s.enc_derand(ct.data(), ss.data(), pk.data(), m.data()), 0);
    ASSERT_EQ(s.dec(ss2.data(), ct.data(), sk.data()), 0);
    ct[0] ^= 1;
    ASSERT_EQ(s.dec(ss2.data(), ct.data(), sk.data()), 0);  // the implicit-rejection path
    ASSERT_EQ(VESK_KEM_keypair_from_seed(s.level, pk.data(), sk.data(), seed.data()), 0);
    ASSERT_EQ(VESK_KEM_encaps_derand(s.record, ct.data(), ss.data(), pk.data(), m.data()), 0);
    ASSERT_EQ(VESK_KEM_decapsulate(s.level, ss2.data(), ct.data(), sk.data()), 0);
    const long during = g_allocations - before;
    EXPECT_EQ(during, 0);
    EXPECT_EQ(ss, ss2);
  }
}

// A prepared encapsulation key is one heap allocation, made at preparation; a decapsulation key
// is a block of the locked pool, no heap allocation; their operations make none.
TEST(MlKemNoAllocation, PreparedKeysAllocateAtPreparationOnlyAndOperateWithoutAllocating) {
  if (!VESK_COUNT_ALLOCATIONS) {
    GTEST_SKIP() << "the sanitizer runtime owns the allocator";
  }
  for (const int32_t level : {1, 3, 5}) {
    SCOPED_TRACE(level);
    Bytes pk(VESK_KEM_get_public_key_size(level)), sk(VESK_KEM_get_secret_key_size(level));
    Bytes ct(VESK_KEM_get_ciphertext_size(level)), ss(32), ss2(32), seed(64, 0x21), m(32, 0x43);
    ASSERT_EQ(VESK_KEM_keypair_from_seed(level, pk.data(), sk.data(), seed.data()), 0);
    mlk_cpu_init();
    long before = g_allocations;
    VESK_KEM_PREPARED *dk = VESK_KEM_prepare_decapsulation_key(level, sk.data(), sk.size(), nullptr);
    EXPECT_EQ(g_allocations - before, 0);
    before = g_allocations;
    VESK_KEM_PREPARED *ek = VESK_KEM_prepare_encapsulation_key(level, pk.data(), pk.size(), nullptr);
    EXPECT_EQ(g_allocations - before, 1);
    ASSERT_NE(dk, nullptr);
    ASSERT_NE(ek, nullptr);
    before = g_allocations;
    ASSERT_EQ(VESK_KEM_prepared_encapsulate_derand(ek, ct.data(), ss.data(), m.data()), 0);
    ASSERT_EQ(VESK_KEM_prepared_decapsulate(dk, ss2.data(), ct.data()), 0);
    ct[0] ^= 1;
    ASSERT_EQ(VESK_KEM_prepared_decapsulate(dk, ss2.data(), ct.data()), 0);
    EXPECT_EQ(g_allocations - before, 0);
    VESK_KEM_prepared_free(dk);
    VESK_KEM_prepared_free(ek);
  }
}

}  // namespace
