// The shared samplers instantiated with the AVX2 backend against the portable backend: the
// matrix (in the AVX2 order after nttunpack), the secret vectors with their sacrificial lanes,
// the masking vectors of both gamma1, the four-way uniform sampler and the masked SampleInBall,
// for every set.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "common/cpu.h"
#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/sampling.h"
#include "vesk/engine/mldsa_avx2.h"

namespace {

using vesk::mldsa::Avx2;
using vesk::mldsa::Poly;
using vesk::mldsa::Portable;

template <class P>
class MlDsaAvx2Samplers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vesk::cpu::avx2_usable()) {
      GTEST_SKIP() << "processor without AVX2";
    }
  }
};
using Sets = ::testing::Types<vesk::mldsa::MlDsa44, vesk::mldsa::MlDsa65, vesk::mldsa::MlDsa87>;
TYPED_TEST_SUITE(MlDsaAvx2Samplers, Sets);

bool same(const void *a, const void *b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

TYPED_TEST(MlDsaAvx2Samplers, AgreeWithThePortableBackend) {
  using P = TypeParam;
  std::mt19937_64 rng(P::k * 10 + P::l);
  for (int round = 0; round < 3; ++round) {
    std::uint8_t seed[64];
    for (auto &b : seed) {
      b = static_cast<std::uint8_t>(rng());
    }

    auto ref = std::make_unique<vesk::mldsa::PolyMat<P>>(), avx = std::make_unique<vesk::mldsa::PolyMat<P>>();
    vesk::mldsa::polyvec_matrix_expand<P, Portable>(*ref, seed);
    vesk::mldsa::polyvec_matrix_expand<P, Avx2>(*avx, seed);
    for (int i = 0; i < P::k; ++i) {
      for (int j = 0; j < P::l; ++j) {
        Poly expected = ref->rows[i].vec[j];
        mldsa_avx2_nttunpack_avx2(expected.coeffs);
        ASSERT_TRUE(same(&expected, &avx->rows[i].vec[j], sizeof(Poly))) << "A[" << i << "][" << j << "]";
      }
    }

    vesk::mldsa::PolyVec<P::l> s1_ref, s1_avx, y_ref, y_avx;
    vesk::mldsa::PolyVec<P::k> s2_ref, s2_avx;
    vesk::mldsa::expand_s<P, Portable>(s1_ref, s2_ref, seed);
    vesk::mldsa::expand_s<P, Avx2>(s1_avx, s2_avx, seed);
    EXPECT_TRUE(same(&s1_ref, &s1_avx, sizeof s1_ref));
    EXPECT_TRUE(same(&s2_ref, &s2_avx, sizeof s2_ref));

    const auto attempt = static_cast<std::uint16_t>(rng() % 1000);
    vesk::mldsa::polyvecl_uniform_gamma1<P, Portable>(y_ref, seed, attempt);
    vesk::mldsa::polyvecl_uniform_gamma1<P, Avx2>(y_avx, seed, attempt);
    EXPECT_TRUE(same(&y_ref, &y_avx, sizeof y_ref)) << "attempt " << attempt;
    // The signing loop's mask sampler, on a fresh batch and on a kept fifth polynomial.
    vesk::mldsa::MaskSampler<P, Avx2> masks;
    for (int k = 0; k < 2; ++k) {
      const auto a = static_cast<std::uint16_t>(attempt + k);
      vesk::mldsa::polyvecl_uniform_gamma1<P, Portable>(y_ref, seed, a);
      masks.expand(y_avx, seed, a);
      EXPECT_TRUE(same(&y_ref, &y_avx, sizeof y_ref)) << "mask sampler, attempt " << a;
    }

    std::uint8_t in[4][34];
    for (auto &lane : in) {
      for (auto &b : lane) {
        b = static_cast<std::uint8_t>(rng());
      }
    }
    Poly out[4], single;
    Poly *const ptrs[4] = {&out[0], &out[1], &out[2], &out[3]};
    vesk::mldsa::poly_uniform_4x<Avx2>(ptrs, in);
    for (int j = 0; j < 4; ++j) {
      vesk::mldsa::poly_uniform<Portable>(single, in[j]);
      EXPECT_TRUE(same(&single, &out[j], sizeof single)) << "lane " << j;
    }

    // SampleInBall of signing with the vector masked step.
    Poly c_ref, c_avx;
    vesk::mldsa::poly_challenge<P, Portable>(c_ref, seed);
    vesk::mldsa::poly_challenge<P, Avx2>(c_avx, seed);
    EXPECT_TRUE(same(&c_ref, &c_avx, sizeof c_ref));
  }
}

// The placements of SampleInBall on chosen position lists (every j == i, every j == 0, the
// largest and smallest i, alternating signs) and random ones, against the plain swap.
TEST(MlDsaAvx2Challenge, PlacementsAgreeWithThePlainSwap) {
  if (!vesk::cpu::avx2_usable()) {
    GTEST_SKIP() << "processor without AVX2";
  }
  std::mt19937_64 rng(29);
  for (int tau : {39, 49, 60}) {
    for (int pattern = 0; pattern < 6; ++pattern) {
      std::uint8_t positions[64];
      const std::uint64_t signs = pattern == 3 ? 0x5555555555555555u : rng();
      for (int k = 0; k < tau; ++k) {
        const int i = vesk::mldsa::kN - tau + k;
        positions[k] = static_cast<std::uint8_t>(pattern == 0   ? i
                                                 : pattern == 1 ? 0
                                                 : pattern == 2 ? (k % 2 ? i : 0)
                                                                : rng() % (i + 1));
      }
      Poly expected{};
      for (int k = 0; k < tau; ++k) {
        const int i = vesk::mldsa::kN - tau + k;
        expected.coeffs[i] = expected.coeffs[positions[k]];
        expected.coeffs[positions[k]] = ((signs >> k) & 1) ? -1 : 1;
      }
      Poly portable, avx;
      std::memset(&avx, 0x5A, sizeof avx);  // placements start from zero whatever c held
      Portable::challenge_place(portable, positions, signs, tau);
      Avx2::challenge_place(avx, positions, signs, tau);
      EXPECT_TRUE(same(&expected, &portable, sizeof expected))
          << "portable, tau " << tau << ", pattern " << pattern;
      EXPECT_TRUE(same(&expected, &avx, sizeof expected)) << "avx2, tau " << tau << ", pattern " << pattern;
    }
  }
}

}  // namespace
