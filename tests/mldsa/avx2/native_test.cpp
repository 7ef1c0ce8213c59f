// The native routines of the ML-DSA AVX2 back-end against scalar definitions written from
// FIPS 204: transforms and their order, products, rounding, unpacking and the rejection
// samplers with their hand-over to the scalar rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/avx2/tables_avx2.h"
#include "mldsa/engine/backend_portable.h"
#include "tests/mldsa/packed_products.h"
#include "vesk/engine/mldsa_avx2.h"

namespace {

constexpr std::int32_t kQ = 8380417;
using Poly = std::array<std::int32_t, 256>;

#define REQUIRE_AVX2()                        \
  if (!vesk::cpu::avx2_usable()) {            \
    GTEST_SKIP() << "processor without AVX2"; \
  }

// ---- scalar definitions (FIPS 204 and the portable engine's arithmetic) ----

std::int32_t montgomery_reduce(std::int64_t a) {
  const std::int32_t t =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) * 58728449u));
  return static_cast<std::int32_t>((a - static_cast<std::int64_t>(t) * kQ) >> 32);
}

void scalar_ntt(Poly &a) {
  const auto &zetas = vesk::mldsa::avx2::kZetas;
  int k = 0;
  for (int len = 128; len > 0; len >>= 1) {
    for (int start = 0; start < 256; start += 2 * len) {
      const std::int32_t z = zetas[++k];
      for (int j = start; j < start + len; ++j) {
        const std::int32_t t = montgomery_reduce(static_cast<std::int64_t>(z) * a[j + len]);
        a[j + len] = a[j] - t;
        a[j] = a[j] + t;
      }
    }
  }
}

void scalar_invntt(Poly &a) {
  const auto &zetas = vesk::mldsa::avx2::kZetas;
  int k = 256;
  for (int len = 1; len < 128; len <<= 1) {
    for (int start = 0; start < 256; start += 2 * len) {
      const std::int32_t z = -zetas[--k];
      for (int j = start; j < start + len; ++j) {
        const std::int32_t t = a[j];
        a[j] = t + a[j + len];
        a[j + len] = montgomery_reduce(static_cast<std::int64_t>(z) * (t - a[j + len]));
      }
    }
  }
  // The last layer folds in the factor f = 41978 (2^64 / 256 mod q): the sums are multiplied
  // by f, the differences by zf = -zeta_1 * f * 2^-32, one reduction each.
  const std::int64_t zf = montgomery_reduce(-static_cast<std::int64_t>(zetas[1]) * 41978);
  for (int j = 0; j < 128; ++j) {
    const std::int32_t t = a[j], u = a[j + 128];
    a[j] = montgomery_reduce(static_cast<std::int64_t>(41978) * (t + u));
    a[j + 128] = montgomery_reduce(zf * (t - u));
  }
}

void scalar_decompose(std::int32_t a, int divisor, std::int32_t &a1, std::int32_t &a0) {
  const std::int32_t gamma2 = (kQ - 1) / divisor;
  std::int32_t r1 = (a + 127) >> 7;
  if (divisor == 88) {
    r1 = (r1 * 11275 + (1 << 23)) >> 24;
    r1 &= ~((43 - r1) >> 31);
  } else {
    r1 = ((r1 * 1025 + (1 << 21)) >> 22) & 15;
  }
  std::int32_t r0 = a - r1 * 2 * gamma2;
  r0 -= (((kQ - 1) / 2 - r0) >> 31) & kQ;
  a1 = r1;
  a0 = r0;
}

std::int32_t scalar_use_hint(std::int32_t a, std::int32_t h, int divisor) {
  std::int32_t a1, a0;
  scalar_decompose(a, divisor, a1, a0);
  if (h == 0) {
    return a1;
  }
  if (divisor == 88) {
    if (a0 > 0) {
      return a1 == 43 ? 0 : a1 + 1;
    }
    return a1 == 0 ? 43 : a1 - 1;
  }
  return a0 > 0 ? (a1 + 1) & 15 : (a1 - 1) & 15;
}

