// The KEM family's copies of the common services, and the engines' unprefixed random source.
#include "common/memory.h"
#include "common/random.h"
#include "common/secure.h"
#include "vesk/kem.h"

extern "C" {

// There is no state to set up, so this reports success at once and VESK_KEM_randombytes works
// without it.
int32_t VESK_KEM_randombytes_init(void) { return 0; }
int32_t VESK_KEM_randombytes(uint8_t *buf, uint64_t len) { return vesk::random_bytes(buf, len); }
void VESK_KEM_randombytes_cleanup(void) {}
int32_t VESK_KEM_randombytes_test(void) { return vesk::random_self_test(); }
// VESK_KEM_keypair_derand relies on this to clear its seed from the stack.
void VESK_KEM_secure_zero(void *ptr, uint64_t len) { vesk::secure_zero(ptr, len); }
void *VESK_KEM_secure_alloc(uint64_t len) { return vesk::secure_alloc(len); }
// Unlike VESK_KEM_aligned_free, this needs the length too, so the caller has to keep it alongside
// the pointer.
void VESK_KEM_secure_free(void *ptr, uint64_t len) { vesk::secure_free(ptr, len); }
int32_t VESK_KEM_constant_time_compare(const void *a, const void *b, uint64_t len) {
  return vesk::constant_time_compare(a, b, len);
}
void VESK_KEM_constant_time_select(void *out, const void *a, const void *b, uint64_t len, int32_t condition) {
  vesk::constant_time_select(out, a, b, len, condition);
}
void *VESK_KEM_aligned_alloc(uint64_t alignment, uint64_t size) {
  return vesk::aligned_alloc(alignment, size);
}
void VESK_KEM_aligned_free(void *ptr) { vesk::aligned_free(ptr); }

// The engines link against this exact C name, so renaming it breaks them. It draws from the same
// source as VESK_KEM_randombytes.
int32_t randombytes(uint8_t *buf, uint64_t len) { return vesk::random_bytes(buf, len); }

}  // extern "C"
