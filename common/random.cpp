/*
 * Gives out random bytes from RAND_bytes, and checks the generator with a separate draw whose
 * sample is wiped on return.
 */
#include "common/random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include "common/secure.h"

namespace vesk {

int random_bytes(std::uint8_t *buf, std::uint64_t len) noexcept {
  if (buf == nullptr || len == 0) {
    return -1;
  }
  // RAND_bytes takes a signed 32-bit count; larger requests are split, never truncated.
  while (len > 0) {
    // 3,000,000,000 bytes take two passes: 2,147,483,647, then 852,516,353.
    const std::uint64_t chunk = len > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : len;
    if (RAND_bytes(buf, static_cast<int>(chunk)) != 1) {
      (void)ERR_get_error();
      // Chunks already written stay in buf, so after -1 its content must not be used.
      return -1;
    }
    buf += chunk;
    len -= chunk;
  }
  return 0;
}

int random_self_test() noexcept {
  std::uint8_t sample[32];
  WipeGuard wipe(sample);
  if (RAND_bytes(sample, sizeof sample) != 1) {
    (void)ERR_get_error();
    return -1;
  }
  std::uint8_t any = 0;
  for (std::uint8_t byte : sample) {
    any |= byte;
  }
  return any == 0 ? -1 : 0;
}

}  // namespace vesk