// RejNTTPoly over one buffer, from coefficient ctr on.
int scalar_rej_uniform(std::int32_t *a, int ctr, const std::uint8_t *buf, std::size_t len) {
  for (std::size_t pos = 0; ctr < 256 && pos + 3 <= len; pos += 3) {
    const std::uint32_t t = buf[pos] | (buf[pos + 1] << 8) | ((buf[pos + 2] & 0x7Fu) << 16);
    if (t < static_cast<std::uint32_t>(kQ)) {
      a[ctr++] = static_cast<std::int32_t>(t);
    }
  }
  return ctr;
}

int scalar_rej_eta(std::int32_t *a, int eta, const std::uint8_t *buf, std::size_t len) {
  int ctr = 0;
  for (std::size_t pos = 0; ctr < 256 && pos < len; ++pos) {
    const unsigned nibbles[2] = {buf[pos] & 15u, static_cast<unsigned>(buf[pos] >> 4)};
    for (unsigned v : nibbles) {
      if (ctr == 256) {
        break;
      }
      if (eta == 2 && v < 15) {
        a[ctr++] = 2 - static_cast<std::int32_t>(v % 5);
      }
      if (eta == 4 && v <= 8) {
        a[ctr++] = 4 - static_cast<std::int32_t>(v);
      }
    }
  }
  return ctr;
}

std::int32_t mod_q(std::int64_t x) { return static_cast<std::int32_t>(((x % kQ) + kQ) % kQ); }

Poly random_poly(std::mt19937_64 &rng, std::int32_t lo, std::int32_t hi) {
  std::uniform_int_distribution<std::int32_t> d(lo, hi);
  Poly p;
  for (auto &x : p) {
    x = d(rng);
  }
  return p;
}

Poly transposed_blocks(const Poly &p) {
  Poly out;
  for (int b = 0; b < 4; ++b) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        out[64 * b + 8 * c + r] = p[64 * b + 8 * r + c];
      }
    }
  }
  return out;
}

// ---- tables ----

TEST(MldsaAvx2Tables, QdataAndCompactionTable) {
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(mldsa_avx2_qdata[i], kQ);
    EXPECT_EQ(mldsa_avx2_qdata[8 + i], 58728449);
    EXPECT_EQ(mldsa_avx2_qdata[16 + i], -8395782);
    EXPECT_EQ(mldsa_avx2_qdata[24 + i], 41978);
  }
  // Every twiddle slot pairs zeta with zeta * q^-1 mod 2^32, and every mld_zetas entry 1..255
  // appears among the twiddles.
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 296; ++i) {
    const std::int32_t z = mldsa_avx2_qdata[328 + i];
    EXPECT_EQ(mldsa_avx2_qdata[32 + i], static_cast<std::int32_t>(static_cast<std::uint32_t>(z) * 58728449u))
        << i;
    seen.push_back(z);
  }
  for (int k = 1; k < 256; ++k) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), vesk::mldsa::avx2::kZetas[k]), seen.end()) << k;
  }
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((m >> bit) & 1) {
        EXPECT_EQ(mldsa_avx2_mld_rej_uniform_table[m][n++], bit) << m;
      }
    }
    for (; n < 8; ++n) {
      EXPECT_EQ(mldsa_avx2_mld_rej_uniform_table[m][n], 0) << m;
    }
  }
}

// ---- transforms ----

TEST(MldsaAvx2Ntt, ForwardEqualsPortableInTheTransposedOrder) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(1);
  for (int trial = 0; trial < 20; ++trial) {
    // Both the small inputs of signing and full-range values below q in magnitude.
    Poly a = trial % 2 ? random_poly(rng, -kQ + 1, kQ - 1) : random_poly(rng, -(1 << 19), 1 << 19);
    Poly expected = a;
    scalar_ntt(expected);
    alignas(32) Poly got = a;
    mldsa_avx2_ntt_avx2(got.data(), mldsa_avx2_qdata);
    EXPECT_EQ(got, transposed_blocks(expected));
    // nttunpack of the portable result gives the AVX2 order; twice is the identity.
    alignas(32) Poly unpacked = expected;
    mldsa_avx2_nttunpack_avx2(unpacked.data());
    EXPECT_EQ(unpacked, got);
    mldsa_avx2_nttunpack_avx2(unpacked.data());
    EXPECT_EQ(unpacked, expected);
  }
}

