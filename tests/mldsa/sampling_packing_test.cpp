// ML-DSA sampling and packing: the rejection rules, the four-way samplers against single-lane
// sampling, SampleInBall, the packers' round trips, and the hint encoding with every kind of
// malformed hint area.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/rejection.h"
#include "mldsa/engine/sampling.h"
#include "vesk/hash.h"

namespace vesk::mldsa {
namespace {

TEST(MlDsaSampling, UniformCandidateBoundaries) {
  // 8380416 (q - 1) is accepted, 8380417 rejected; the top bit of the third byte is ignored.
  const std::uint8_t buf[] = {0x00, 0xE0, 0x7F, 0x01, 0xE0, 0x7F, 0x00, 0xE0, 0xFF, 0x05, 0x00, 0x80};
  std::int32_t a[kN] = {};
  EXPECT_EQ(rej_uniform_scalar(a, 0, buf, sizeof buf), 3u);
  EXPECT_EQ(a[0], kQ - 1);
  EXPECT_EQ(a[1], kQ - 1);
  EXPECT_EQ(a[2], 5);
  // Continuing a polynomial writes after the coefficients it already holds and stops at 256.
  std::int32_t full[kN] = {};
  EXPECT_EQ(rej_uniform_scalar(full, kN - 1, buf, sizeof buf), static_cast<unsigned>(kN));
  EXPECT_EQ(full[kN - 1], kQ - 1);
}

TEST(MlDsaSampling, BoundedCandidateNibbles) {
  std::int32_t a[kN] = {};
  const std::uint8_t eta2[] = {0xFF, 0xEF};  // nothing, then -2 from the high nibble 14
  EXPECT_EQ(rej_eta_scalar<2>(a, 0, eta2, sizeof eta2), 1u);
  EXPECT_EQ(a[0], -2);
  const std::uint8_t eta2_low_first[] = {0x40};  // low nibble 0 -> 2, high nibble 4 -> -2
  EXPECT_EQ(rej_eta_scalar<2>(a, 0, eta2_low_first, 1), 2u);
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(a[1], -2);
  const std::uint8_t eta4[] = {0x98};  // -4 from the low nibble 8, nothing from 9
  EXPECT_EQ(rej_eta_scalar<4>(a, 0, eta4, sizeof eta4), 1u);
  EXPECT_EQ(a[0], -4);
  // With one place left only the low nibble is used.
  EXPECT_EQ(rej_eta_scalar<4>(a, kN - 1, eta2_low_first, 1), static_cast<unsigned>(kN));
  EXPECT_EQ(a[kN - 1], 4);
}

std::vector<std::array<std::uint8_t, 34>> random_seeds(std::mt19937 &rng, int count) {
  std::vector<std::array<std::uint8_t, 34>> seeds(count);
  for (auto &s : seeds) {
    for (auto &b : s) {
      b = static_cast<std::uint8_t>(rng());
    }
  }
  return seeds;
}

// Each lane of the four-way sampler gives what the single-lane sampler gives for its input.
TEST(MlDsaSampling, FourWayUniformMatchesSingleLane) {
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    auto seeds = random_seeds(rng, 4);
    std::uint8_t in[4][34];
    for (int j = 0; j < 4; ++j) {
      std::memcpy(in[j], seeds[j].data(), 34);
    }
    Poly out[4];
    Poly *const ptrs[4] = {&out[0], &out[1], &out[2], &out[3]};
    poly_uniform_4x<Portable>(ptrs, in);
    for (int j = 0; j < 4; ++j) {
      Poly single;
      poly_uniform<Portable>(single, in[j]);
      ASSERT_EQ(std::memcmp(&single, &out[j], sizeof single), 0) << "lane " << j;
      for (auto c : out[j].coeffs) {
        ASSERT_TRUE(c >= 0 && c < kQ);
      }
    }
  }
}

// Matrix entries equal the single-lane sampler with the column byte first, ML-DSA-65's last two
// (row 5, columns 3 and 4, beyond its last full group of four) included.
TEST(MlDsaSampling, MatrixEntriesUseColumnThenRow) {
  std::uint8_t rho[32];
  for (int i = 0; i < 32; ++i) {
    rho[i] = static_cast<std::uint8_t>(3 * i + 1);
  }
  auto mat = std::make_unique<PolyMat<MlDsa65>>();
  polyvec_matrix_expand<MlDsa65, Portable>(*mat, rho);
  for (auto [row, col] : {std::pair{5, 3}, std::pair{5, 4}, std::pair{0, 1}, std::pair{2, 4}}) {
    std::uint8_t seed[34];
    std::memcpy(seed, rho, 32);
    seed[32] = static_cast<std::uint8_t>(col);
    seed[33] = static_cast<std::uint8_t>(row);
    Poly single;
    poly_uniform<Portable>(single, seed);
    EXPECT_EQ(std::memcmp(&single, &mat->rows[row].vec[col], sizeof single), 0) << row << "," << col;
  }
}

template <class P>
void check_challenge() {
  std::mt19937 rng(P::tau);
  for (int round = 0; round < 20; ++round) {
    std::uint8_t ctilde[64];
    for (auto &b : ctilde) {
      b = static_cast<std::uint8_t>(rng());
    }
    Poly c;
    poly_challenge<P, Portable>(c, ctilde);
    int nonzero = 0;
    for (auto v : c.coeffs) {
      ASSERT_TRUE(v == 0 || v == 1 || v == -1);
      nonzero += v != 0;
    }
    ASSERT_EQ(nonzero, P::tau);
  }
}
TEST(MlDsaSampling, ChallengeHasTauCoefficientsOfUnitSize) {
  check_challenge<MlDsa44>();
  check_challenge<MlDsa65>();
  check_challenge<MlDsa87>();
}

// FIPS 204 Algorithm 29 written out over a given byte string: signs from bytes 0..7, then one
// candidate byte at a time.
template <class P>
Poly reference_sample_in_ball(const std::vector<std::uint8_t> &bytes) {
  Poly c{};
  std::uint64_t signs = 0;
  for (int i = 0; i < 8; ++i) {
    signs |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  }
  std::size_t pos = 8;
  for (int i = kN - P::tau; i < kN; ++i) {
    std::size_t j;
    do {
      j = bytes.at(pos++);
    } while (j > static_cast<std::size_t>(i));
    c.coeffs[i] = c.coeffs[j];
    c.coeffs[j] = (signs & 1) != 0 ? -1 : 1;
    signs >>= 1;
  }
  return c;
}

// The masked SampleInBall of signing and the plain one of verification against the algorithm
// over SHAKE256(c~). A first block whose candidates are all rejected (bytes 8..135 set to 255)
// makes the plain one continue into the later blocks of the stream, which only a fresh SHAKE256
// of c~ can give.
template <class P>
void check_challenge_forms() {
  std::mt19937 rng(P::tau + 1);
  for (int round = 0; round < 10; ++round) {
    std::uint8_t ctilde[P::kCtildeBytes];
    for (auto &b : ctilde) {
      b = static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint8_t> stream(4 * kShake256Rate);
    mldsa_ref_shake256(stream.data(), stream.size(), ctilde, sizeof ctilde);
    const Poly expected = reference_sample_in_ball<P>(stream);
    Poly masked, plain;
    poly_challenge<P, Portable>(masked, ctilde);
    poly_challenge_public<P, Portable>(plain, ctilde, stream.data());
    ASSERT_EQ(std::memcmp(&masked, &expected, sizeof expected), 0) << "masked, round " << round;
    ASSERT_EQ(std::memcmp(&plain, &expected, sizeof expected), 0) << "plain, round " << round;

    std::vector<std::uint8_t> rejected_first = stream;
    std::memset(rejected_first.data() + 8, 0xFF, kShake256Rate - 8);
    const Poly expected_later = reference_sample_in_ball<P>(rejected_first);
    poly_challenge_public<P, Portable>(plain, ctilde, rejected_first.data());
    ASSERT_EQ(std::memcmp(&plain, &expected_later, sizeof expected_later), 0)
        << "later blocks, round " << round;
  }
}
TEST(MlDsaSampling, ChallengeFormsFollowTheAlgorithm) {
  check_challenge_forms<MlDsa44>();
  check_challenge_forms<MlDsa65>();
  check_challenge_forms<MlDsa87>();
}

// Every bounded polynomial of ExpandS lies in [-eta, eta]; y lies in (-gamma1, gamma1].
TEST(MlDsaSampling, SecretAndMaskRanges) {
  std::uint8_t seed[64];
  for (int i = 0; i < 64; ++i) {
    seed[i] = static_cast<std::uint8_t>(i);
  }
  PolyVec<MlDsa65::l> s1, y;
  PolyVec<MlDsa65::k> s2;
  expand_s<MlDsa65, Portable>(s1, s2, seed);
  for (const auto &p : s1.vec) {
    for (auto c : p.coeffs) {
      ASSERT_TRUE(c >= -4 && c <= 4);
    }
  }
  for (const auto &p : s2.vec) {
    for (auto c : p.coeffs) {
      ASSERT_TRUE(c >= -4 && c <= 4);
    }
  }
  polyvecl_uniform_gamma1<MlDsa65, Portable>(y, seed, 7);
  for (const auto &p : y.vec) {
    for (auto c : p.coeffs) {
      ASSERT_TRUE(c > -(1 << 19) && c <= (1 << 19));
    }
  }
}

// The mask sampler of the signing loop gives each attempt exactly its ExpandMask vector, through
// consecutive attempts (kept fifth polynomials, ML-DSA-65), a jump back and a jump ahead (new
// batches), and for the sets without a kept polynomial.
template <class P, class B>
void check_mask_sampler() {
  std::uint8_t rhopp[kCrhBytes];
  for (std::size_t i = 0; i < kCrhBytes; ++i) {
    rhopp[i] = static_cast<std::uint8_t>(7 * i + P::l);
  }
  MaskSampler<P, B> masks;
  for (int attempt : {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 40, 42, 43, 44}) {
    PolyVec<P::l> got, expected;
    masks.expand(got, rhopp, static_cast<std::uint16_t>(attempt));
    polyvecl_uniform_gamma1<P, Portable>(expected, rhopp, static_cast<std::uint16_t>(attempt));
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "attempt " << attempt;
  }
}
TEST(MlDsaSampling, MaskSamplerMatchesExpandMask) {
  check_mask_sampler<MlDsa44, Portable>();
  check_mask_sampler<MlDsa65, Portable>();
  check_mask_sampler<MlDsa87, Portable>();
}

// Packers and their decoders are inverse on their ranges.
TEST(MlDsaPacking, RoundTrips) {
  std::mt19937 rng(9);
  auto fill = [&rng](Poly &p, std::int32_t lo, std::int32_t hi) {
    std::uniform_int_distribution<std::int32_t> d(lo, hi);
    for (auto &c : p.coeffs) {
      c = d(rng);
    }
    p.coeffs[0] = lo;
    p.coeffs[1] = hi;
  };
  std::uint8_t buf[640];
  Poly a, b;
  fill(a, 0, 1023);
  polyt1_pack(buf, a);
  polyt1_unpack(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "t1";
  fill(a, -4095, 4096);
  polyt0_pack(buf, a);
  polyt0_unpack(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "t0";
  fill(a, -2, 2);
  polyeta_pack<2>(buf, a);
  polyeta_unpack<2>(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "eta 2";
  fill(a, -4, 4);
  polyeta_pack<4>(buf, a);
  polyeta_unpack<4>(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "eta 4";
  fill(a, -(1 << 17) + 1, 1 << 17);
  polyz_pack<(1 << 17)>(buf, a);
  Portable::polyz_unpack<(1 << 17)>(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "z 17";
  fill(a, -(1 << 19) + 1, 1 << 19);
  polyz_pack<(1 << 19)>(buf, a);
  Portable::polyz_unpack<(1 << 19)>(b, buf);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "z 19";
  // Any eta field decodes, out-of-range ones to eta - v.
  std::memset(buf, 0xFF, sizeof buf);
  polyeta_unpack<2>(b, buf);
  EXPECT_EQ(b.coeffs[0], 2 - 7);
}

using P44 = MlDsa44;

struct HintArea {
  std::vector<std::uint8_t> sig = std::vector<std::uint8_t>(P44::kSigBytes, 0);
  std::uint8_t *positions() { return sig.data() + P44::kSigHOffset; }
  std::uint8_t *counts() { return positions() + P44::omega; }
};

int decode(HintArea &area, PolyVec<P44::k> &h) {
  std::uint8_t ctilde[P44::kCtildeBytes];
  PolyVec<P44::l> z;
  return unpack_sig<P44, Portable>(ctilde, z, h, area.sig.data());
}

TEST(MlDsaPacking, HintEncodingRoundTrip) {
  std::mt19937 rng(21);
  for (int round = 0; round < 20; ++round) {
    PolyVec<P44::k> h{};
    const int ones = round == 0 ? 0 : round == 1 ? P44::omega : static_cast<int>(rng() % (P44::omega + 1));
    for (int n = 0; n < ones;) {
      auto &c = h.vec[rng() % P44::k].coeffs[rng() % kN];
      if (c == 0) {
        c = 1;
        ++n;
      }
    }
    std::uint8_t ctilde[P44::kCtildeBytes];
    for (auto &b : ctilde) {
      b = static_cast<std::uint8_t>(rng());
    }
    HintArea area;
    pack_sig_c_h<P44>(area.sig.data(), ctilde, h, static_cast<unsigned>(ones));
    PolyVec<P44::k> decoded;
    ASSERT_EQ(decode(area, decoded), 0);
    EXPECT_EQ(std::memcmp(&decoded, &h, sizeof h), 0);
    EXPECT_EQ(std::memcmp(area.sig.data(), ctilde, sizeof ctilde), 0);
  }
}

// The writer never goes beyond `count` positions, whatever h holds.
TEST(MlDsaPacking, HintWriterStaysWithinCount) {
  PolyVec<P44::k> h;
  for (auto &p : h.vec) {
    for (auto &c : p.coeffs) {
      c = 1;
    }
  }
  std::uint8_t ctilde[P44::kCtildeBytes] = {};
  HintArea area;
  area.sig.push_back(0xAA);  // a guard byte after the signature
  pack_sig_c_h<P44>(area.sig.data(), ctilde, h, P44::omega);
  EXPECT_EQ(area.sig.back(), 0xAA);
  for (int i = 0; i < P44::k; ++i) {
    EXPECT_EQ(area.counts()[i], P44::omega);
  }
}

TEST(MlDsaPacking, MalformedHintAreas) {
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> positions;  // (index, value)
    std::vector<int> counts;
    int expected;
  };
  const Case cases[] = {
      {"all zero", {}, {0, 0, 0, 0}, 0},
      {"positions may decrease between polynomials", {{0, 200}, {1, 3}}, {1, 2, 2, 2}, 0},
      {"decreasing counts", {{0, 1}, {1, 2}}, {2, 1, 2, 2}, 1},
      {"count above omega", {}, {0, 0, 0, P44::omega + 1}, 1},
      {"repeated position", {{0, 5}, {1, 5}}, {2, 2, 2, 2}, 1},
      {"descending positions", {{0, 9}, {1, 5}}, {2, 2, 2, 2}, 1},
      {"non-zero byte after the last position", {{0, 5}, {3, 1}}, {1, 1, 1, 1}, 1},
      {"non-zero byte at the last position slot", {{P44::omega - 1, 1}}, {0, 0, 0, 0}, 1},
      {"all omega positions used", {}, {0, 0, 0, 0}, 0},
  };
  for (const auto &c : cases) {
    HintArea area;
    for (auto [index, value] : c.positions) {
      area.positions()[index] = static_cast<std::uint8_t>(value);
    }
    for (int i = 0; i < P44::k; ++i) {
      area.counts()[i] = static_cast<std::uint8_t>(c.counts[i]);
    }
    PolyVec<P44::k> h;
    EXPECT_EQ(decode(area, h), c.expected) << c.what;
  }
  // All omega positions in one polynomial, strictly ascending: well-formed.
  HintArea full;
  for (int i = 0; i < P44::omega; ++i) {
    full.positions()[i] = static_cast<std::uint8_t>(i);
  }
  for (int i = 0; i < P44::k; ++i) {
    full.counts()[i] = P44::omega;
  }
  PolyVec<P44::k> h;
  EXPECT_EQ(decode(full, h), 0);
  EXPECT_EQ(h.vec[0].coeffs[P44::omega - 1], 1);
  EXPECT_EQ(h.vec[1].coeffs[0], 0);
}

}  // namespace
}  // namespace vesk::mldsa
