/* The counting allocator of failing_allocator.h. Both paths hand the request to the allocator
   the process would otherwise use: glibc's, or AddressSanitizer's when the program is built with
   it (its interceptors are what malloc names there), so the sanitizer still sees every block. */
#define _GNU_SOURCE
#include "tests/alloc/failing_allocator.h"

#include <errno.h>
#include <execinfo.h>
#include <openssl/crypto.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VESK_UNDER_ASAN 1
#endif

#ifdef VESK_UNDER_ASAN
void *__interceptor_malloc(size_t size);
void *__interceptor_calloc(size_t count, size_t size);
void *__interceptor_realloc(void *ptr, size_t size);
int __interceptor_posix_memalign(void **out, size_t alignment, size_t size);
#define REAL_MALLOC __interceptor_malloc
#define REAL_CALLOC __interceptor_calloc
#define REAL_REALLOC __interceptor_realloc
#define REAL_POSIX_MEMALIGN __interceptor_posix_memalign
#else
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *ptr, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
#define REAL_MALLOC __libc_malloc
#define REAL_CALLOC __libc_calloc
#define REAL_REALLOC __libc_realloc
/* posix_memalign's checks of the alignment are the caller's here (the library makes them). */
static int libc_posix_memalign(void **out, size_t alignment, size_t size) {
  *out = __libc_memalign(alignment, size);
  return *out != NULL ? 0 : ENOMEM;
}
#define REAL_POSIX_MEMALIGN libc_posix_memalign
#endif

/* The allocation functions can run before AddressSanitizer has mapped its shadow memory (its own
   start-up allocates), so they are not instrumented. */
#define UNINSTRUMENTED __attribute__((no_sanitize("address")))

static atomic_int armed;
static atomic_uint_fast64_t fail_at;
static atomic_uint_fast64_t counted;
static atomic_uint_fast64_t counted_openssl;
static atomic_int reached;
static int hook_installed;
enum { kMaxFrames = 48 };
static void *refused_frames[kMaxFrames];
static int refused_depth;

/* Counts one allocation; 0 when it is the one to refuse. */
UNINSTRUMENTED static int allowed(int from_openssl) {
  if (!atomic_load_explicit(&armed, memory_order_relaxed)) {
    return 1;
  }
  const uint_fast64_t n = atomic_fetch_add_explicit(&counted, 1, memory_order_relaxed) + 1;
  if (from_openssl) {
    atomic_fetch_add_explicit(&counted_openssl, 1, memory_order_relaxed);
  }
  if (n != atomic_load_explicit(&fail_at, memory_order_relaxed)) {
    return 1;
  }
  atomic_store_explicit(&reached, 1, memory_order_relaxed);
  refused_depth = backtrace(refused_frames, kMaxFrames);
  return 0;
}

UNINSTRUMENTED void *malloc(size_t size) { return allowed(0) ? REAL_MALLOC(size) : NULL; }
UNINSTRUMENTED void *calloc(size_t count, size_t size) {
  return allowed(0) ? REAL_CALLOC(count, size) : NULL;
}
UNINSTRUMENTED void *realloc(void *ptr, size_t size) {
  if (ptr != NULL && size == 0) {
    return REAL_REALLOC(ptr, size); /* a release, not an allocation */
  }
  return allowed(0) ? REAL_REALLOC(ptr, size) : NULL;
}

UNINSTRUMENTED int posix_memalign(void **out, size_t alignment, size_t size) {
  if (allowed(0)) {
    return REAL_POSIX_MEMALIGN(out, alignment, size);
  }
  *out = NULL;
  return ENOMEM;
}
/* The library's locked pool asks before it hands out a block. */
UNINSTRUMENTED int vesk_locked_pool_refuse(void) { return !allowed(0); }

/* OpenSSL's allocator hook: a size of zero gives NULL, as OpenSSL's own allocator does. */
static void *openssl_malloc(size_t size, const char *file, int line) {
  (void)file, (void)line;
  if (size == 0) {
    return NULL;
  }
  return allowed(1) ? REAL_MALLOC(size) : NULL;
}
static void *openssl_realloc(void *ptr, size_t size, const char *file, int line) {
  (void)file, (void)line;
  if (ptr == NULL) {
    return openssl_malloc(size, file, line);
  }
  if (size == 0) {
    free(ptr);
    return NULL;
  }
  return allowed(1) ? REAL_REALLOC(ptr, size) : NULL;
}
static void openssl_free(void *ptr, const char *file, int line) {
  (void)file, (void)line;
  free(ptr);
}

/* OpenSSL takes the hook only before its first allocation, so it is installed before main, by
   the earliest constructor priority a program may use. */
__attribute__((constructor(101))) static void install_openssl_hook(void) {
  hook_installed = CRYPTO_set_mem_functions(openssl_malloc, openssl_realloc, openssl_free);
  /* The first backtrace loads the unwinder, which allocates: done here, not at a refusal. */
  refused_depth = backtrace(refused_frames, kMaxFrames);
  refused_depth = 0;
}

int vesk_alloc_refused_frames(void *const **frames) {
  *frames = refused_frames;
  return refused_depth;
}

void vesk_alloc_print_refused(void) { backtrace_symbols_fd(refused_frames, refused_depth, 2); }

int vesk_alloc_hook_installed(void) { return hook_installed; }

void vesk_alloc_arm(uint64_t n) {
  atomic_store(&counted, 0);
  atomic_store(&counted_openssl, 0);
  atomic_store(&reached, 0);
  atomic_store(&fail_at, n);
  atomic_store(&armed, 1);
}

vesk_alloc_counts vesk_alloc_disarm(void) {
  atomic_store(&armed, 0);
  const uint64_t total = atomic_load(&counted), openssl = atomic_load(&counted_openssl);
  vesk_alloc_counts counts = {openssl, total - openssl, atomic_load(&reached)};
  return counts;
}
