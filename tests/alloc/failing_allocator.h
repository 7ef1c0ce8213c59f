/* An allocator for tests that fails exactly the Nth allocation of an operation. It counts, while
   armed, both OpenSSL's allocations (through CRYPTO_set_mem_functions, installed from a
   constructor before main) and every other malloc, calloc, realloc and posix_memalign in the
   process (the program defines those functions, so the library's calls reach them), on one
   counter, with each block the library's locked pool hands out (the program defines the pool's
   refusal hook, vesk_locked_pool_refuse). */
#ifndef VESK_TEST_FAILING_ALLOCATOR_H
#define VESK_TEST_FAILING_ALLOCATOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint64_t openssl; /* allocations through OpenSSL's allocator */
  uint64_t own;     /* malloc, calloc, realloc, posix_memalign and locked blocks outside it */
  int reached;      /* the allocation to fail was asked for (and refused) */
} vesk_alloc_counts;

/* 1 when OpenSSL took the allocator hook (nothing had allocated through it before). */
int vesk_alloc_hook_installed(void);
/* Starts counting from zero; the allocation numbered fail_at (from 1) is refused, every other
   one served. fail_at 0 refuses none. */
void vesk_alloc_arm(uint64_t fail_at);
/* Stops counting and reports what was counted since vesk_alloc_arm. */
vesk_alloc_counts vesk_alloc_disarm(void);
/* The call stack (return addresses, innermost first) of the last refused allocation. */
int vesk_alloc_refused_frames(void *const **frames);
/* The call stack of the last refused allocation, on standard error. */
void vesk_alloc_print_refused(void);

#ifdef __cplusplus
}
#endif

#endif /* VESK_TEST_FAILING_ALLOCATOR_H */
