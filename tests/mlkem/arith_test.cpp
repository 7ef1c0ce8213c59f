// ML-KEM arithmetic: reductions, the NTT against its definition, the inverse transform, the
// multiplication cache and the NTT-domain product-sum.
#include "mlkem/engine/arith.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "mlkem/engine/ntt.h"

namespace vesk::mlkem {
namespace {

// C++ % keeps the sign of its left operand, so q is added before the second %: -1 becomes 3328,
// and -3329 becomes 0. The wide parameter lets callers pass products that would not fit in an int.
int mod_q(long long x) { return static_cast<int>(((x % kQ) + kQ) % kQ); }

// Plain repeated multiplication, reducing after each step. Exponents here reach at most 2 * 127 +
// 1 = 255, so the linear loop stays cheap, and e = 0 gives 1.
long long pow_mod(long long b, long long e) {
  long long r = 1;
  for (; e > 0; --e) {
    r = r * b % kQ;
  }
  return r;
}

// Both bounds are inclusive and must fit in 16 bits, since each draw is narrowed. Callers seed the
// generator with a constant, so a failing polynomial can be reproduced.
Poly random_poly(std::mt19937 &rng, int lo, int hi) {
  std::uniform_int_distribution<int> d(lo, hi);
  Poly p;
  for (auto &c : p.coeffs) {
    c = static_cast<std::int16_t>(d(rng));
  }
  return p;
}

// FIPS 203 NTT by its definition: slot pair i is a mod (X^2 - gamma_i), gamma_i = zeta^(2 brv7(i) + 1).
Poly ntt_by_definition(const Poly &a) {
  Poly out;
  for (int i = 0; i < 128; ++i) {
    const long long gamma = pow_mod(kZeta, 2 * detail::bit_reverse7(i) + 1);
    long long even = 0, odd = 0, g = 1;
    for (int j = 0; j < 128; ++j) {
      // Modulo X^2 - gamma, X^(2j) equals gamma^j, so the even and the odd coefficients are each
      // evaluated at gamma, with g holding gamma^j. Negative inputs may leave negative sums, which
      // mod_q fixes below.
      even = (even + a.coeffs[2 * j] * g) % kQ;
      odd = (odd + a.coeffs[2 * j + 1] * g) % kQ;
      g = g * gamma % kQ;
    }
    out.coeffs[2 * i] = static_cast<std::int16_t>(mod_q(even));
    out.coeffs[2 * i + 1] = static_cast<std::int16_t>(mod_q(odd));
  }
  return out;
}

TEST(MlKemArith, ReduceBoundaryValues) {
  // Expected values are the canonical representatives: -32768 + 10 * 3329 = 522 and 32767 - 9 *
  // 3329 = 2806.
  const struct {
    std::int16_t in, out;
  } cases[] = {{-32768, 522}, {32767, 2806}, {-1, 3328}, {3329, 0}, {-3329, 0}, {0, 0}, {3328, 3328}};
  for (const auto &c : cases) {
    Poly p{};
    p.coeffs[7] = c.in;
    ref::poly_reduce(p);
    EXPECT_EQ(p.coeffs[7], c.out) << "input " << c.in;
  }
  // Every 16-bit value reduces to its canonical representative.
  for (int base = -32768; base <= 32767; base += kN) {
    Poly p;
    for (int i = 0; i < kN; ++i) {
      p.coeffs[i] = static_cast<std::int16_t>(base + i);
    }
    ref::poly_reduce(p);
    for (int i = 0; i < kN; ++i) {
      ASSERT_EQ(p.coeffs[i], mod_q(base + i)) << base + i;
    }
  }
}

TEST(MlKemArith, BarrettAndMontgomeryBounds) {
  // The counter is an int because a 16-bit one could never exceed 32767 and the loop would not
  // end.
  for (int a = -32768; a <= 32767; ++a) {
    const int r = barrett_reduce(static_cast<std::int16_t>(a));
    // 1664 is (q - 1) / 2, so the result is the centred representative. It can be negative, hence
    // both sides go through mod_q before they are compared.
    ASSERT_TRUE(r >= -1664 && r <= 1664) << a;
    ASSERT_EQ(mod_q(r), mod_q(a)) << a;
  }
  EXPECT_EQ(barrett_reduce(1665), -1664);
  // Montgomery reduction: a * 2^-16 mod q, in (-q, q), for |a| < 2^15 q (at exactly 2^15 q the
  // result is q itself).
  constexpr long long r_inv = 169;  // 2^-16 mod q
  static_assert((65536 * r_inv) % kQ == 1);
  std::mt19937 rng(1);
  std::uniform_int_distribution<std::int32_t> d(-32768 * kQ + 1, 32768 * kQ - 1);
  for (int n = 0; n < 200000; ++n) {
    // The first two rounds pin the lowest and highest inputs of the allowed range, which random
    // draws would almost surely miss.
    const std::int32_t a = n < 2 ? (n == 0 ? -32768 * kQ + 1 : 32768 * kQ - 1) : d(rng);
    const int r = montgomery_reduce(a);
    ASSERT_TRUE(r > -kQ && r < kQ) << a;
    // The product with 169 can pass 32 bits, so it is formed in 64.
    ASSERT_EQ(mod_q(r), mod_q(static_cast<long long>(a) * r_inv)) << a;
  }
  // The residue is still right here, as q and the input are both 0 mod q. Only the strict bound
  // stops holding, which is why the loop above leaves this input out.
  EXPECT_EQ(montgomery_reduce(32768 * kQ), kQ);
}

TEST(MlKemArith, TomontMultipliesByR) {
  for (int base = -32768; base <= 32767; base += kN) {
    Poly p;
    for (int i = 0; i < kN; ++i) {
      p.coeffs[i] = static_cast<std::int16_t>(base + i);
    }
    ref::poly_tomont(p);
    for (int i = 0; i < kN; ++i) {
      ASSERT_TRUE(p.coeffs[i] > -kQ && p.coeffs[i] < kQ);
      // 65536 mod 3329 is 2285, so input 1 must give a value congruent to 2285. The sign is left
      // open because the output range is (-q, q), not [0, q).
      ASSERT_EQ(mod_q(p.coeffs[i]), mod_q((base + i) * 65536LL)) << base + i;
    }
  }
}

TEST(MlKemArith, ForwardNttMatchesDefinition) {
  Poly one{};
  // The constant 1 leaves remainder 1 + 0X modulo each X^2 - gamma_i, so even slots hold 1 and odd
  // slots 0.
  one.coeffs[0] = 1;
  ref::poly_ntt(one);
  for (int i = 0; i < kN; ++i) {
    EXPECT_EQ(mod_q(one.coeffs[i]), i % 2 == 0 ? 1 : 0) << i;
  }

  std::mt19937 rng(2);
  for (int trial = 0; trial < 4; ++trial) {
    Poly a = random_poly(rng, -kQ + 1, kQ - 1);
    // Must be computed before the next call, which transforms a in place.
    const Poly expected = ntt_by_definition(a);
    ref::poly_ntt(a);
    for (int i = 0; i < kN; ++i) {
      ASSERT_TRUE(a.coeffs[i] > -8 * kQ && a.coeffs[i] < 8 * kQ);
      ASSERT_EQ(mod_q(a.coeffs[i]), expected.coeffs[i]) << i;
    }
  }
  // Extreme inputs stay inside (-8q, 8q); zero stays zero.
  for (int sign : {1, -1}) {
    Poly p;
    for (int i = 0; i < kN; ++i) {
      // One coefficient in three has the opposite sign to the other two, and the outer loop runs
      // the pattern and its negation. Only the magnitude is checked; 8q = 26632 still fits in 16
      // bits.
      p.coeffs[i] = static_cast<std::int16_t>(((i % 3 == 0) ? sign : -sign) * (kQ - 1));
    }
    ref::poly_ntt(p);
    for (auto c : p.coeffs) {
      ASSERT_TRUE(c > -8 * kQ && c < 8 * kQ);
    }
  }
  Poly zero{};
  ref::poly_ntt(zero);
  ref::poly_invntt_tomont(zero);
  for (auto c : zero.coeffs) {
    EXPECT_EQ(c, 0);
  }
}

TEST(MlKemArith, InverseNttUndoesForwardTimesR) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 8; ++trial) {
    const Poly a = random_poly(rng, -kQ + 1, kQ - 1);
    Poly b = a;
    ref::poly_ntt(b);
    ref::poly_invntt_tomont(b);
    for (int i = 0; i < kN; ++i) {
      ASSERT_TRUE(b.coeffs[i] > -kQ && b.coeffs[i] < kQ);
      // The inverse leaves a factor R = 2^16, which is 2285 mod q. It cancels the R^-1 = 169 of
      // the product-sum, because 2285 * 169 = 1 mod q.
      ASSERT_EQ(mod_q(b.coeffs[i]), mod_q(2285LL * a.coeffs[i])) << i;
    }
  }
  // Any 16-bit input leaves the inverse transform inside (-q, q).
  Poly wide = random_poly(rng, -32768, 32767);
  ref::poly_invntt_tomont(wide);
  for (auto c : wide.coeffs) {
    ASSERT_TRUE(c > -kQ && c < kQ);
  }
}

