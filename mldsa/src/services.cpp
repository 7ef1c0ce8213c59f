// The ML-DSA family's copies of the common services.
#include "common/memory.h"
#include "common/random.h"
#include "common/secure.h"
#include "vesk/mldsa.h"

extern "C" {

// Sets nothing up and cannot fail, so VESK_MLDSA_randombytes gives the same service whether or not
// this has run.
int32_t VESK_MLDSA_randombytes_init(void) { return 0; }
int32_t VESK_MLDSA_randombytes(uint8_t *buf, uint64_t len) { return vesk::random_bytes(buf, len); }
// Releases nothing, since the init call acquires nothing; random bytes can still be requested
// afterwards.
void VESK_MLDSA_randombytes_cleanup(void) {}
int32_t VESK_MLDSA_randombytes_test(void) { return vesk::random_self_test(); }
void VESK_MLDSA_secure_zero(void *ptr, uint64_t len) { vesk::secure_zero(ptr, len); }
void *VESK_MLDSA_secure_alloc(uint64_t len) { return vesk::secure_alloc(len); }
// Takes the length as well as the pointer, unlike VESK_MLDSA_aligned_free, so the caller has to
// keep the size for as long as it holds the block.
void VESK_MLDSA_secure_free(void *ptr, uint64_t len) { vesk::secure_free(ptr, len); }
int32_t VESK_MLDSA_constant_time_compare(const void *a, const void *b, uint64_t len) {
  return vesk::constant_time_compare(a, b, len);
}
void VESK_MLDSA_constant_time_select(void *out, const void *a, const void *b, uint64_t len,
                                     int32_t condition) {
  vesk::constant_time_select(out, a, b, len, condition);
}
void *VESK_MLDSA_aligned_alloc(uint64_t alignment, uint64_t size) {
  return vesk::aligned_alloc(alignment, size);
}
void VESK_MLDSA_aligned_free(void *ptr) { vesk::aligned_free(ptr); }

}  // extern "C"
