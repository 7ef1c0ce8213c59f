// Portable NTT, inverse NTT and NTT-domain products of ML-KEM.
#include "mlkem/engine/ntt.h"

#include <array>
#include <cstdint>

#include "mlkem/engine/arith.h"

namespace mlkem::ref {
namespace {

// Twisted forms of the twiddles, so that each Montgomery product is a low and a high 16-bit
// multiply (which also lets the compiler use packed 16-bit multiplies).
constexpr std::array<std::int16_t, 128> make_twisted_zetas() {
  std::array<std::int16_t, 128> t{};
  for (int k = 0; k < 128; ++k) t[k] = twisted(zetas[k]);
  return t;
}
constexpr std::array<std::int16_t, 128> zetas_twisted = make_twisted_zetas();

// mont_mul(a, b) with the twisted constant bt = twisted(b): hi(a*b) - hi(lo(a*bt) * q). Equal to
// montgomery_reduce(a*b), because a*b and lo(a*bt)*q agree in their low 16 bits.
inline std::int16_t mont_mul_const(std::int16_t a, std::int16_t b, std::int16_t bt) {
  const std::int16_t hi = static_cast<std::int16_t>((static_cast<std::int32_t>(a) * b) >> 16);
  const std::int16_t lo = static_cast<std::int16_t>(static_cast<std::int32_t>(a) * bt);
  return static_cast<std::int16_t>(hi -
                                   static_cast<std::int16_t>((static_cast<std::int32_t>(lo) * kQ) >> 16));
}

static_assert(twisted(kMontR2) == 20553);

// Barrett reduction in the high-multiply form: ((a * 20159) >> 16 + 512) >> 10 is
// (20159 a + 2^25) >> 26 exactly.
inline std::int16_t barrett_fast(std::int16_t a) {
  const std::int32_t hi = (static_cast<std::int32_t>(a) * kBarrettMultiplier) >> 16;
  const std::int16_t t = static_cast<std::int16_t>((hi + 512) >> 10);
  return static_cast<std::int16_t>(a - t * kQ);
}

}  // namespace

void poly_ntt(Poly &a) {
  std::int16_t *r = a.coeffs;
  int k = 1;
  for (int len = 128; len >= 2; len >>= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      const std::int16_t z = zetas[k], zt = zetas_twisted[k];
      ++k;
      for (int j = start; j < start + len; ++j) {
        const std::int16_t t = mont_mul_const(r[j + len], z, zt);
        r[j + len] = static_cast<std::int16_t>(r[j] - t);
        r[j] = static_cast<std::int16_t>(r[j] + t);
      }
    }
  }
}

void poly_invntt_tomont(Poly &a) {
  std::int16_t *r = a.coeffs;
  constexpr std::int16_t scale_t = twisted(kInvNttScale);
  for (int i = 0; i < kN; ++i) r[i] = mont_mul_const(r[i], kInvNttScale, scale_t);
  int k = 127;
  for (int len = 2; len <= 128; len <<= 1) {
    for (int start = 0; start < kN; start += 2 * len) {
      const std::int16_t z = zetas[k], zt = zetas_twisted[k];
      --k;
      for (int j = start; j < start + len; ++j) {
        const std::int16_t t = r[j];
        r[j] = barrett_fast(static_cast<std::int16_t>(t + r[j + len]));
        r[j + len] = mont_mul_const(static_cast<std::int16_t>(r[j + len] - t), z, zt);
      }
    }
  }
}

void poly_tomont(Poly &a) {
  constexpr std::int16_t bt = twisted(kMontR2);
  for (std::int16_t &c : a.coeffs) c = mont_mul_const(c, kMontR2, bt);
}

void poly_reduce(Poly &a) {
  for (std::int16_t &c : a.coeffs) {
    const std::int16_t t = barrett_fast(c);
    // Add q when negative: the sign bit spread over the word is the mask.
    c = static_cast<std::int16_t>(t + ((t >> 15) & kQ));
  }
}

void poly_add(Poly &a, const Poly &b) {
  for (int i = 0; i < kN; ++i) a.coeffs[i] = static_cast<std::int16_t>(a.coeffs[i] + b.coeffs[i]);
}

void poly_sub(Poly &a, const Poly &b) {
  for (int i = 0; i < kN; ++i) a.coeffs[i] = static_cast<std::int16_t>(a.coeffs[i] - b.coeffs[i]);
}

void poly_mulcache_compute(PolyMulcache &cache, const Poly &a) {
  for (int i = 0; i < 64; ++i) {
    const std::int16_t z = zetas[64 + i], zt = zetas_twisted[64 + i];
    cache.coeffs[2 * i] = mont_mul_const(a.coeffs[4 * i + 1], z, zt);
    cache.coeffs[2 * i + 1] =
        mont_mul_const(a.coeffs[4 * i + 3], static_cast<std::int16_t>(-z), static_cast<std::int16_t>(-zt));
  }
}

template <int K>
void polyvec_basemul_acc_montgomery_cached(Poly &r, const PolyVec<K> &a, const PolyVec<K> &b,
                                           const PolyVecMulcache<K> &b_cache) {
  for (int i = 0; i < kN / 2; ++i) {
    std::int32_t t0 = 0, t1 = 0;
    for (int k = 0; k < K; ++k) {
      const std::int32_t a0 = a.vec[k].coeffs[2 * i], a1 = a.vec[k].coeffs[2 * i + 1];
      const std::int32_t b0 = b.vec[k].coeffs[2 * i], b1 = b.vec[k].coeffs[2 * i + 1];
      t0 += a0 * b0 + a1 * b_cache.vec[k].coeffs[i];
      t1 += a0 * b1 + a1 * b0;
    }
    r.coeffs[2 * i] = montgomery_reduce(t0);
    r.coeffs[2 * i + 1] = montgomery_reduce(t1);
  }
}

template void polyvec_basemul_acc_montgomery_cached<1>(Poly &, const PolyVec<1> &, const PolyVec<1> &,
                                                       const PolyVecMulcache<1> &);
template void polyvec_basemul_acc_montgomery_cached<2>(Poly &, const PolyVec<2> &, const PolyVec<2> &,
                                                       const PolyVecMulcache<2> &);
template void polyvec_basemul_acc_montgomery_cached<3>(Poly &, const PolyVec<3> &, const PolyVec<3> &,
                                                       const PolyVecMulcache<3> &);
template void polyvec_basemul_acc_montgomery_cached<4>(Poly &, const PolyVec<4> &, const PolyVec<4> &,
                                                       const PolyVecMulcache<4> &);

}  // namespace mlkem::ref