// MultiplyNTTs (FIPS 203 Algorithm 11) on canonical values, times R^-1.
Poly multiply_ntts_rinv(const Poly &a, const Poly &b) {
  Poly r;
  for (int i = 0; i < 128; ++i) {
    const long long gamma = pow_mod(kZeta, 2 * detail::bit_reverse7(i) + 1);
    const long long a0 = mod_q(a.coeffs[2 * i]), a1 = mod_q(a.coeffs[2 * i + 1]);
    const long long b0 = mod_q(b.coeffs[2 * i]), b1 = mod_q(b.coeffs[2 * i + 1]);
    // This is (a0 + a1 X)(b0 + b1 X) with X^2 replaced by gamma. The inner % applies to a1 * b1
    // alone, before gamma is multiplied in.
    r.coeffs[2 * i] = static_cast<std::int16_t>(mod_q((a0 * b0 + a1 * b1 % kQ * gamma) % kQ * 169));
    r.coeffs[2 * i + 1] = static_cast<std::int16_t>(mod_q((a0 * b1 + a1 * b0) % kQ * 169));
  }
  return r;
}

TEST(MlKemArith, ProductSumWithCache) {
  std::mt19937 rng(4);
  // a is used as if already in the NTT domain and covers all 12-bit values, including the
  // unreduced ones from q to 4095. Only b is transformed, and the cache must be computed from b
  // after that.
  PolyVec<1> a{{random_poly(rng, 0, 4095)}};
  PolyVec<1> b{{random_poly(rng, -kQ + 1, kQ - 1)}};
  ref::poly_ntt(b.vec[0]);
  PolyVecMulcache<1> cache;
  ref::poly_mulcache_compute(cache.vec[0], b.vec[0]);
  for (auto c : cache.vec[0].coeffs) {
    ASSERT_TRUE(c > -kQ && c < kQ);
  }
  Poly r;
  ref::polyvec_basemul_acc_montgomery_cached<1>(r, a, b, cache);
  const Poly expected = multiply_ntts_rinv(a.vec[0], b.vec[0]);
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(mod_q(r.coeffs[i]), expected.coeffs[i]) << i;
  }

  // A cache from another polynomial changes only the even slots.
  Poly other = random_poly(rng, -kQ + 1, kQ - 1);
  ref::poly_ntt(other);
  ref::poly_mulcache_compute(cache.vec[0], other);
  Poly wrong;
  ref::polyvec_basemul_acc_montgomery_cached<1>(wrong, a, b, cache);
  int even_differs = 0;
  for (int i = 0; i < kN; i += 2) {
    ASSERT_EQ(wrong.coeffs[i + 1], r.coeffs[i + 1]);
    // The cache enters only through the a1 * b1 * gamma term of even slots. Some of those 128 can
    // still agree by chance, so the test asks for more than 100 differences, not all.
    even_differs += wrong.coeffs[i] != r.coeffs[i];
  }
  EXPECT_GT(even_differs, 100);
}

