// The native AVX2 routines of ML-KEM against the portable arithmetic: the transposed NTT-domain
// order, the transforms, codecs, reductions, product-sums, compression, noise and rejection
// sampling.
// Skipped where the processor has no AVX2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "mlkem/engine/arith.h"
#include "mlkem/engine/avx2/backend_avx2.h"
#include "mlkem/engine/cbd.h"
#include "mlkem/engine/ntt.h"
#include "mlkem/engine/poly.h"
#include "mlkem/engine/sampling.h"
#include "mlkem/engine/serialize.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/hash.h"
#include "vesk/kem.h"

namespace {

using vesk::mlkem::kQ;
using vesk::mlkem::Poly;
using vesk::mlkem::PolyMulcache;

// Position in the transposed order of standard slot s: within each half, slot 8k + j sits at
// position 16j + k.
int avx2_position(int s) {
  // Slot 9 has r % 8 = 1 and r / 8 = 1, so it goes to 17; slot 136 goes to 129. The two parts of
  // the sum never overlap, as r / 8 is below 16, so each slot gets its own position.
  const int half = s / 128, r = s % 128;
  return 128 * half + 16 * (r % 8) + r / 8;
}

// Standard order -> transposed order, written out from the definition above.
Poly to_avx2_order(const Poly &standard) {
  Poly out{};
  for (int s = 0; s < 256; ++s) {
    out.coeffs[avx2_position(s)] = standard.coeffs[s];
  }
  return out;
}
// Undoes to_avx2_order by reading through the same position map instead of writing through it, so
// the two cannot drift apart.
Poly to_standard_order(const Poly &avx2) {
  Poly out{};
  for (int s = 0; s < 256; ++s) {
    out.coeffs[s] = avx2.coeffs[avx2_position(s)];
  }
  return out;
}

int mod_q(int v) { return ((v % kQ) + kQ) % kQ; }

// Compares residues, as the two builds may return different representatives of the same value. A
// failed ASSERT leaves only this helper, so the calling test goes on to its next check.
void expect_congruent(const Poly &a, const Poly &b, const char *what) {
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(mod_q(a.coeffs[i]), mod_q(b.coeffs[i])) << what << " at " << i;
  }
}
// The bound is strict and applies to the absolute value. Coefficients widen to int first, so
// -32768 has a proper absolute value.
void expect_below(const Poly &a, int bound, const char *what) {
  for (int i = 0; i < 256; ++i) {
    ASSERT_LT(std::abs(a.coeffs[i]), bound) << what << " at " << i;
  }
}

class MlKemAvx2Native : public ::testing::Test {
 protected:
  void SetUp() override {
    if (mlk_cpu_has_extension(1) == 0) {
      GTEST_SKIP() << "no AVX2 on this processor";
    }
  }
  // The range is inclusive at both ends. Draws come from the fixture's fixed-seed generator, so
  // the sequence of calls in a test decides its inputs.
  Poly random_poly(int lo, int hi) {
    std::uniform_int_distribution<int> d(lo, hi);
    Poly p{};
    for (auto &c : p.coeffs) {
      c = static_cast<std::int16_t>(d(rng_));
    }
    return p;
  }
  std::mt19937 rng_{20260518};
};

TEST_F(MlKemAvx2Native, UnpackGivesTransposedOrder) {
  Poly p{};
  for (int i = 0; i < 256; ++i) {
    // Each coefficient holds its own slot number, so the output spells out the permutation
    // directly.
    p.coeffs[i] = static_cast<std::int16_t>(i);
  }
  mlkem_avx2_nttunpack_avx2(p.coeffs);
  // 0, 8, 16, ..., 120, 1, 9, ..., 127 in the first half; 128, 136, ... in the second.
  EXPECT_EQ(p.coeffs[0], 0);
  EXPECT_EQ(p.coeffs[1], 8);
  EXPECT_EQ(p.coeffs[15], 120);
  EXPECT_EQ(p.coeffs[16], 1);
  EXPECT_EQ(p.coeffs[127], 127);
  EXPECT_EQ(p.coeffs[128], 128);
  EXPECT_EQ(p.coeffs[129], 136);
  for (int pos = 0; pos < 256; ++pos) {
    // The inverse reading of avx2_position: position 17 has j = 1 and k = 1 and must hold slot 9.
    const int half = pos / 128, j = (pos % 128) / 16, k = pos % 16;
    ASSERT_EQ(p.coeffs[pos], 128 * half + 8 * k + j) << pos;
  }
}

