/*
 * Provides two wipes for secrets, a volatile byte loop and OPENSSL_cleanse; both leave memory
 * untouched for null or zero length.
 */
#include "common/secure.h"

#include <openssl/crypto.h>

namespace vesk {

void secure_zero(void *ptr, std::size_t len) noexcept {
  if (ptr == nullptr || len == 0) return;
  volatile unsigned char *p = static_cast<volatile unsigned char *>(ptr);
  for (std::size_t i = 0; i < len; ++i) p[i] = 0;
}

void bulk_wipe(void *ptr, std::size_t len) noexcept {
  if (ptr != nullptr && len != 0) OPENSSL_cleanse(ptr, len);
}

}  // namespace vesk
