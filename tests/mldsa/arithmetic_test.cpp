// ML-DSA arithmetic: the NTT against schoolbook multiplication, reductions, and the rounding,
// hint and norm functions against their FIPS 204 definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/reduce.h"
#include "mldsa/engine/rounding.h"
#include "tests/mldsa/packed_products.h"

namespace vesk::mldsa {
namespace {

// In C++ the remainder takes the sign of a, so the second step lifts it into [0, q): mod_q(-1) is
// q - 1. The tests compare through this because the engine may return any representative of a
// residue.
std::int64_t mod_q(std::int64_t a) { return ((a % kQ) + kQ) % kQ; }

Poly random_poly(std::mt19937 &rng, std::int32_t bound) {
  std::uniform_int_distribution<std::int32_t> dist(-bound + 1, bound - 1);
  Poly p;
  for (auto &c : p.coeffs) {
    c = dist(rng);
  }
  return p;
}

// invntt_tomont(pointwise(ntt(a), ntt(b))) is the product in Z_q[X]/(X^256 + 1).
TEST(MlDsaArithmetic, NttProductEqualsSchoolbook) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    Poly a = random_poly(rng, kQ), b = random_poly(rng, kQ);
    std::int64_t expected[kN] = {};
    for (int i = 0; i < kN; ++i) {
      for (int j = 0; j < kN; ++j) {
        const std::int64_t prod = mod_q(static_cast<std::int64_t>(a.coeffs[i]) * b.coeffs[j]);
        if (i + j < kN) {
          expected[i + j] += prod;
        } else {
          expected[i + j - kN] -= prod;
        }
      }
    }
    Portable::ntt(a);
    Portable::ntt(b);
    Poly c;
    Portable::pointwise(c, a, b);
    Portable::invntt_tomont(c);
    for (int i = 0; i < kN; ++i) {
      ASSERT_GT(c.coeffs[i], -kQ);
      ASSERT_LT(c.coeffs[i], kQ);
      ASSERT_EQ(mod_q(c.coeffs[i]), mod_q(expected[i])) << "coefficient " << i;
    }
  }
}

// ntt, invntt_tomont and one Montgomery multiplication by 1 return the input modulo q; the
// forward transform keeps |a_i| < 9q for inputs below q.
TEST(MlDsaArithmetic, NttRoundTripAndRange) {
  std::mt19937 rng(11);
  const Poly input = random_poly(rng, kQ);
  Poly a = input;
  Portable::ntt(a);
  for (auto c : a.coeffs) {
    ASSERT_LT(c < 0 ? -static_cast<std::int64_t>(c) : c, 9ll * kQ);
  }
  Portable::reduce(a);
  Portable::invntt_tomont(a);
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(mod_q(montgomery_reduce(a.coeffs[i])), mod_q(input.coeffs[i]));
  }
}

template <int M>
PolyVec<M> first_members(const PolyVec<7> &v) {
  PolyVec<M> r;
  for (int j = 0; j < M; ++j) {
    r.vec[j] = v.vec[j];
  }
  return r;
}

// The products (single and accumulating, M = 4, 5, 7) are montgomery_reduce of the exact 64-bit
// sums, slot by slot: random operands in the engine's ranges (|u| < q, |v| < 9q) and, in slots 0
// to 3, every sign combination at those bounds.
TEST(MlDsaArithmetic, PointwiseProductsReduceTheExactSums) {
  std::mt19937 rng(3);
  PolyVec<7> u, v;
  for (int j = 0; j < 7; ++j) {
    u.vec[j] = random_poly(rng, kQ);
    v.vec[j] = random_poly(rng, 9 * kQ);
    for (int slot = 0; slot < 4; ++slot) {
      u.vec[j].coeffs[slot] = (slot & 1 ? -1 : 1) * (kQ - 1);
      v.vec[j].coeffs[slot] = (slot & 2 ? -1 : 1) * (9 * kQ - 1);
    }
  }
  auto expect_sums = [&](const Poly &w, int m) {
    for (int i = 0; i < kN; ++i) {
      std::int64_t sum = 0;
      for (int j = 0; j < m; ++j) {
        sum += static_cast<std::int64_t>(u.vec[j].coeffs[i]) * v.vec[j].coeffs[i];
      }
      ASSERT_EQ(w.coeffs[i], montgomery_reduce(sum)) << "M = " << m << ", slot " << i;
    }
  };
  Poly w;
  Portable::pointwise(w, u.vec[0], v.vec[0]);
  expect_sums(w, 1);
  Portable::pointwise_acc<4>(w, first_members<4>(u), first_members<4>(v));
  expect_sums(w, 4);
  Portable::pointwise_acc<5>(w, first_members<5>(u), first_members<5>(v));
  expect_sums(w, 5);
  Portable::pointwise_acc<7>(w, u, v);
  expect_sums(w, 7);
}

