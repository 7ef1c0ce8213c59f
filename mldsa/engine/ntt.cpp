// The portable forward and inverse NTT (FIPS 204 Algorithms 41 and 42) with Montgomery
// multiplication by the twiddle table, and the NTT-domain products. Each layer is a template
// over its butterfly distance so that the compiler sees fixed trip counts.
#include <array>
#include <cstdint>
// Four butterflies at a time with SSE2 wherever the compiler targets it (every x86-64 build), the
// scalar butterflies elsewhere. VESK_NTT_SCALAR_ONLY selects the scalar code on any target: a test
// builds this file so, to prove the fallback of other processors where CI has only x86-64.
#if defined(__SSE2__) && !defined(VESK_NTT_SCALAR_ONLY)
#define VESK_NTT_SSE2 1
#include <emmintrin.h>
#endif

#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/zetas.h"

namespace vesk::mldsa {
namespace {

// zetas[k] * q^-1 mod 2^32, so that a butterfly's Montgomery factor t = low32(b * zeta * q^-1)
// is one 32-bit product of b, independent of the 64-bit product b * zeta.
constexpr std::array<std::int32_t, 256> make_zetas_qinv() {
  std::array<std::int32_t, 256> t{};
  for (int k = 0; k < 256; ++k) {
    t[k] =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(zetas[k]) * static_cast<std::uint32_t>(kQinv));
  }
  return t;
}
constexpr std::array<std::int32_t, 256> zetas_qinv = make_zetas_qinv();

// montgomery_reduce(zeta * b) with zeta_qinv = zeta * q^-1 mod 2^32: the same value, since
// low32(zeta * b * q^-1) = low32(b * zeta_qinv).
constexpr std::int32_t montmul(std::int32_t b, std::int32_t zeta, std::int32_t zeta_qinv) noexcept {
  const std::int32_t t =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(b) * static_cast<std::uint32_t>(zeta_qinv));
  return static_cast<std::int32_t>(
      (static_cast<std::int64_t>(b) * zeta - static_cast<std::int64_t>(t) * kQ) >> 32);
}
static_assert(montmul(12345, zetas[7], zetas_qinv[7]) == montgomery_reduce(std::int64_t{12345} * zetas[7]));
static_assert(montmul(-kQ + 1, zetas[255], zetas_qinv[255]) ==
              montgomery_reduce(std::int64_t{-kQ + 1} * zetas[255]));