TEST(MldsaAvx2Ntt, InverseEqualsPortableAndRoundTrips) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(2);
  for (int trial = 0; trial < 20; ++trial) {
    const Poly a = random_poly(rng, -kQ + 1, kQ - 1);
    Poly expected = a;
    scalar_invntt(expected);
    alignas(32) Poly got = transposed_blocks(a);
    mldsa_avx2_invntt_avx2(got.data(), mldsa_avx2_qdata);
    EXPECT_EQ(got, expected);
    for (std::int32_t x : got) {
      EXPECT_GT(x, -kQ);
      EXPECT_LT(x, kQ);
    }
    // ntt, invntt and one more Montgomery multiplication by 1 give the input back mod q.
    alignas(32) Poly r = a;
    mldsa_avx2_ntt_avx2(r.data(), mldsa_avx2_qdata);
    mldsa_avx2_invntt_avx2(r.data(), mldsa_avx2_qdata);
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(mod_q(montgomery_reduce(r[i])), mod_q(a[i])) << i;
    }
  }
}

// The engines' own transforms side by side at the edges of their input range (|a_i| < q):
// every coefficient at +-(q - 1), alternating signs (the largest sums and differences in the
// butterflies), and random values drawn from the two extremes only.
TEST(MldsaAvx2Ntt, TransformsEqualPortableAtTheInputBounds) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(4);
  std::vector<Poly> inputs;
  for (std::int32_t sign : {1, -1}) {
    Poly same, alternating, ramp;
    for (int i = 0; i < 256; ++i) {
      same[i] = sign * (kQ - 1);
      alternating[i] = (i % 2 ? -sign : sign) * (kQ - 1);
      ramp[i] = (i < 128 ? sign : -sign) * (kQ - 1 - i);
    }
    inputs.insert(inputs.end(), {same, alternating, ramp});
  }
  for (int trial = 0; trial < 8; ++trial) {
    Poly p;
    for (auto &x : p) {
      x = rng() & 1 ? kQ - 1 : -(kQ - 1);
    }
    inputs.push_back(p);
  }
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    vesk::mldsa::Poly expected;
    std::copy(inputs[n].begin(), inputs[n].end(), expected.coeffs);
    vesk::mldsa::Portable::ntt(expected);
    alignas(32) Poly got = inputs[n];
    mldsa_avx2_ntt_avx2(got.data(), mldsa_avx2_qdata);
    Poly expected_ntt;
    std::copy(expected.coeffs, expected.coeffs + 256, expected_ntt.begin());
    EXPECT_EQ(got, transposed_blocks(expected_ntt)) << "forward, input " << n;

    std::copy(inputs[n].begin(), inputs[n].end(), expected.coeffs);
    vesk::mldsa::Portable::invntt_tomont(expected);
    got = transposed_blocks(inputs[n]);
    mldsa_avx2_invntt_avx2(got.data(), mldsa_avx2_qdata);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.coeffs)) << "inverse, input " << n;
  }
}

TEST(MldsaAvx2Ntt, ProductEqualsSchoolbook) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(3);
  const Poly a = random_poly(rng, -kQ + 1, kQ - 1), b = random_poly(rng, -(1 << 17), 1 << 17);
  std::vector<std::int64_t> school(256, 0);
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      const std::int64_t p = static_cast<std::int64_t>(a[i]) * b[j] % kQ;
      if (i + j < 256) {
        school[i + j] += p;
      } else {
        school[i + j - 256] -= p;
      }
    }
  }
  alignas(32) Poly fa = a, fb = b, c;
  mldsa_avx2_ntt_avx2(fa.data(), mldsa_avx2_qdata);
  mldsa_avx2_ntt_avx2(fb.data(), mldsa_avx2_qdata);
  mldsa_avx2_pointwise_avx2(c.data(), fa.data(), fb.data(), mldsa_avx2_qdata);
  mldsa_avx2_invntt_avx2(c.data(), mldsa_avx2_qdata);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(mod_q(c[i]), mod_q(school[i])) << i;
  }
}

