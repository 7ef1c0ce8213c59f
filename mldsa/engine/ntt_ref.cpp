// The portable forward and inverse NTT (FIPS 204 Algorithms 41 and 42) with Montgomery
// multiplication by the twiddle table.
#include "mldsa/engine/portable.h"
#include "mldsa/engine/zetas.h"

namespace mldsa {

void Portable::ntt(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  unsigned k = 0;
  for (unsigned len = 128; len > 0; len >>= 1) {
    for (unsigned start = 0; start < N; start += 2 * len) {
      const std::int64_t z = zetas[++k];
      for (unsigned j = start; j < start + len; ++j) {
        const std::int32_t t = montgomery_reduce(z * a[j + len]);
        a[j + len] = a[j] - t;
        a[j] = a[j] + t;
      }
    }
  }
}

void Portable::invntt_tomont(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  unsigned k = 256;
  for (unsigned len = 1; len < N; len <<= 1) {
    for (unsigned start = 0; start < N; start += 2 * len) {
      const std::int64_t z = -static_cast<std::int64_t>(zetas[--k]);
      for (unsigned j = start; j < start + len; ++j) {
        const std::int32_t t = a[j];
        a[j] = t + a[j + len];
        a[j + len] = montgomery_reduce(z * (t - a[j + len]));
      }
    }
  }
  for (unsigned j = 0; j < N; ++j) a[j] = montgomery_reduce(static_cast<std::int64_t>(INVNTT_F) * a[j]);
}

}  // namespace mldsa