#if defined(VESK_NTT_SSE2)
// montmul on four lanes with the baseline x86-64 instructions (SSE2, which every x86-64
// processor has): the 32 x 32 -> 64-bit products are unsigned (pmuludq, even lanes), so the
// signed high halves are corrected by the usual terms (x < 0 ? y : 0) + (y < 0 ? x : 0). As in
// montmul, r = high32(b zeta - t q) exactly, the low halves of the two products being equal.
struct Twiddle4 {
  __m128i zeta, zeta_odd, zeta_qinv, zeta_qinv_odd;  // *_odd: the odd lanes in even position
  __m128i zeta_sign;                                 // all ones where zeta < 0
};
inline Twiddle4 twiddle4(std::int32_t zeta, std::int32_t zeta_qinv) noexcept {  // every lane alike
  const __m128i z = _mm_set1_epi32(zeta), zq = _mm_set1_epi32(zeta_qinv);
  return {z, z, zq, zq, _mm_srai_epi32(z, 31)};
}
inline Twiddle4 twiddle4_lanes(const std::int32_t *zeta, const std::int32_t *zeta_qinv) noexcept {
  const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(zeta));
  const __m128i zq = _mm_loadu_si128(reinterpret_cast<const __m128i *>(zeta_qinv));
  return {z, _mm_srli_epi64(z, 32), zq, _mm_srli_epi64(zq, 32), _mm_srai_epi32(z, 31)};
}
inline __m128i montmul4(__m128i b, const Twiddle4 &z) noexcept {
  const __m128i q = _mm_set1_epi32(kQ);
  const __m128i low = _mm_set_epi32(0, -1, 0, -1);
  const __m128i b_odd = _mm_srli_epi64(b, 32);
  const __m128i t_even = _mm_mul_epu32(b, z.zeta_qinv);
  const __m128i t_odd = _mm_mul_epu32(b_odd, z.zeta_qinv_odd);
  const __m128i t = _mm_or_si128(_mm_and_si128(t_even, low), _mm_slli_epi64(t_odd, 32));
  const __m128i d_even = _mm_sub_epi64(_mm_mul_epu32(b, z.zeta), _mm_mul_epu32(t_even, q));
  const __m128i d_odd = _mm_sub_epi64(_mm_mul_epu32(b_odd, z.zeta_odd), _mm_mul_epu32(t_odd, q));
  const __m128i high = _mm_or_si128(_mm_srli_epi64(d_even, 32), _mm_andnot_si128(low, d_odd));
  const __m128i corr_bz =
      _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(b, 31), z.zeta), _mm_and_si128(z.zeta_sign, b));
  const __m128i corr_tq = _mm_and_si128(_mm_srai_epi32(t, 31), q);
  return _mm_add_epi32(_mm_sub_epi32(high, corr_bz), corr_tq);
}
inline __m128i load4(const std::int32_t *p) noexcept {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
inline void store4(std::int32_t *p, __m128i v) noexcept {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// Sums of signed 32 x 32-bit products in 64 bits on four lanes, then one Montgomery reduction
// per lane (the NTT-domain products). pmuludq forms the unsigned products of the even lanes and,
// after a shift, of the odd ones; a signed product is the unsigned one minus 2^32 ((a < 0 ? b :
// 0) + (b < 0 ? a : 0)) modulo 2^64, and since only those terms modulo 2^32 matter they are
// summed in 32-bit lanes and taken off once. The reduction is montmul4's: r = high32(s - t q)
// with t = low32(s) q^-1, exactly montgomery_reduce(s) for every |s| < 2^31 q.
class ProductSum4 {
 public:
  void add(__m128i a, __m128i b) noexcept {
    even_ = _mm_add_epi64(even_, _mm_mul_epu32(a, b));
    odd_ = _mm_add_epi64(odd_, _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32)));
    const __m128i corr =
        _mm_add_epi32(_mm_and_si128(_mm_srai_epi32(a, 31), b), _mm_and_si128(_mm_srai_epi32(b, 31), a));
    correction_ = _mm_add_epi32(correction_, corr);
  }
  __m128i reduce() const noexcept {
    const __m128i q = _mm_set1_epi32(kQ), qinv = _mm_set1_epi32(kQinv);
    const __m128i low = _mm_set_epi32(0, -1, 0, -1);
    const __m128i even = _mm_sub_epi64(even_, _mm_slli_epi64(correction_, 32));
    const __m128i odd = _mm_sub_epi64(odd_, _mm_andnot_si128(low, correction_));
    const __m128i t_even = _mm_mul_epu32(even, qinv), t_odd = _mm_mul_epu32(odd, qinv);
    const __m128i d_even = _mm_sub_epi64(even, _mm_mul_epu32(t_even, q));
    const __m128i d_odd = _mm_sub_epi64(odd, _mm_mul_epu32(t_odd, q));
    const __m128i high = _mm_or_si128(_mm_srli_epi64(d_even, 32), _mm_andnot_si128(low, d_odd));
    const __m128i t = _mm_or_si128(_mm_and_si128(t_even, low), _mm_slli_epi64(t_odd, 32));
    return _mm_add_epi32(high, _mm_and_si128(_mm_srai_epi32(t, 31), q));
  }

 private:
  __m128i even_ = _mm_setzero_si128(), odd_ = _mm_setzero_si128(), correction_ = _mm_setzero_si128();
};

// The layers of distance 1 and 2 take eight coefficients (four butterflies) at a time: split
// gathers their four lower and four upper members into two vectors, join puts them back.
template <unsigned Len>
inline void split8(const std::int32_t *p, __m128i &lo, __m128i &hi) noexcept {
  __m128i v0 = load4(p), v1 = load4(p + 4);
  if constexpr (Len == 1) {  // l h l h -> l l h h
    v0 = _mm_shuffle_epi32(v0, _MM_SHUFFLE(3, 1, 2, 0));
    v1 = _mm_shuffle_epi32(v1, _MM_SHUFFLE(3, 1, 2, 0));
  }
  lo = _mm_unpacklo_epi64(v0, v1);
  hi = _mm_unpackhi_epi64(v0, v1);
}
template <unsigned Len>
inline void join8(std::int32_t *p, __m128i lo, __m128i hi) noexcept {
  __m128i v0 = _mm_unpacklo_epi64(lo, hi), v1 = _mm_unpackhi_epi64(lo, hi);
  if constexpr (Len == 1) {
    v0 = _mm_shuffle_epi32(v0, _MM_SHUFFLE(3, 1, 2, 0));
    v1 = _mm_shuffle_epi32(v1, _MM_SHUFFLE(3, 1, 2, 0));
  }
  store4(p, v0);
  store4(p + 4, v1);
}
#endif