// The library's portable transforms (whose schedule may differ from the definition above)
// agree with the AVX2 ones modulo q, in the AVX2 order.
TEST(MldsaAvx2Ntt, AgreesWithThePortableBuildModuloQ) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(9);
  for (int trial = 0; trial < 10; ++trial) {
    const Poly a = random_poly(rng, -kQ + 1, kQ - 1);
    vesk::mldsa::Poly portable;
    std::copy(a.begin(), a.end(), portable.coeffs);
    vesk::mldsa::Portable::ntt(portable);
    alignas(32) Poly avx2 = a;
    mldsa_avx2_ntt_avx2(avx2.data(), mldsa_avx2_qdata);
    Poly portable_order;
    std::copy(portable.coeffs, portable.coeffs + 256, portable_order.begin());
    const Poly expected = transposed_blocks(portable_order);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(mod_q(avx2[i]), mod_q(expected[i])) << i;
    }

    std::copy(a.begin(), a.end(), portable.coeffs);
    vesk::mldsa::Portable::invntt_tomont(portable);
    alignas(32) Poly inv = transposed_blocks(a);
    mldsa_avx2_invntt_avx2(inv.data(), mldsa_avx2_qdata);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(mod_q(inv[i]), mod_q(portable.coeffs[i])) << i;
    }
  }
}

// ---- products ----

TEST(MldsaAvx2Pointwise, AccumulatingFormsSumIn64BitsAndReduceOnce) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(4);
  using Fn = void (*)(int32_t *, const int32_t *, const int32_t *, const int32_t *);
  const std::pair<int, Fn> forms[] = {{4, mldsa_avx2_pointwise_acc_l4_avx2},
                                      {5, mldsa_avx2_pointwise_acc_l5_avx2},
                                      {7, mldsa_avx2_pointwise_acc_l7_avx2}};
  for (const auto &[l, fn] : forms) {
    // Matrix entries in [0, q), vector entries at the edge of the NTT output range (below 9q).
    std::vector<std::int32_t> u(256 * l), v(256 * l);
    std::uniform_int_distribution<std::int32_t> du(0, kQ - 1), dv(-9 * kQ + 1, 9 * kQ - 1);
    for (auto &x : u) {
      x = du(rng);
    }
    for (auto &x : v) {
      x = dv(rng);
    }
    for (int j = 0; j < l; ++j) {
      u[256 * j] = kQ - 1, v[256 * j] = 9 * kQ - 1;  // largest sum in slot 0
    }
    alignas(32) Poly w;
    fn(w.data(), u.data(), v.data(), mldsa_avx2_qdata);
    for (int i = 0; i < 256; ++i) {
      std::int64_t sum = 0;
      for (int j = 0; j < l; ++j) {
        sum += static_cast<std::int64_t>(u[256 * j + i]) * v[256 * j + i];
      }
      ASSERT_EQ(w[i], montgomery_reduce(sum)) << "l=" << l << " i=" << i;
    }
  }
  const Poly a = random_poly(rng, -kQ + 1, kQ - 1), b = random_poly(rng, -9 * kQ + 1, 9 * kQ - 1);
  alignas(32) Poly c;
  mldsa_avx2_pointwise_avx2(c.data(), a.data(), b.data(), mldsa_avx2_qdata);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c[i], montgomery_reduce(static_cast<std::int64_t>(a[i]) * b[i]));
  }
}

// Signing's c s1_i and c s2_i from one inverse NTT in the AVX2 order (packed_products.h).
TEST(MldsaAvx2Pointwise, PackedSecretProductsSplitExactly) {
  REQUIRE_AVX2();
  vesk::mldsa::test::check_packed_products<vesk::mldsa::MlDsa44, vesk::mldsa::Avx2>();
  vesk::mldsa::test::check_packed_products<vesk::mldsa::MlDsa65, vesk::mldsa::Avx2>();
  vesk::mldsa::test::check_packed_products<vesk::mldsa::MlDsa87, vesk::mldsa::Avx2>();
}

// ---- rounding ----