TEST_F(MlKemAvx2Native, ForwardNttMatchesPortable) {
  std::vector<Poly> inputs;
  for (int t = 0; t < 50; ++t) {
    inputs.push_back(random_poly(-(kQ - 1), kQ - 1));
  }
  Poly extreme_pos, extreme_neg, one{};
  for (int i = 0; i < 256; ++i) {
    // Every coefficient at the edge of the input range, once with each sign, to push the
    // intermediate sums of the transform towards the magnitude limit.
    extreme_pos.coeffs[i] = kQ - 1;
    extreme_neg.coeffs[i] = -(kQ - 1);
  }
  one.coeffs[0] = 1;
  inputs.push_back(extreme_pos);
  inputs.push_back(extreme_neg);
  inputs.push_back(one);
  for (const Poly &in : inputs) {
    // Both transforms work in place, so each build gets its own copy of the input.
    Poly ref = in, vec = in;
    vesk::mlkem::ref::poly_ntt(ref);
    mlkem_avx2_ntt_avx2(vec.coeffs, mlkem_avx2_qdata);
    expect_below(vec, 8 * kQ, "ntt magnitude");
    // The vector transform leaves its output in transposed order and the portable one in standard
    // order, so one side is converted before comparing.
    expect_congruent(to_standard_order(vec), ref, "ntt");
  }
  Poly vec = one;
  // The constant 1 is checked once more against its known transform, so that an error shared by
  // both builds would also show.
  mlkem_avx2_ntt_avx2(vec.coeffs, mlkem_avx2_qdata);
  const Poly std_order = to_standard_order(vec);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(mod_q(std_order.coeffs[i]), i % 2 == 0 ? 1 : 0) << i;
  }
}

TEST_F(MlKemAvx2Native, InverseNttMatchesPortable) {
  for (int t = 0; t < 50; ++t) {
    // Any 16-bit input, given in transposed order to the vector routine.
    Poly standard = random_poly(-32768, 32767);
    if (t == 0) {
      // The first trial replaces the random input with zeros. The draws have already been made, so
      // later trials do not depend on this branch.
      std::memset(standard.coeffs, 0, sizeof standard.coeffs);
    }
    // Only the input of the vector inverse is in transposed order. Its output comes back in
    // standard order, which is why the comparison below converts nothing.
    Poly ref = standard, vec = to_avx2_order(standard);
    vesk::mlkem::ref::poly_invntt_tomont(ref);
    mlkem_avx2_invntt_avx2(vec.coeffs, mlkem_avx2_qdata);
    // The vector routine is held to 8q, a wider bound than the (-q, q) that the portable inverse
    // meets in arith_test.cpp.
    expect_below(vec, 8 * kQ, "invntt magnitude");
    expect_congruent(vec, ref, "invntt");
  }
  // Round trip: invntt(ntt(a)) = a * R mod q (2285 a).
  Poly a = random_poly(-(kQ - 1), kQ - 1), v = a;
  mlkem_avx2_ntt_avx2(v.coeffs, mlkem_avx2_qdata);
  mlkem_avx2_invntt_avx2(v.coeffs, mlkem_avx2_qdata);
  for (int i = 0; i < 256; ++i) {
    // The largest product is 2285 * 3328 = 7604480, well within an int.
    ASSERT_EQ(mod_q(v.coeffs[i]), mod_q(2285 * a.coeffs[i])) << i;
  }
}