// The twiddles of the layers of distance 1 and 2 by butterfly lane: lane i of group g (the
// butterflies of coefficients 8g .. 8g + 7) is block (4g + i) / Len, whose twiddle is
// zetas[k0 + block] forward and zetas[k_top - 1 - block] inverse; `table` picks zetas or
// zetas_qinv.
template <unsigned Len, bool Inverse>
struct LaneTwiddles {
  // Built in a static member function of the template rather than a free constexpr function:
  // one only ever evaluated at compile time would be an unneeded internal declaration to clang.
  static constexpr std::array<std::int32_t, 128> of(const std::array<std::int32_t, 256> &table) {
    std::array<std::int32_t, 128> t{};
    for (unsigned lane = 0; lane < 128; ++lane) {
      const unsigned block = lane / Len;
      t[lane] = Inverse ? table[kN / Len - 1 - block] : table[kN / (2 * Len) + block];
    }
    return t;
  }
  static constexpr std::array<std::int32_t, 128> zeta = of(zetas);
  static constexpr std::array<std::int32_t, 128> zeta_qinv = of(zetas_qinv);
};

// The two butterflies on a pair (l, h) with twiddle zeta: Cooley-Tukey for the forward
// transform, t := zeta h, (l, h) := (l + t, l - t); Gentleman-Sande with -zeta for the inverse,
// (l, h) := (l + h, -zeta (l - h)), computed as zeta (h - l), the same 64-bit product.
template <bool Inverse>
struct Butterfly {
  static void scalar(std::int32_t &l, std::int32_t &h, std::int32_t zeta, std::int32_t zeta_qinv) noexcept {
    if constexpr (Inverse) {
      const std::int32_t t = l;
      l = t + h;
      h = montmul(h - t, zeta, zeta_qinv);
    } else {
      const std::int32_t t = montmul(h, zeta, zeta_qinv);
      h = l - t;
      l = l + t;
    }
  }
#if defined(VESK_NTT_SSE2)
  static void vector(__m128i &l, __m128i &h, const Twiddle4 &z) noexcept {
    if constexpr (Inverse) {
      const __m128i t = l;
      l = _mm_add_epi32(t, h);
      h = montmul4(_mm_sub_epi32(h, t), z);
    } else {
      const __m128i t = montmul4(h, z);
      h = _mm_sub_epi32(l, t);
      l = _mm_add_epi32(l, t);
    }
  }
#endif
};

// One layer: blocks of 2 * Len coefficients; block b's twiddle is zetas[k0 + b] forward (k0 =
// 256 / (2 Len)) and zetas[k_top - 1 - b] inverse (k_top = 256 / Len: the inverse reads the
// layer's range backwards).
template <unsigned Len, bool Inverse>
inline void layer(std::int32_t *a) noexcept {
  using B = Butterfly<Inverse>;
#if defined(VESK_NTT_SSE2)
  if constexpr (Len < 4) {
    using T = LaneTwiddles<Len, Inverse>;
    for (unsigned g = 0; g < kN / 8; ++g) {
      __m128i lo, hi;
      split8<Len>(a + 8 * g, lo, hi);
      B::vector(lo, hi, twiddle4_lanes(T::zeta.data() + 4 * g, T::zeta_qinv.data() + 4 * g));
      join8<Len>(a + 8 * g, lo, hi);
    }
    return;
  }
#endif
  for (unsigned block = 0; block < kN / (2 * Len); ++block) {
    const unsigned k = Inverse ? kN / Len - 1 - block : kN / (2 * Len) + block;
    const std::int32_t z = zetas[k], z_qinv = zetas_qinv[k];
    std::int32_t *lo = a + 2 * Len * block;
    std::int32_t *hi = lo + Len;
#if defined(VESK_NTT_SSE2)
    if constexpr (Len % 4 == 0) {
      const Twiddle4 z4 = twiddle4(z, z_qinv);
      for (unsigned j = 0; j < Len; j += 4) {
        __m128i l = load4(lo + j), h = load4(hi + j);
        B::vector(l, h, z4);
        store4(lo + j, l);
        store4(hi + j, h);
      }
      continue;
    }
#endif
    for (unsigned j = 0; j < Len; ++j) {
      B::scalar(lo[j], hi[j], z, z_qinv);
    }
  }
}

}  // namespace