TEST(MldsaAvx2Rounding, CaddqAndNormCheck) {
  REQUIRE_AVX2();
  alignas(32) Poly a{};
  a[0] = -1, a[1] = 0, a[2] = kQ - 1, a[3] = -kQ + 1, a[255] = -5;
  mldsa_avx2_poly_caddq_avx2(a.data());
  EXPECT_EQ(a[0], kQ - 1);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], kQ - 1);
  EXPECT_EQ(a[3], 1);
  EXPECT_EQ(a[255], kQ - 5);

  const std::int32_t bound = 130994;
  alignas(32) Poly p;
  p.fill(bound - 1);
  for (int i = 0; i < 256; i += 2) {
    p[i] = -(bound - 1);
  }
  EXPECT_EQ(mldsa_avx2_mld_poly_chknorm_avx2(p.data(), bound), 0);
  for (int pos : {0, 7, 8, 131, 255}) {
    for (std::int32_t edge : {bound, -bound, bound + 1000, -6283009}) {
      Poly q = p;
      q[pos] = edge;
      EXPECT_EQ(mldsa_avx2_mld_poly_chknorm_avx2(q.data(), bound), 1) << pos << " " << edge;
    }
  }
}

TEST(MldsaAvx2Rounding, DecomposeAndUseHintAgreeWithTheScalarRule) {
  REQUIRE_AVX2();
  struct Variant {
    int divisor;
    void (*decompose)(int32_t *, int32_t *);
    void (*use_hint)(int32_t *, const int32_t *, const int32_t *);
  };
  const Variant variants[] = {
      {88, mldsa_avx2_mld_poly_decompose_88_avx2, mldsa_avx2_mld_poly_use_hint_88_avx2},
      {32, mldsa_avx2_mld_poly_decompose_32_avx2, mldsa_avx2_mld_poly_use_hint_32_avx2}};
  std::mt19937_64 rng(5);
  for (const Variant &v : variants) {
    const std::int32_t gamma2 = (kQ - 1) / v.divisor;
    // The edges, then every interval boundary and its neighbours, then random values.
    std::vector<std::int32_t> inputs = {
        0, 1, 87 * 95232, 87 * 95232 + 1, 31 * 261888, 31 * 261888 + 1, kQ - 2, kQ - 1};
    for (std::int32_t m = 0; m * 2 * gamma2 < kQ; ++m) {
      for (std::int32_t d : {-gamma2 - 1, -gamma2, -gamma2 + 1, -1, 0, 1, gamma2 - 1, gamma2, gamma2 + 1}) {
        const std::int64_t x = static_cast<std::int64_t>(m) * 2 * gamma2 + d;
        if (x >= 0 && x < kQ) {
          inputs.push_back(static_cast<std::int32_t>(x));
        }
      }
    }
    std::uniform_int_distribution<std::int32_t> d(0, kQ - 1);
    while (inputs.size() % 256 != 0) {
      inputs.push_back(d(rng));
    }
    for (std::size_t base = 0; base < inputs.size(); base += 256) {
      alignas(32) Poly a, a1, hint_bits, used;
      std::copy_n(inputs.begin() + base, 256, a.begin());
      const Poly original = a;
      v.decompose(a1.data(), a.data());
      for (int h = 0; h < 2; ++h) {
        hint_bits.fill(h);
        v.use_hint(used.data(), original.data(), hint_bits.data());
        for (int i = 0; i < 256; ++i) {
          EXPECT_EQ(used[i], scalar_use_hint(original[i], h, v.divisor)) << original[i];
        }
      }
      for (int i = 0; i < 256; ++i) {
        std::int32_t e1, e0;
        scalar_decompose(original[i], v.divisor, e1, e0);
        EXPECT_EQ(a1[i], e1) << original[i];
        EXPECT_EQ(a[i], e0) << original[i];
      }
    }
    // The documented special points.
    alignas(32) Poly a{}, a1;
    a[0] = kQ - 1;
    v.decompose(a1.data(), a.data());
    EXPECT_EQ(a1[0], 0);
    EXPECT_EQ(a[0], -1);
  }
}

// ---- unpacking ----

