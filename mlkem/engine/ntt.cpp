// Portable NTT, inverse NTT and NTT-domain products of ML-KEM.
#include "mlkem/engine/ntt.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "mlkem/engine/arith.h"

namespace vesk::mlkem::ref {
namespace {

// Twisted forms of the twiddles, so that each Montgomery product is a low and a high 16-bit
// multiply (which also lets the compiler use packed 16-bit multiplies).
constexpr std::array<std::int16_t, 128> make_twisted_zetas() {
  std::array<std::int16_t, 128> t{};
  for (int k = 0; k < 128; ++k) {
    t[k] = twisted(zetas[k]);
  }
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

// Barrett reduction in the high-multiply form: ((a * 20159) >> 16 + 512) >> 10 is
// (20159 a + 2^25) >> 26 exactly.
inline std::int16_t barrett_fast(std::int16_t a) {
  const std::int32_t hi = (static_cast<std::int32_t>(a) * kBarrettMultiplier) >> 16;
  const std::int16_t t = static_cast<std::int16_t>((hi + 512) >> 10);
  return static_cast<std::int16_t>(a - t * kQ);
}

// One Cooley-Tukey layer of the forward transform with butterfly distance Len; the twiddle
// index k runs on across the layers. Len is a constant so that every layer vectorizes.
template <int Len>
inline void ntt_layer(std::int16_t *r, int &k) {
  for (int start = 0; start < kN; start += 2 * Len) {
    const std::int16_t z = zetas[k], zt = zetas_twisted[k];
    ++k;
    std::int16_t *lo = r + start, *hi = r + start + Len;
    for (int j = 0; j < Len; ++j) {
      const std::int16_t t = mont_mul_const(hi[j], z, zt);
      hi[j] = static_cast<std::int16_t>(lo[j] - t);
      lo[j] = static_cast<std::int16_t>(lo[j] + t);
    }
  }
}

// One Gentleman-Sande layer of the inverse transform; k runs downwards.
template <int Len>
inline void invntt_layer(std::int16_t *r, int &k) {
  for (int start = 0; start < kN; start += 2 * Len) {
    const std::int16_t z = zetas[k], zt = zetas_twisted[k];
    --k;
    std::int16_t *lo = r + start, *hi = r + start + Len;
    for (int j = 0; j < Len; ++j) {
      const std::int16_t t = lo[j];
      lo[j] = barrett_fast(static_cast<std::int16_t>(t + hi[j]));
      hi[j] = mont_mul_const(static_cast<std::int16_t>(hi[j] - t), z, zt);
    }
  }
}

// The layers with butterfly distance 16 or less have a new twiddle every 2 * distance
// coefficients, which defeats the compiler's vectorizer. They run on contiguous copies instead: the low and
// high halves of every block are gathered into two 128-entry arrays (whole 32- to 4-byte moves), each pair is
// combined with its twiddle from a table expanded to one entry per butterfly, and the halves are scattered
// back. All loops have constant counts and unit strides, so the compiler vectorizes the butterflies.
template <int Len>
struct SmallLayerTwiddles {
  // Entry i: the twiddle of butterfly i of the layer, zetas[first + i / Len].
  std::array<std::int16_t, 128> plain{}, twisted_form{};
  constexpr explicit SmallLayerTwiddles(int first) {
    for (int i = 0; i < 128; ++i) {
      plain[i] = zetas[first + i / Len];
      twisted_form[i] = twisted(plain[i]);
    }
  }
};
constexpr SmallLayerTwiddles<16> ntt_twiddles16(8);
constexpr SmallLayerTwiddles<8> ntt_twiddles8(16);
constexpr SmallLayerTwiddles<4> ntt_twiddles4(32);
constexpr SmallLayerTwiddles<2> ntt_twiddles2(64);

template <int Len>
inline void gather_halves(const std::int16_t *r, std::int16_t *lo, std::int16_t *hi) {
  for (int b = 0; b < 128 / Len; ++b) {
    std::memcpy(lo + Len * b, r + 2 * Len * b, Len * sizeof(std::int16_t));
    std::memcpy(hi + Len * b, r + 2 * Len * b + Len, Len * sizeof(std::int16_t));
  }
}
template <int Len>
inline void scatter_halves(std::int16_t *r, const std::int16_t *lo, const std::int16_t *hi) {
  for (int b = 0; b < 128 / Len; ++b) {
    std::memcpy(r + 2 * Len * b, lo + Len * b, Len * sizeof(std::int16_t));
    std::memcpy(r + 2 * Len * b + Len, hi + Len * b, Len * sizeof(std::int16_t));
  }
}

template <int Len>
inline void ntt_small_layer(std::int16_t *r, const SmallLayerTwiddles<Len> &tw) {
  alignas(16) std::int16_t lo[128], hi[128];
  gather_halves<Len>(r, lo, hi);
  for (int i = 0; i < 128; ++i) {
    const std::int16_t t = mont_mul_const(hi[i], tw.plain[i], tw.twisted_form[i]);
    hi[i] = static_cast<std::int16_t>(lo[i] - t);
    lo[i] = static_cast<std::int16_t>(lo[i] + t);
  }
  scatter_halves<Len>(r, lo, hi);
}

// The inverse layers read the twiddles downwards: butterfly i of the distance-2 layer uses
// zetas[127 - i / 2], of the distance-4 layer zetas[63 - i / 4].
template <int Len>
struct SmallInverseTwiddles {
  std::array<std::int16_t, 128> plain{}, twisted_form{};
  constexpr explicit SmallInverseTwiddles(int first) {
    for (int i = 0; i < 128; ++i) {
      plain[i] = zetas[first - i / Len];
      twisted_form[i] = twisted(plain[i]);
    }
  }
};
constexpr SmallInverseTwiddles<2> invntt_twiddles2(127);
constexpr SmallInverseTwiddles<4> invntt_twiddles4(63);
constexpr SmallInverseTwiddles<8> invntt_twiddles8(31);
constexpr SmallInverseTwiddles<16> invntt_twiddles16(15);

template <int Len>
inline void invntt_small_layer(std::int16_t *r, const SmallInverseTwiddles<Len> &tw) {
  alignas(16) std::int16_t lo[128], hi[128];
  gather_halves<Len>(r, lo, hi);
  for (int i = 0; i < 128; ++i) {
    const std::int16_t t = lo[i];
    lo[i] = barrett_fast(static_cast<std::int16_t>(t + hi[i]));
    hi[i] = mont_mul_const(static_cast<std::int16_t>(hi[i] - t), tw.plain[i], tw.twisted_form[i]);
  }
  scatter_halves<Len>(r, lo, hi);
}

static_assert(ntt_twiddles2.plain[127] == zetas[127] && invntt_twiddles4.plain[127] == zetas[32]);

}  // namespace

// FIPS 203 Algorithm 9: seven layers, len = 128 ... 2, twiddles zetas[1 ... 127] in order, no
// reduction between layers.
void poly_ntt(Poly &a) {
  std::int16_t *r = a.coeffs;
  int k = 1;
  ntt_layer<128>(r, k);
  ntt_layer<64>(r, k);
  ntt_layer<32>(r, k);
  ntt_small_layer<16>(r, ntt_twiddles16);  // zetas[8 ... 15]
  ntt_small_layer<8>(r, ntt_twiddles8);    // zetas[16 ... 31]
  ntt_small_layer<4>(r, ntt_twiddles4);    // zetas[32 ... 63]
  ntt_small_layer<2>(r, ntt_twiddles2);    // zetas[64 ... 127]
}

// FIPS 203 Algorithm 10 with the final scaling by 128^-1 moved to the front and merged with the
// factor R: every coefficient is first multiplied by 1441 = R^2 / 128 (Montgomery), then seven
// layers len = 2 ... 128 with twiddles zetas[127 ... 1].
void poly_invntt_tomont(Poly &a) {
  std::int16_t *r = a.coeffs;
  constexpr std::int16_t scale_t = twisted(kInvNttScale);
  for (int i = 0; i < kN; ++i) {
    r[i] = mont_mul_const(r[i], kInvNttScale, scale_t);
  }
  invntt_small_layer<2>(r, invntt_twiddles2);    // zetas[127 ... 64]
  invntt_small_layer<4>(r, invntt_twiddles4);    // zetas[63 ... 32]
  invntt_small_layer<8>(r, invntt_twiddles8);    // zetas[31 ... 16]
  invntt_small_layer<16>(r, invntt_twiddles16);  // zetas[15 ... 8]
  int k = 7;
  invntt_layer<32>(r, k);
  invntt_layer<64>(r, k);
  invntt_layer<128>(r, k);
}

void poly_tomont(Poly &a) {
  constexpr std::int16_t bt = twisted(kMontR2);
  for (std::int16_t &c : a.coeffs) {
    c = mont_mul_const(c, kMontR2, bt);
  }
}

void poly_reduce(Poly &a) {
  for (std::int16_t &c : a.coeffs) {
    const std::int16_t t = barrett_fast(c);
    // Add q when negative: the sign bit spread over the word is the mask.
    c = static_cast<std::int16_t>(t + ((t >> 15) & kQ));
  }
}

void poly_add(Poly &a, const Poly &b) {
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] = static_cast<std::int16_t>(a.coeffs[i] + b.coeffs[i]);
  }
}

void poly_sub(Poly &a, const Poly &b) {
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] = static_cast<std::int16_t>(a.coeffs[i] - b.coeffs[i]);
  }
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

}  // namespace vesk::mlkem::ref