TEST_F(MlKemAvx2Native, TwelveBitCodecs) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (int t = 0; t < 50; ++t) {
    std::uint8_t bytes[384], back[384], ref_bytes[384];
    for (auto &b : bytes) {
      // All bits set makes every 12-bit field 4095, the largest value the decoder can meet and one
      // above q - 1.
      b = static_cast<std::uint8_t>(t == 0 ? 0xFF : byte(rng_));
    }
    Poly vec, ref;
    mlkem_avx2_nttfrombytes_avx2(vec.coeffs, bytes);
    vesk::mlkem::ref::poly_frombytes(ref, bytes);
    // An exact comparison, not one modulo q: the decoder must hand over fields from q to 4095
    // unreduced, just as the portable one does. The round trip below relies on this to give back
    // the same bytes.
    ASSERT_EQ(std::memcmp(vec.coeffs, to_avx2_order(ref).coeffs, sizeof vec.coeffs), 0);
    mlkem_avx2_ntttobytes_avx2(back, vec.coeffs);
    ASSERT_EQ(std::memcmp(back, bytes, 384), 0);
    // Encoding a reduced polynomial agrees with the portable encoder of the standard order.
    Poly reduced = random_poly(0, kQ - 1);
    Poly reduced_avx2 = to_avx2_order(reduced);
    mlkem_avx2_ntttobytes_avx2(back, reduced_avx2.coeffs);
    vesk::mlkem::ref::poly_tobytes(ref_bytes, reduced);
    ASSERT_EQ(std::memcmp(back, ref_bytes, 384), 0);
  }
}

TEST_F(MlKemAvx2Native, ReduceAndTomontOnEveryInput) {
  for (int base = -32768; base < 32768; base += 256) {
    Poly vec, ref;
    for (int i = 0; i < 256; ++i) {
      vec.coeffs[i] = ref.coeffs[i] = static_cast<std::int16_t>(base + i);
    }
    // The copies must be taken before the reductions overwrite vec and ref, so that the Montgomery
    // conversion also sees the full 16-bit range.
    Poly mont_vec = vec, mont_ref = ref;
    mlkem_avx2_reduce_avx2(vec.coeffs);
    vesk::mlkem::ref::poly_reduce(ref);
    // Reduction has one canonical answer in [0, q), so the memory must match exactly. The
    // conversion after it may differ by q and is checked by range and residue instead.
    ASSERT_EQ(std::memcmp(vec.coeffs, ref.coeffs, sizeof vec.coeffs), 0) << "reduce near " << base;
    mlkem_avx2_tomont_avx2(mont_vec.coeffs);
    vesk::mlkem::ref::poly_tomont(mont_ref);
    expect_below(mont_vec, kQ, "tomont range");
    expect_congruent(mont_vec, mont_ref, "tomont");
  }
}

// Runs one product-sum of rank K through both builds, each with its own order, transform and
// cache, and compares only the final results. The cache must be computed from the transformed b of
// the same build.
template <int K>
void check_product_sum(std::mt19937 &rng) {
  std::uniform_int_distribution<int> coeff(-(kQ - 1), kQ - 1), key(0, 4095), matrix(0, kQ - 1);
  for (int t = 0; t < 20; ++t) {
    vesk::mlkem::PolyVec<K> a_ref, b_ref, a_vec, b_vec;
    vesk::mlkem::PolyVecMulcache<K> c_ref, c_vec;
    for (int k = 0; k < K; ++k) {
      for (auto &c : a_ref.vec[k].coeffs) {
        // Odd trials draw a from all 12-bit values, as an unreduced decoded key may hold; even
        // trials draw from [0, q), as sampled matrix entries do.
        c = static_cast<std::int16_t>(t % 2 ? key(rng) : matrix(rng));
      }
      for (auto &c : b_ref.vec[k].coeffs) {
        c = static_cast<std::int16_t>(coeff(rng));
      }
      // Copied before the portable transform changes b_ref in place; both builds must start from
      // the same b.
      b_vec.vec[k] = b_ref.vec[k];
      vesk::mlkem::ref::poly_ntt(b_ref.vec[k]);
      mlkem_avx2_ntt_avx2(b_vec.vec[k].coeffs, mlkem_avx2_qdata);
      // a is treated as already in the NTT domain, so it is only reordered, not transformed.
      a_vec.vec[k] = to_avx2_order(a_ref.vec[k]);
      vesk::mlkem::ref::poly_mulcache_compute(c_ref.vec[k], b_ref.vec[k]);
      mlkem_avx2_poly_mulcache_compute_avx2(c_vec.vec[k].coeffs, b_vec.vec[k].coeffs, mlkem_avx2_qdata);
      // The cache holds one entry per pair of slots, hence 128 and not 256.
      for (int i = 0; i < 128; ++i) {
        ASSERT_LT(std::abs(c_vec.vec[k].coeffs[i]), kQ);
      }
    }
    Poly r_ref, r_vec;
    vesk::mlkem::ref::polyvec_basemul_acc_montgomery_cached<K>(r_ref, a_ref, b_ref, c_ref);
    // There is a separate routine for each rank, and just the branch for this K is compiled. It
    // gets the address of the first polynomial only and reaches the others from there, so they
    // must lie one after another in memory.
    if constexpr (K == 2) {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k2(r_vec.coeffs, a_vec.vec[0].coeffs,
                                                              b_vec.vec[0].coeffs, c_vec.vec[0].coeffs);
    }
    if constexpr (K == 3) {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k3(r_vec.coeffs, a_vec.vec[0].coeffs,
                                                              b_vec.vec[0].coeffs, c_vec.vec[0].coeffs);
    }
    if constexpr (K == 4) {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k4(r_vec.coeffs, a_vec.vec[0].coeffs,
                                                              b_vec.vec[0].coeffs, c_vec.vec[0].coeffs);
    }
    // The bound grows with the number of products added: 4q for K = 2 and 8q = 26632 for K = 4,
    // which still fits in 16 bits.
    expect_below(r_vec, 2 * K * kQ, "product-sum magnitude");
    expect_congruent(to_standard_order(r_vec), r_ref, "product-sum");
  }
}