TEST(MldsaAvx2Unpack, PolyzBothGamma1ReadsOnlyItsBytes) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(6);
  for (int bits : {18, 20}) {
    const std::int32_t gamma1 = 1 << (bits - 1);
    Poly z = random_poly(rng, -gamma1 + 1, gamma1);
    z[0] = -gamma1 + 1, z[255] = gamma1;
    const std::size_t len = 32 * static_cast<std::size_t>(bits);
    // Exactly len bytes on the heap, so that a read past the end is caught by the sanitizer.
    std::vector<std::uint8_t> packed(len, 0);
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t value = static_cast<std::uint32_t>(gamma1 - z[i]);
      for (int bit = 0; bit < bits; ++bit) {
        if ((value >> bit) & 1) {
          packed[(i * bits + bit) / 8] |= static_cast<std::uint8_t>(1u << ((i * bits + bit) % 8));
        }
      }
    }
    std::vector<std::uint8_t> exact(packed);
    alignas(32) Poly got;
    (bits == 18 ? mldsa_avx2_mld_polyz_unpack_17_avx2 : mldsa_avx2_mld_polyz_unpack_19_avx2)(got.data(),
                                                                                             exact.data());
    EXPECT_EQ(got, z) << bits;
  }
}

// The signer's normal-domain kernels: reduce32 over its whole input range, and BitPack of z
// (gamma1 = 2^19) bit for bit, writing exactly the polynomial's 640 bytes.
TEST(MldsaAvx2Poly, ReduceAndPackZAgreeWithTheScalarRules) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(7);
  alignas(32) Poly a = random_poly(rng, std::numeric_limits<std::int32_t>::min(), (1 << 30) - 1);
  const std::int32_t edges[] = {std::numeric_limits<std::int32_t>::min(),
                                -kQ,
                                -(1 << 22) - 1,
                                -(1 << 22),
                                -1,
                                0,
                                (1 << 22) - 1,
                                1 << 22,
                                kQ,
                                2147483647 - (1 << 22)};
  std::copy(std::begin(edges), std::end(edges), a.begin() + 3);
  Poly expected = a;
  for (auto &x : expected) {
    x = vesk::mldsa::reduce32(x);
  }
  vesk::mldsa::avx2::reduce_avx2(a.data());
  EXPECT_EQ(a, expected);

  constexpr std::int32_t gamma1 = 1 << 19;
  for (int round = 0; round < 3; ++round) {
    Poly z = random_poly(rng, -gamma1 + 1, gamma1);
    if (round == 1) {
      z.fill(gamma1);  // all stored bits zero
    }
    if (round == 2) {
      z.fill(-gamma1 + 1);  // all stored bits one
    }
    std::vector<std::uint8_t> bits(640, 0);
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t value = static_cast<std::uint32_t>(gamma1 - z[i]);
      for (int bit = 0; bit < 20; ++bit) {
        if ((value >> bit) & 1) {
          bits[(i * 20 + bit) / 8] |= static_cast<std::uint8_t>(1u << ((i * 20 + bit) % 8));
        }
      }
    }
    std::vector<std::uint8_t> out(640 + 16, 0xA5);
    vesk::mldsa::avx2::polyz_pack_19_avx2(out.data(), z.data());
    EXPECT_TRUE(std::equal(bits.begin(), bits.end(), out.begin())) << "round " << round;
    EXPECT_TRUE(std::all_of(out.begin() + 640, out.end(), [](std::uint8_t b) { return b == 0xA5; }))
        << "wrote past the polynomial, round " << round;
  }
}

// MakeHint and its count against the scalar rule, on every edge of both gamma2 (a0 at and next
// to +-gamma2, with a1 zero and non-zero) and on random values.
TEST(MldsaAvx2Poly, MakeHintAgreesWithTheScalarRule) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(8);
  for (const std::int32_t gamma2 : {(kQ - 1) / 88, (kQ - 1) / 32}) {
    alignas(32) Poly a0 = random_poly(rng, -gamma2 - 2, gamma2 + 2), a1 = random_poly(rng, 0, 3);
    const std::int32_t edges[] = {-gamma2 - 1, -gamma2, -gamma2 + 1, gamma2 - 1, gamma2, gamma2 + 1, 0};
    for (std::size_t e = 0; e < std::size(edges); ++e) {
      for (int high = 0; high < 2; ++high) {
        a0[2 * e + high] = edges[e];
        a1[2 * e + high] = high * 5;
      }
    }
    alignas(32) Poly h;
    const unsigned count = vesk::mldsa::avx2::make_hint_avx2(h.data(), a0.data(), a1.data(), gamma2);
    unsigned expected_count = 0;
    for (int i = 0; i < 256; ++i) {
      const std::int32_t expected = gamma2 == (kQ - 1) / 88
                                        ? vesk::mldsa::make_hint<(kQ - 1) / 88>(a0[i], a1[i])
                                        : vesk::mldsa::make_hint<(kQ - 1) / 32>(a0[i], a1[i]);
      EXPECT_EQ(h[i], expected) << "a0 " << a0[i] << ", a1 " << a1[i];
      expected_count += static_cast<unsigned>(expected);
    }
    EXPECT_EQ(count, expected_count);
  }
}

