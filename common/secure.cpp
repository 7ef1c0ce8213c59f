#include "common/secure.h"

namespace vesk {

void secure_zero(void *ptr, std::size_t len) noexcept {
  if (ptr == nullptr || len == 0) return;
  volatile unsigned char *p = static_cast<volatile unsigned char *>(ptr);
  for (std::size_t i = 0; i < len; ++i) p[i] = 0;
}

}  // namespace vesk