TEST_F(MlKemAvx2Native, ProductSumsMatchPortable) {
  check_product_sum<2>(rng_);
  check_product_sum<3>(rng_);
  check_product_sum<4>(rng_);
}

// Every value of [0, q) through each compressor, and random bytes through each decompressor.
template <int D>
void check_compression(std::mt19937 &rng, void (*compress)(std::uint8_t *, const std::int16_t *),
                       void (*decompress)(std::int16_t *, const std::uint8_t *)) {
  SCOPED_TRACE(D);
  // 256 coefficients of D bits take 256 * D / 8 bytes: 128 for D = 4 and 320 for D = 10.
  constexpr int bytes = 32 * D;
  for (int base = 0; base < kQ; base += 256) {
    Poly a;
    for (int i = 0; i < 256; ++i) {
      // 14 blocks cover [0, q). The last starts at 3328 and wraps round to 0, so it stays inside
      // the range the compressors accept.
      a.coeffs[i] = static_cast<std::int16_t>((base + i) % kQ);
    }
    // The 16 extra bytes act as a guard zone: a vector store that runs past the encoded length
    // would change the 0xA5 fill.
    std::uint8_t vec[bytes + 16], ref[bytes];
    std::memset(vec, 0xA5, sizeof vec);
    compress(vec, a.coeffs);
    vesk::mlkem::ref::poly_compress<D>(ref, a);
    ASSERT_EQ(std::memcmp(vec, ref, bytes), 0) << "compress near " << base;
    for (int i = bytes; i < bytes + 16; ++i) {
      ASSERT_EQ(vec[i], 0xA5) << "wrote past the end";
    }
  }
  std::uniform_int_distribution<int> byte(0, 255);
  for (int t = 0; t < 20; ++t) {
    std::uint8_t in[bytes];
    for (auto &b : in) {
      b = static_cast<std::uint8_t>(t == 0 ? 0xFF : byte(rng));
    }
    Poly vec, ref;
    decompress(vec.coeffs, in);
    vesk::mlkem::ref::poly_decompress<D>(ref, in);
    // No reordering is needed, because compression works on coefficients in standard order in both
    // builds.
    ASSERT_EQ(std::memcmp(vec.coeffs, ref.coeffs, sizeof vec.coeffs), 0);
  }
}