// ---- samplers ----

TEST(MldsaAvx2Sampling, UniformMatchesTheScalarRuleInEveryHandOverCase) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  auto candidate = [](std::uint8_t *p, std::uint32_t v) {
    p[0] = v & 0xFF, p[1] = (v >> 8) & 0xFF, p[2] = (v >> 16) & 0xFF;
  };
  // Where the vector loop of the routine stops (more than 248 held, or after the step at byte
  // 792), to show that the cases below reach every hand-over count from 249 to 255.
  auto vector_stop_count = [](const std::vector<std::uint8_t> &buf) {
    int ctr = 0;
    for (int pos = 0; ctr <= 248 && pos <= 792; pos += 24) {
      for (int i = 0; i < 8; ++i) {
        const std::uint32_t t =
            buf[pos + 3 * i] | (buf[pos + 3 * i + 1] << 8) | ((buf[pos + 3 * i + 2] & 0x7Fu) << 16);
        ctr += t < static_cast<std::uint32_t>(kQ);
      }
    }
    return ctr;
  };
  std::vector<bool> hand_over_seen(256, false);
  // rejected: the number of rejected candidates spread over the first 34 steps; the vector
  // loop then stops with 249..255 held (or runs out of steps) and the scalar rule finishes.
  for (int rejected = 0; rejected < 80; ++rejected) {
    std::vector<std::uint8_t> buf(840);
    for (int i = 0; i < 280; ++i) {
      candidate(&buf[3 * i], static_cast<std::uint32_t>(byte(rng) << 15 | byte(rng)) & 0x7FFFFF);
    }
    for (int i = 0; i < 280; ++i) {
      if (buf[3 * i + 2] & 0x80) {
        buf[3 * i + 2] &= 0x7F;
      }
    }
    std::vector<int> positions(272);
    for (int i = 0; i < 272; ++i) {
      positions[i] = i;
    }
    std::shuffle(positions.begin(), positions.end(), rng);
    for (int r = 0; r < rejected; ++r) {
      candidate(&buf[3 * positions[r]], kQ + static_cast<std::uint32_t>(r));
    }
    // Set the top bit somewhere: it must be ignored.
    buf[3 * positions[271] + 2] |= 0x80;
    if (const int held = vector_stop_count(buf); held < 256) {
      hand_over_seen[held] = true;
    }
    Poly expected{}, got{};
    const int n_expected = scalar_rej_uniform(expected.data(), 0, buf.data(), buf.size());
    const int n_got = mldsa_avx2_mld_rej_uniform_avx2(got.data(), buf.data());
    ASSERT_EQ(n_got, n_expected) << rejected;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n_got, expected.begin())) << rejected;
  }
  for (int held = 249; held <= 255; ++held) {
    EXPECT_TRUE(hand_over_seen[held]) << "no case stops the vector loop at " << held;
  }
  // Every candidate accepted: 256 coefficients from the first 768 bytes. q - 1 is accepted,
  // q is rejected.
  std::vector<std::uint8_t> all(840, 0);
  for (int i = 0; i < 280; ++i) {
    candidate(&all[3 * i], i == 5 ? kQ - 1 : static_cast<std::uint32_t>(i));
  }
  Poly got{};
  ASSERT_EQ(mldsa_avx2_mld_rej_uniform_avx2(got.data(), all.data()), 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(got[i], i == 5 ? kQ - 1 : i);
  }
  candidate(&all[0], kQ);
  ASSERT_EQ(mldsa_avx2_mld_rej_uniform_avx2(got.data(), all.data()), 256);
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[255], 256);
  // Mostly rejected: fewer than 256 coefficients, all from the scalar-compatible order.
  std::vector<std::uint8_t> sparse(840, 0xFF);
  for (int i = 0; i < 280; i += 7) {
    candidate(&sparse[3 * i], static_cast<std::uint32_t>(i));
  }
  Poly expected{};
  const int n = scalar_rej_uniform(expected.data(), 0, sparse.data(), sparse.size());
  ASSERT_EQ(mldsa_avx2_mld_rej_uniform_avx2(got.data(), sparse.data()), n);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, expected.begin()));
}