// Signing's c s1_i and c s2_i from one inverse NTT are the exact products (packed_products.h).
TEST(MlDsaArithmetic, PackedSecretProductsSplitExactly) {
  test::check_packed_products<MlDsa44, Portable>();
  test::check_packed_products<MlDsa65, Portable>();
  test::check_packed_products<MlDsa87, Portable>();
}

TEST(MlDsaArithmetic, ReductionEdges) {
  const std::int32_t cases[][2] = {{2147483647 - (1 << 22), 6283008}, {0, 0}, {kQ, 0}, {-kQ, 0}, {kQ + 5, 5}};
  for (const auto &c : cases) {
    EXPECT_EQ(reduce32(c[0]), c[1]) << c[0];
  }
  for (std::int32_t a : {-2147483647 - 1 + (1 << 22), -123456789, 123456789, 2147483647 - (1 << 22)}) {
    const std::int32_t r = reduce32(a);
    EXPECT_GE(r, -6283009);
    EXPECT_LE(r, 6283008);
    EXPECT_EQ(mod_q(r), mod_q(a));
  }
  Poly p{};
  p.coeffs[0] = -1;
  p.coeffs[1] = kQ - 1;
  p.coeffs[2] = -(kQ - 1);
  Portable::caddq(p);
  EXPECT_EQ(p.coeffs[0], kQ - 1);
  EXPECT_EQ(p.coeffs[1], kQ - 1);
  EXPECT_EQ(p.coeffs[2], 1);
  EXPECT_EQ(p.coeffs[3], 0);
}

// FIPS 204 Algorithms 36 and 40 written from their definitions.
template <std::int32_t Gamma2>
Split decompose_definition(std::int32_t r) {
  std::int32_t r0 = r % (2 * Gamma2);
  if (r0 > Gamma2) {
    r0 -= 2 * Gamma2;
  }
  if (r - r0 == kQ - 1) {
    return {0, r0 - 1};
  }
  return {(r - r0) / (2 * Gamma2), r0};
}
template <std::int32_t Gamma2>
std::int32_t use_hint_definition(std::int32_t r, std::int32_t h) {
  const std::int32_t m = (kQ - 1) / (2 * Gamma2);
  const Split s = decompose_definition<Gamma2>(r);
  if (h == 1 && s.low > 0) {
    return (s.high + 1) % m;
  }
  if (h == 1) {
    return (s.high - 1 + m) % m;
  }
  return s.high;
}

template <std::int32_t Gamma2>
void check_rounding() {
  const std::int32_t edges[] = {0,
                                1,
                                Gamma2,
                                Gamma2 + 1,
                                2 * Gamma2,
                                87 * kGamma2Div88,
                                87 * kGamma2Div88 + 1,
                                31 * kGamma2Div32,
                                31 * kGamma2Div32 + 1,
                                kQ - 2,
                                kQ - 1};
  auto check = [](std::int32_t a) {
    const Split want = decompose_definition<Gamma2>(a);
    const Split got = decompose<Gamma2>(a);
    ASSERT_EQ(got.high, want.high) << a;
    ASSERT_EQ(got.low, want.low) << a;
    for (std::int32_t h : {0, 1}) {
      ASSERT_EQ(use_hint<Gamma2>(a, h), use_hint_definition<Gamma2>(a, h)) << a;
    }
  };
  for (std::int32_t a : edges) {
    check(a);
  }
  for (std::int32_t a = 0; a < kQ; a += 97) {
    check(a);
  }
  // The polynomial forms agree with the scalar ones.
  Poly a, a1, b, h;
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] = edges[i % 11] + i;
    h.coeffs[i] = i & 1;
  }
  a.coeffs[0] = kQ - 1;
  Poly a0 = a;
  Portable::decompose<Gamma2>(a1, a0);
  Portable::use_hint<Gamma2>(b, a, h);
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(a1.coeffs[i], decompose_definition<Gamma2>(a.coeffs[i]).high);
    ASSERT_EQ(a0.coeffs[i], decompose_definition<Gamma2>(a.coeffs[i]).low);
    ASSERT_EQ(b.coeffs[i], use_hint_definition<Gamma2>(a.coeffs[i], h.coeffs[i]));
  }
}