TEST_F(MlKemAvx2Native, CompressionMatchesPortable) {
  // The routines for all widths have the same pointer types, so the compiler cannot catch a D that
  // does not match its functions.
  check_compression<4>(rng_, mlkem_avx2_poly_compress_d4_avx2, mlkem_avx2_poly_decompress_d4_avx2);
  check_compression<5>(rng_, mlkem_avx2_poly_compress_d5_avx2, mlkem_avx2_poly_decompress_d5_avx2);
  check_compression<10>(rng_, mlkem_avx2_poly_compress10_avx2, mlkem_avx2_poly_decompress10_avx2);
  check_compression<11>(rng_, mlkem_avx2_poly_compress11_avx2, mlkem_avx2_poly_decompress11_avx2);
}

// The vector noise samplers against the portable ones on all-zero, all-one and random buffers of
// exactly 64 eta bytes (a read past the end shows under the sanitizers).
TEST_F(MlKemAvx2Native, NoiseSamplersMatchPortable) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (int t = 0; t < 40; ++t) {
    std::vector<std::uint8_t> buf2(128), buf3(192);
    for (auto *buf : {&buf2, &buf3}) {
      for (auto &b : *buf) {
        // Both constant buffers must sample to zero throughout, as each coefficient is the
        // difference of two equal bit counts; all-one input also drives those counts to their
        // maximum.
        b = static_cast<std::uint8_t>(t == 0 ? 0x00 : t == 1 ? 0xFF : byte(rng_));
      }
    }
    Poly vec, ref;
    vesk::mlkem::avx2::poly_cbd2_avx2(vec.coeffs, buf2.data());
    vesk::mlkem::ref::poly_cbd2(ref, buf2.data());
    // Noise coefficients are small signed values with a single valid form, so they must match
    // exactly and not just modulo q.
    ASSERT_EQ(std::memcmp(vec.coeffs, ref.coeffs, sizeof vec.coeffs), 0) << "eta 2, trial " << t;
    vesk::mlkem::avx2::poly_cbd3_avx2(vec.coeffs, buf3.data());
    vesk::mlkem::ref::poly_cbd3(ref, buf3.data());
    ASSERT_EQ(std::memcmp(vec.coeffs, ref.coeffs, sizeof vec.coeffs), 0) << "eta 3, trial " << t;
  }
}

// The vector message codec against the portable one: every value of [0, q) in every position
// (each position's bit must come from its own coefficient), random polynomials and messages, and
// the all-zero and all-one messages.
TEST_F(MlKemAvx2Native, MessageCodecMatchesPortable) {
  std::uint8_t vec[32], ref[32];
  for (int x = 0; x < kQ; ++x) {
    Poly p{};
    for (int i = 0; i < 256; ++i) {
      // For a fixed position i, x runs through all of [0, q), so every position meets every value.
      // The step of 97 gives neighbours different values, which exposes bits put in the wrong
      // place.
      p.coeffs[i] = static_cast<std::int16_t>((x + 97 * i) % kQ);
    }
    vesk::mlkem::avx2::poly_tomsg_avx2(vec, p.coeffs);
    vesk::mlkem::ref::poly_tomsg(ref, p);
    ASSERT_EQ(std::memcmp(vec, ref, 32), 0) << "tomsg, value " << x;
  }
  std::uniform_int_distribution<int> byte(0, 255);
  for (int t = 0; t < 64; ++t) {
    const Poly p = random_poly(0, kQ - 1);
    vesk::mlkem::avx2::poly_tomsg_avx2(vec, p.coeffs);
    vesk::mlkem::ref::poly_tomsg(ref, p);
    ASSERT_EQ(std::memcmp(vec, ref, 32), 0) << "tomsg, trial " << t;

    std::uint8_t msg[32];
    for (auto &b : msg) {
      // Trial 0 decodes an all-zero message and trial 1 an all-one message; the rest are random.
      b = static_cast<std::uint8_t>(t == 0 ? 0x00 : t == 1 ? 0xFF : byte(rng_));
    }
    Poly from_vec, from_ref;
    vesk::mlkem::avx2::poly_frommsg_avx2(from_vec.coeffs, msg);
    vesk::mlkem::ref::poly_frommsg(from_ref, msg);
    ASSERT_EQ(std::memcmp(from_vec.coeffs, from_ref.coeffs, sizeof from_vec.coeffs), 0)
        << "frommsg, trial " << t;
  }
}

