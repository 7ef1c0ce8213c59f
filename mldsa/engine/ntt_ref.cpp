// The portable forward and inverse NTT (FIPS 204 Algorithms 41 and 42) with Montgomery
// multiplication by the twiddle table. Each layer is a template over its butterfly distance so
// that the compiler sees fixed trip counts.
#include "mldsa/engine/portable.h"
#include "mldsa/engine/zetas.h"

namespace mldsa {
namespace {

// One forward layer: blocks of 2 * Len coefficients, twiddles zetas[k0 ..].
template <unsigned Len>
inline void ntt_layer(std::int32_t *a) noexcept {
  constexpr unsigned k0 = kN / (2 * Len);
  for (unsigned block = 0; block < kN / (2 * Len); ++block) {
    const std::int64_t z = zetas[k0 + block];
    std::int32_t *lo = a + 2 * Len * block;
    std::int32_t *hi = lo + Len;
    for (unsigned j = 0; j < Len; ++j) {
      const std::int32_t t = montgomery_reduce(z * hi[j]);
      hi[j] = lo[j] - t;
      lo[j] = lo[j] + t;
    }
  }
}

// One inverse layer, twiddles -zetas[.] read backwards from the top of the layer's range.
template <unsigned Len>
inline void invntt_layer(std::int32_t *a) noexcept {
  constexpr unsigned k_top = kN / Len;  // the layer uses zetas[k_top - 1] down to zetas[k_top / 2]
  for (unsigned block = 0; block < kN / (2 * Len); ++block) {
    const std::int64_t z = -static_cast<std::int64_t>(zetas[k_top - 1 - block]);
    std::int32_t *lo = a + 2 * Len * block;
    std::int32_t *hi = lo + Len;
    for (unsigned j = 0; j < Len; ++j) {
      const std::int32_t t = lo[j];
      lo[j] = t + hi[j];
      hi[j] = montgomery_reduce(z * (t - hi[j]));
    }
  }
}

}  // namespace

void Portable::ntt(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  ntt_layer<128>(a);
  ntt_layer<64>(a);
  ntt_layer<32>(a);
  ntt_layer<16>(a);
  ntt_layer<8>(a);
  ntt_layer<4>(a);
  ntt_layer<2>(a);
  ntt_layer<1>(a);
}

// The last layer (distance 128) also applies the final factor f = 2^64 / 256: its sums are
// multiplied by f and its differences by zeta * f * 2^-32, each with one reduction.
void Portable::invntt_tomont(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  invntt_layer<1>(a);
  invntt_layer<2>(a);
  invntt_layer<4>(a);
  invntt_layer<8>(a);
  invntt_layer<16>(a);
  invntt_layer<32>(a);
  invntt_layer<64>(a);
  constexpr std::int64_t f = kInvNttF;
  constexpr std::int64_t zf = montgomery_reduce(-static_cast<std::int64_t>(zetas[1]) * kInvNttF);
  for (unsigned j = 0; j < kN / 2; ++j) {
    const std::int32_t t = a[j];
    const std::int32_t u = a[j + kN / 2];
    a[j] = montgomery_reduce(f * (t + u));
    a[j + kN / 2] = montgomery_reduce(zf * (t - u));
  }
}

}  // namespace mldsa