void Portable::ntt(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  layer<128, false>(a);
  layer<64, false>(a);
  layer<32, false>(a);
  layer<16, false>(a);
  layer<8, false>(a);
  layer<4, false>(a);
  layer<2, false>(a);
  layer<1, false>(a);
}

// The last layer (distance 128) also applies the final factor f = 2^64 / 256: its sums are
// multiplied by f and its differences by zeta * f * 2^-32, each with one reduction.
void Portable::invntt_tomont(Poly &p) noexcept {
  std::int32_t *a = p.coeffs;
  layer<1, true>(a);
  layer<2, true>(a);
  layer<4, true>(a);
  layer<8, true>(a);
  layer<16, true>(a);
  layer<32, true>(a);
  layer<64, true>(a);
  constexpr std::int32_t f = kInvNttF;
  constexpr std::int32_t zf = montgomery_reduce(-static_cast<std::int64_t>(zetas[1]) * kInvNttF);
  constexpr std::int32_t f_qinv =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(f) * static_cast<std::uint32_t>(kQinv));
  constexpr std::int32_t zf_qinv =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(zf) * static_cast<std::uint32_t>(kQinv));
  unsigned j = 0;
#if defined(VESK_NTT_SSE2)
  const Twiddle4 f4 = twiddle4(f, f_qinv), zf4 = twiddle4(zf, zf_qinv);
  for (; j < kN / 2; j += 4) {
    const __m128i t = load4(a + j), u = load4(a + j + kN / 2);
    store4(a + j, montmul4(_mm_add_epi32(t, u), f4));
    store4(a + j + kN / 2, montmul4(_mm_sub_epi32(t, u), zf4));
  }
#endif
  for (; j < kN / 2; ++j) {
    const std::int32_t t = a[j];
    const std::int32_t u = a[j + kN / 2];
    a[j] = montmul(t + u, f, f_qinv);
    a[j + kN / 2] = montmul(t - u, zf, zf_qinv);
  }
}

// c = a o b 2^-32, one reduction per slot (c may alias a or b: each group is read before it is
// written).
void Portable::pointwise(Poly &c, const Poly &a, const Poly &b) noexcept {
#if defined(VESK_NTT_SSE2)
  for (int i = 0; i < kN; i += 4) {
    ProductSum4 sum;
    sum.add(load4(a.coeffs + i), load4(b.coeffs + i));
    store4(c.coeffs + i, sum.reduce());
  }
#else
  for (int i = 0; i < kN; ++i) {
    c.coeffs[i] = montgomery_reduce(static_cast<std::int64_t>(a.coeffs[i]) * b.coeffs[i]);
  }
#endif
}

// w := (sum_j u_j o v_j) 2^-32, the products summed in 64 bits, one reduction per slot.
template <int M>
void Portable::pointwise_acc(Poly &w, const PolyVec<M> &u, const PolyVec<M> &v) noexcept {
#if defined(VESK_NTT_SSE2)
  for (int i = 0; i < kN; i += 4) {
    ProductSum4 sum;
    for (int j = 0; j < M; ++j) {
      sum.add(load4(u.vec[j].coeffs + i), load4(v.vec[j].coeffs + i));
    }
    store4(w.coeffs + i, sum.reduce());
  }
#else
  for (int i = 0; i < kN; ++i) {
    std::int64_t sum = 0;
    for (int j = 0; j < M; ++j) {
      sum += static_cast<std::int64_t>(u.vec[j].coeffs[i]) * v.vec[j].coeffs[i];
    }
    w.coeffs[i] = montgomery_reduce(sum);
  }
#endif
}
template void Portable::pointwise_acc<4>(Poly &, const PolyVec<4> &, const PolyVec<4> &) noexcept;
template void Portable::pointwise_acc<5>(Poly &, const PolyVec<5> &, const PolyVec<5> &) noexcept;
template void Portable::pointwise_acc<7>(Poly &, const PolyVec<7> &, const PolyVec<7> &) noexcept;

}  // namespace vesk::mldsa