// 12-bit candidates packed two per three bytes, as SampleNTT reads them.
std::vector<std::uint8_t> pack_candidates(const std::vector<int> &values) {
  std::vector<std::uint8_t> out;
  // Values are taken in pairs, so a last unpaired one would be dropped; the lists here have an
  // even length. The pair 0xABC, 0x123 packs to the bytes BC 3A 12.
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(values[i] & 0xFF));
    out.push_back(static_cast<std::uint8_t>((values[i] >> 8) | ((values[i + 1] & 0xF) << 4)));
    out.push_back(static_cast<std::uint8_t>(values[i + 1] >> 4));
  }
  return out;
}

TEST_F(MlKemAvx2Native, RejectionSampling) {
  const std::uint8_t *table = &mlkem_avx2_rej_uniform_table[0][0];
  struct Case {
    const char *name;
    std::vector<int> candidates;  // 336 candidates = 504 bytes
  };
  std::uniform_int_distribution<int> any(0, 4095), low(0, kQ - 1), high(kQ, 4095);
  std::vector<Case> cases = {{"all rejected", {}}, {"over-full", {}}, {"random", {}}, {"sparse", {}}};
  for (int i = 0; i < 336; ++i) {
    // Odd entries are exactly q, the smallest value that must be refused, so a comparison that is
    // off by one would accept them.
    cases[0].candidates.push_back(i % 2 ? kQ : high(rng_));
    // Every third entry is q - 1, the largest acceptable value. All 336 candidates pass, so the
    // parser has to stop at 256 on its own.
    cases[1].candidates.push_back(i % 3 ? low(rng_) : kQ - 1);
    cases[2].candidates.push_back(any(rng_));
    // Just 68 of the 336 candidates are accepted, which leaves the polynomial far from full.
    cases[3].candidates.push_back(i % 5 == 0 ? low(rng_) : high(rng_));
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> buf = pack_candidates(c.candidates);
    ASSERT_EQ(buf.size(), 504u);
    std::vector<std::int16_t> expected;
    for (int v : c.candidates) {
      // The expected result is built straight from the rule: keep values below q in their order
      // and stop at 256.
      if (v < kQ && expected.size() < 256) {
        expected.push_back(static_cast<std::int16_t>(v));
      }
    }
    Poly vec{}, ref{};
    // The exact-size buffer: the parser must not read past its end (the sanitizer build checks).
    const unsigned n = mlkem_avx2_rej_uniform_asm(vec.coeffs, buf.data(), 504, table);
    ASSERT_EQ(n, expected.size());
    for (unsigned i = 0; i < n; ++i) {
      ASSERT_EQ(vec.coeffs[i], expected[i]) << i;
    }
    EXPECT_EQ(vesk::mlkem::ref::rej_uniform(ref.coeffs, 0, buf.data(), 504), n);
    // The continuation: a first parse of 168 bytes then the rest agrees with one parse.
    Poly cont{};
    // 168 bytes are 56 whole groups of three, or 112 candidates, so no candidate is split between
    // calls. Each call starts at the count the last one returned; in the over-full case the counts
    // go 112, 224, 256.
    unsigned count = mlk_rej_uniform(cont.coeffs, 0, buf.data(), 168);
    count = mlk_rej_uniform(cont.coeffs, count, buf.data() + 168, 168);
    count = mlk_rej_uniform(cont.coeffs, count, buf.data() + 336, 168);
    ASSERT_EQ(count, n);
    // Only the first n coefficients are results, so the comparison stops there.
    ASSERT_EQ(std::memcmp(cont.coeffs, vec.coeffs, n * sizeof(std::int16_t)), 0);
    // Shorter buffers of whole groups, each exactly as long as its length.
    for (unsigned len : {12u, 24u, 36u, 60u, 168u, 492u}) {
      // A separate copy of exactly len bytes, so that a sanitizer can notice a load beyond the
      // end, which inside the larger buffer would go unseen.
      std::vector<std::uint8_t> part(buf.begin(), buf.begin() + len);
      Poly a{}, b{};
      const unsigned got = mlkem_avx2_rej_uniform_asm(a.coeffs, part.data(), len, table);
      ASSERT_EQ(got, vesk::mlkem::ref::rej_uniform(b.coeffs, 0, part.data(), len)) << len;
      ASSERT_EQ(std::memcmp(a.coeffs, b.coeffs, got * sizeof(std::int16_t)), 0) << len;
    }
  }
  // An empty buffer, and a full count, take nothing.
  Poly p{};
  // With length 0 the pointer is null, so the routine must test the length before its first load.
  EXPECT_EQ(mlkem_avx2_rej_uniform_asm(p.coeffs, nullptr, 0, table), 0u);
  std::uint8_t block[168] = {};
  EXPECT_EQ(mlk_rej_uniform(p.coeffs, 256, block, 168), 256u);
  for (auto c : p.coeffs) {
    ASSERT_EQ(c, 0);
  }
}