TEST(MlDsaRounding, DecomposeAndUseHintMatchDefinition88) { check_rounding<kGamma2Div88>(); }
TEST(MlDsaRounding, DecomposeAndUseHintMatchDefinition32) { check_rounding<kGamma2Div32>(); }

TEST(MlDsaRounding, UseHintWrapsAround) {
  // a1 = 43 with a0 > 0 and h = 1 wraps to 0; a1 = 0 with a0 <= 0 and h = 1 wraps to 43 or 15.
  EXPECT_EQ(decompose<kGamma2Div88>(8285184).high, 43);
  // 8285184 = 43 * 190464 + 95232, so the low part is positive and (43 + 1) % 44 = 0.
  EXPECT_EQ(use_hint<kGamma2Div88>(8285184, 1), 0);
  EXPECT_EQ(use_hint<kGamma2Div88>(0, 1), 43);
  EXPECT_EQ(use_hint<kGamma2Div32>(0, 1), 15);
  // q - 1 decomposes to {0, -1}, so the hint steps down from 0 to 15.
  EXPECT_EQ(use_hint<kGamma2Div32>(kQ - 1, 1), 15);
}

// MakeHint in the signer's form: 1 exactly when a0 lies outside [-gamma2, gamma2], or equals
// -gamma2 while a1 is non-zero.
TEST(MlDsaRounding, MakeHintBoundaries) {
  // Only whether a1 is zero matters, so 43 also serves kGamma2Div32, whose high parts end at 15.
  for (std::int32_t a1 : {0, 1, 43}) {
    // A low part of -gamma2 is canonical only beside a high part of 0, where decompose produces it
    // at the wrap; beside any other high part it belongs to the neighbouring one.
    EXPECT_EQ(make_hint<kGamma2Div88>(-kGamma2Div88, a1), a1 != 0 ? 1 : 0);
    EXPECT_EQ(make_hint<kGamma2Div88>(kGamma2Div88, a1), 0);
    EXPECT_EQ(make_hint<kGamma2Div88>(kGamma2Div88 + 1, a1), 1);
    EXPECT_EQ(make_hint<kGamma2Div88>(-kGamma2Div88 - 1, a1), 1);
    EXPECT_EQ(make_hint<kGamma2Div88>(-kGamma2Div88 + 1, a1), 0);
    EXPECT_EQ(make_hint<kGamma2Div32>(-kGamma2Div32, a1), a1 != 0 ? 1 : 0);
    EXPECT_EQ(make_hint<kGamma2Div32>(kGamma2Div32 + 1, a1), 1);
  }
}

TEST(MlDsaRounding, Power2RoundSplitsEveryValue) {
  for (std::int32_t a = 0; a < kQ; a += 13) {
    const Split s = power2round(a);
    // The split must be exact, with low in (-4096, 4096] and high small enough for 10 bits.
    ASSERT_EQ(s.high * (1 << kD) + s.low, a);
    ASSERT_GE(s.low, -4095);
    ASSERT_LE(s.low, 4096);
    ASSERT_LE(s.high, 1023);
  }
  // q - 1 is exactly 1023 * 8192, the largest high part.
  EXPECT_EQ(power2round(kQ - 1).high, 1023);
  // 4097 is the first value to round up: 1 * 8192 - 4095.
  EXPECT_EQ(power2round(4097).low, -4095);
}

// Equality with the bound fails, on either sign and at any position; B - 1 everywhere passes.
TEST(MlDsaRounding, NormCheckExaminesEveryCoefficient) {
  const std::int32_t bound = 130994;
  Poly p;
  for (int i = 0; i < kN; ++i) {
    p.coeffs[i] = (i & 1) ? bound - 1 : -(bound - 1);
  }
  EXPECT_EQ(Portable::chknorm(p, bound), 0u);
  for (int pos : {0, 128, 255}) {
    for (std::int32_t v : {bound, -bound, bound + 1000}) {
      Poly q = p;
      q.coeffs[pos] = v;
      EXPECT_EQ(Portable::chknorm(q, bound), 0xFFFFFFFFu) << pos << " " << v;
    }
  }
}

}  // namespace
}  // namespace vesk::mldsa