TEST(MldsaAvx2Sampling, BoundedMatchesTheScalarRule) {
  REQUIRE_AVX2();
  std::mt19937_64 rng(8);
  for (int eta : {2, 4}) {
    const std::size_t len = eta == 2 ? 136 : 272;
    auto sampler = eta == 2 ? mldsa_avx2_mld_rej_uniform_eta2_avx2 : mldsa_avx2_mld_rej_uniform_eta4_avx2;
    // Where the vector loop stops (after a group that leaves more than 248, or at the end of
    // the 16-byte steps), to show that the cases reach every count from 249 to 256.
    auto vector_stop_count = [&](const std::vector<std::uint8_t> &buf) {
      int ctr = 0;
      for (std::size_t pos = 0; pos + 16 <= len && ctr <= 248; pos += 16) {
        for (std::size_t g = 0; g < 4 && ctr <= 248; ++g) {
          for (std::size_t b = pos + 4 * g; b < pos + 4 * g + 4; ++b) {
            for (unsigned v : {buf[b] & 15u, static_cast<unsigned>(buf[b] >> 4)}) {
              ctr += v < (eta == 2 ? 15u : 9u);
            }
          }
        }
      }
      return ctr;
    };
    std::vector<bool> stop_seen(257, false);
    for (int trial = 0; trial < 400; ++trial) {
      // Vary the share of rejected nibbles (mostly low) so that the vector loop stops at every
      // count from 249 to 256, or runs out of input first.
      std::vector<std::uint8_t> buf(len);
      const int reject_percent = trial % 2 ? trial % 5 : trial % 40;
      std::uniform_int_distribution<int> pct(0, 99), ok(0, eta == 2 ? 14 : 8), bad(eta == 2 ? 15 : 9, 15);
      for (auto &b : buf) {
        const int lo = pct(rng) < reject_percent ? bad(rng) : ok(rng);
        const int hi = pct(rng) < reject_percent ? bad(rng) : ok(rng);
        b = static_cast<std::uint8_t>(lo | hi << 4);
      }
      Poly expected{}, got{};
      const int n_expected = scalar_rej_eta(expected.data(), eta, buf.data(), len);
      const int n_got = sampler(got.data(), buf.data());
      ASSERT_EQ(n_got, n_expected) << eta << " " << trial;
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n_got, expected.begin())) << eta << " " << trial;
      stop_seen[std::min(vector_stop_count(buf), 256)] = true;
    }
    for (int held = 249; held <= 256; ++held) {
      EXPECT_TRUE(stop_seen[held]) << "eta " << eta << ": no stop at " << held;
    }
  }
  // Single bytes: for eta = 2, 0xFF gives nothing and 0xEF gives -2 from its high nibble; for
  // eta = 4, 0x98 gives -4 from its low nibble only.
  std::vector<std::uint8_t> b2(136, 0xFF);
  b2[0] = 0xEF;
  Poly got{};
  ASSERT_EQ(mldsa_avx2_mld_rej_uniform_eta2_avx2(got.data(), b2.data()), 1);
  EXPECT_EQ(got[0], -2);
  std::vector<std::uint8_t> b4(272, 0xFF);
  b4[20] = 0x98;
  ASSERT_EQ(mldsa_avx2_mld_rej_uniform_eta4_avx2(got.data(), b4.data()), 1);
  EXPECT_EQ(got[0], -4);
}

}  // namespace