// Values SampleNTT accepts from the first three SHAKE128 blocks of a seed: below 256 means the
// sampler needs a top-up block.
unsigned accepted_in_first_blocks(const std::uint8_t *seed) {
  alignas(32) keccak_state state;
  std::uint8_t buf[504];
  // The order is fixed: absorb the 34 input bytes (a 32-byte seed and two index bytes), then
  // squeeze, then release. Three blocks of 168 bytes fill the 504-byte buffer.
  mlkem_ref_shake128_absorb_once(&state, seed, 34);
  mlkem_ref_shake128_squeezeblocks(buf, 3, &state);
  mlkem_ref_shake128_release(&state);
  Poly scratch;
  // Just the count matters here; scratch only gives the parser somewhere to write.
  return vesk::mlkem::ref::rej_uniform(scratch.coeffs, 0, buf, sizeof buf);
}

// The AVX2 samplers (vector parser, then top-ups through mlk_rej_uniform) against the portable
// ones on random seeds, enough of them that some lanes need top-up blocks.
TEST_F(MlKemAvx2Native, SamplersMatchPortable) {
  std::uniform_int_distribution<int> byte(0, 255);
  int topped_up = 0;
  for (int t = 0; t < 400; ++t) {
    // One seed per lane, spaced 64 bytes apart although only 34 bytes of each are used. The lane
    // offsets below depend on that spacing.
    alignas(32) std::uint8_t seeds[4 * 64];
    for (auto &b : seeds) {
      b = static_cast<std::uint8_t>(byte(rng_));
    }
    Poly ref[4], vec[4];
    vesk::mlkem::ref::poly_rej_uniform_x4(ref[0], ref[1], ref[2], ref[3], seeds);
    vesk::mlkem::avx2::poly_rej_uniform_x4(vec[0], vec[1], vec[2], vec[3], seeds);
    for (int j = 0; j < 4; ++j) {
      ASSERT_EQ(std::memcmp(ref[j].coeffs, vec[j].coeffs, sizeof ref[j].coeffs), 0) << t << " lane " << j;
      // Three blocks hold 336 candidates, of which about 273 pass on average, so falling short of
      // 256 is uncommon but expected somewhere among the 1600 lanes.
      if (accepted_in_first_blocks(seeds + 64 * j) < 256) {
        ++topped_up;
      }
    }
    Poly single;
    // Uses the seed of lane 1, so the single sampler must reproduce ref[1].
    vesk::mlkem::avx2::poly_rej_uniform(single, seeds + 64);
    ASSERT_EQ(std::memcmp(single.coeffs, ref[1].coeffs, sizeof single.coeffs), 0) << t;
  }
  // Without this check the test could pass and never have exercised the top-up path.
  EXPECT_GT(topped_up, 0) << "no seed needed a top-up block";
}

// Under the emulated processor without AVX2 (the "nehalem" ctest entries set
// VESK_EXPECT_NO_AVX2) the feature query must answer 0, so that every suite runs the portable
// build there.
TEST(MlKemAvx2Dispatch, FeatureQueryAnswersZeroWithoutAvx2) {
  // Only the presence of the variable counts, not its value. This is a plain TEST because the
  // fixture above would skip on precisely the processor that this check is meant for.
  if (std::getenv("VESK_EXPECT_NO_AVX2") == nullptr) {
    GTEST_SKIP() << "not on the emulated processor";
  }
  EXPECT_EQ(mlk_cpu_has_extension(1), 0);
}

}  // namespace