TEST(MlKemArith, ProductSumOverVectorAtTheRangeLimits) {
  // K = 4 with a at 4095 and b near 8q: the 32-bit sums must not overflow.
  PolyVec<4> a, b;
  PolyVecMulcache<4> cache;
  std::mt19937 rng(5);
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < kN; ++i) {
      a.vec[k].coeffs[i] = 4095;
      b.vec[k].coeffs[i] = static_cast<std::int16_t>(i % 2 ? 8 * kQ - 1 : -(8 * kQ - 1));
    }
    for (auto &c : cache.vec[k].coeffs) {
      // The cache is set directly to its largest allowed value, not derived from b, so the
      // expected sums below use q - 1 in place of b1 * gamma.
      c = static_cast<std::int16_t>(kQ - 1);
    }
  }
  Poly r;
  ref::polyvec_basemul_acc_montgomery_cached<4>(r, a, b, cache);
  for (int i = 0; i < 128; ++i) {
    // t0 is 4 * 4095 * (3328 - 26631) = -381703140, which fits in 32 bits but lies outside the
    // 2^15 q range of a single reduction, so only residues are compared. In t1 the two products
    // cancel to 0.
    const long long t0 = 4LL * (4095LL * (-(8 * kQ - 1)) + 4095LL * (kQ - 1));
    const long long t1 = 4LL * (4095LL * (8 * kQ - 1) + 4095LL * (-(8 * kQ - 1)));
    ASSERT_EQ(mod_q(r.coeffs[2 * i]), mod_q(t0 % kQ * 169));
    ASSERT_EQ(mod_q(r.coeffs[2 * i + 1]), mod_q(t1 % kQ * 169));
  }
}

}  // namespace
}  // namespace vesk::mlkem
