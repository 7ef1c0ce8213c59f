// ML-KEM sampling and encodings: compression against its definition, the byte layouts, message
// coding, CBD bit patterns, rejection sampling with top-up blocks, the public matrix and the PRF
// noise batches.
#include "mlkem/engine/sampling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mlkem/engine/backend_portable.h"
#include "mlkem/engine/cbd.h"
#include "mlkem/engine/matrix.h"
#include "mlkem/engine/serialize.h"
#include "vesk/hash.h"

namespace vesk::mlkem {
namespace {

// Compress_d by its definition: round(2^d x / q) mod 2^d, rounding half up.
std::uint32_t compress_by_definition(std::uint32_t x, int d) {
  return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(x) << (d + 1)) + kQ) / (2 * kQ)) &
         ((1u << d) - 1);
}

TEST(MlKemEncoding, CompressionMatchesDefinition) {
  for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(kQ); ++x) {
    ASSERT_EQ(ref::compress_d1(x), compress_by_definition(x, 1)) << x;
    ASSERT_EQ(ref::compress_d4(x), compress_by_definition(x, 4)) << x;
    ASSERT_EQ(ref::compress_d5(x), compress_by_definition(x, 5)) << x;
    ASSERT_EQ(ref::compress_d10(x), compress_by_definition(x, 10)) << x;
    ASSERT_EQ(ref::compress_d11(x), compress_by_definition(x, 11)) << x;
  }
  EXPECT_EQ(ref::compress_d4(3328), 0u);
  EXPECT_EQ(ref::compress_d4(1664), 8u);
  EXPECT_EQ(ref::compress_d1(832), 0u);
  EXPECT_EQ(ref::compress_d1(833), 1u);
  EXPECT_EQ(ref::compress_d1(2496), 1u);
  EXPECT_EQ(ref::compress_d1(2497), 0u);
  EXPECT_EQ(ref::compress_d10(3328), 0u);
  EXPECT_EQ(ref::decompress(1, 1), 1665);
  EXPECT_EQ(ref::decompress(15, 4), 3121);
  EXPECT_EQ(ref::decompress(1023, 10), 3326);
  EXPECT_EQ(ref::decompress(2047, 11), 3327);
  // Decompression is a right inverse of compression.
  for (int d : {4, 5, 10, 11}) {
    for (std::uint32_t y = 0; y < (1u << d); ++y) {
      ASSERT_EQ(compress_by_definition(static_cast<std::uint32_t>(ref::decompress(y, d)), d), y);
    }
  }
}

// ByteEncode_d by FIPS 203 Algorithm 5, bit by bit.
std::vector<std::uint8_t> byte_encode(const std::vector<std::uint32_t> &values, int d) {
  std::vector<std::uint8_t> out(32 * d, 0);
  for (int i = 0; i < kN; ++i) {
    for (int b = 0; b < d; ++b) {
      if ((values[i] >> b) & 1) {
        out[(i * d + b) / 8] |= static_cast<std::uint8_t>(1u << ((i * d + b) % 8));
      }
    }
  }
  return out;
}

template <int D>
void check_compressed_layout(std::mt19937 &rng) {
  Poly a;
  std::vector<std::uint32_t> expected(kN);
  std::uniform_int_distribution<int> dist(0, kQ - 1);
  for (int i = 0; i < kN; ++i) {
    a.coeffs[i] = static_cast<std::int16_t>(dist(rng));
    expected[i] = compress_by_definition(static_cast<std::uint32_t>(a.coeffs[i]), D);
  }
  std::vector<std::uint8_t> bytes(32 * D + 8, 0xEE);
  ref::poly_compress<D>(bytes.data(), a);
  const std::vector<std::uint8_t> want = byte_encode(expected, D);
  ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 32 * D), want) << "d = " << D;
  for (std::size_t i = 32 * D; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], 0xEE) << "wrote past the end, d = " << D;
  }
  Poly back;
  ref::poly_decompress<D>(back, bytes.data());
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(back.coeffs[i], ref::decompress(expected[i], D));
  }
}

TEST(MlKemEncoding, CompressedByteLayout) {
  std::mt19937 rng(7);
  check_compressed_layout<4>(rng);
  check_compressed_layout<5>(rng);
  check_compressed_layout<10>(rng);
  check_compressed_layout<11>(rng);
}

TEST(MlKemEncoding, TwelveBitEncoding) {
  std::vector<std::uint8_t> ff(kPolyBytes, 0xFF), out(kPolyBytes);
  Poly p;
  ref::poly_frombytes(p, ff.data());
  for (auto c : p.coeffs) {
    ASSERT_EQ(c, 4095);
  }
  ref::poly_tobytes(out.data(), p);
  EXPECT_EQ(out, ff);

  std::mt19937 rng(8);
  std::vector<std::uint32_t> values(kN);
  for (int i = 0; i < kN; ++i) {
    values[i] = rng() % 4096;
    p.coeffs[i] = static_cast<std::int16_t>(values[i]);
  }
  ref::poly_tobytes(out.data(), p);
  EXPECT_EQ(out, byte_encode(values, 12));
  Poly back;
  ref::poly_frombytes(back, out.data());
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(back.coeffs[i], p.coeffs[i]);
  }
}

TEST(MlKemEncoding, MessageCoding) {
  std::uint8_t msg[32], back[32];
  for (int i = 0; i < 32; ++i) {
    msg[i] = static_cast<std::uint8_t>(37 * i + 5);
  }
  Poly p;
  ref::poly_frommsg(p, msg);
  for (int i = 0; i < kN; ++i) {
    ASSERT_EQ(p.coeffs[i], ((msg[i / 8] >> (i % 8)) & 1) ? 1665 : 0);
  }
  // Noise below q/4 in either direction does not change the decoded message.
  for (int i = 0; i < kN; ++i) {
    p.coeffs[i] = static_cast<std::int16_t>((p.coeffs[i] + (i % 2 ? 831 : kQ - 831)) % kQ);
  }
  ref::poly_tomsg(back, p);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 32), std::vector<std::uint8_t>(msg, msg + 32));
}

TEST(MlKemNoise, CbdBitPatterns) {
  std::vector<std::uint8_t> buf(192, 0);
  Poly p;
  std::fill(buf.begin(), buf.begin() + 128, 0xFF);
  ref::poly_cbd2(p, buf.data());
  for (auto c : p.coeffs) {
    ASSERT_EQ(c, 0);
  }
  std::fill(buf.begin(), buf.end(), 0);
  buf[0] = 0x03;
  ref::poly_cbd2(p, buf.data());
  EXPECT_EQ(p.coeffs[0], 2);
  for (int i = 1; i < kN; ++i) {
    ASSERT_EQ(p.coeffs[i], 0);
  }
  buf[0] = 0x38;
  ref::poly_cbd3(p, buf.data());
  EXPECT_EQ(p.coeffs[0], -3);
  for (int i = 1; i < kN; ++i) {
    ASSERT_EQ(p.coeffs[i], 0);
  }

  // Random buffers against FIPS 203 Algorithm 8 bit by bit.
  std::mt19937 rng(9);
  for (auto &b : buf) {
    b = static_cast<std::uint8_t>(rng());
  }
  auto bit = [&](int i) { return (buf[i / 8] >> (i % 8)) & 1; };
  for (int eta : {2, 3}) {
    if (eta == 2) {
      ref::poly_cbd2(p, buf.data());
    } else {
      ref::poly_cbd3(p, buf.data());
    }
    for (int i = 0; i < kN; ++i) {
      int x = 0, y = 0;
      for (int j = 0; j < eta; ++j) {
        x += bit(2 * i * eta + j);
        y += bit(2 * i * eta + eta + j);
      }
      ASSERT_EQ(p.coeffs[i], x - y) << "eta " << eta << " coefficient " << i;
    }
  }
}

TEST(MlKemSampling, RejectionParseStopsAt256) {
  // 255 accepted values, then a group whose d1 is the 256th and whose d2 (also below q) must
  // not be taken.
  std::vector<std::uint8_t> buf;
  auto group = [&](unsigned d1, unsigned d2) {
    buf.push_back(static_cast<std::uint8_t>(d1));
    buf.push_back(static_cast<std::uint8_t>((d1 >> 8) | ((d2 & 0xF) << 4)));
    buf.push_back(static_cast<std::uint8_t>(d2 >> 4));
  };
  for (int i = 0; i < 127; ++i) {
    group(2 * i, 2 * i + 1);  // 254 values
  }
  group(4000, 254);   // d1 rejected, d2 is the 255th
  group(1000, 2000);  // d1 is the 256th, d2 ignored
  std::int16_t r[kN + 4];
  std::fill(r, r + kN + 4, -7);
  EXPECT_EQ(ref::rej_uniform(r, 0, buf.data(), buf.size()), 256u);
  EXPECT_EQ(r[254], 254);
  EXPECT_EQ(r[255], 1000);
  EXPECT_EQ(r[256], -7);
  // Every candidate at q or above: nothing accepted.
  std::vector<std::uint8_t> high(504, 0xFF);
  EXPECT_EQ(ref::rej_uniform(r, 0, high.data(), high.size()), 0u);
}

// SampleNTT by its definition from a long SHAKE128 stream.
Poly sample_ntt_reference(const std::uint8_t seed[34]) {
  alignas(32) keccak_state st;
  std::vector<std::uint8_t> stream(168 * 12);
  mlkem_ref_shake128_absorb_once(&st, seed, 34);
  mlkem_ref_shake128_squeezeblocks(stream.data(), 12, &st);
  Poly p;
  int n = 0;
  for (std::size_t pos = 0; n < kN; pos += 3) {
    const int d1 = stream[pos] | ((stream[pos + 1] & 0xF) << 8),
              d2 = (stream[pos + 1] >> 4) | (stream[pos + 2] << 4);
    if (d1 < kQ) {
      p.coeffs[n++] = static_cast<std::int16_t>(d1);
    }
    if (d2 < kQ && n < kN) {
      p.coeffs[n++] = static_cast<std::int16_t>(d2);
    }
  }
  return p;
}

// Accepted values in the first three blocks of the seed's stream.
unsigned accepted_in_first_blocks(const std::uint8_t seed[34]) {
  alignas(32) keccak_state st;
  std::uint8_t buf[504];
  mlkem_ref_shake128_absorb_once(&st, seed, 34);
  mlkem_ref_shake128_squeezeblocks(buf, 3, &st);
  std::int16_t r[kN];
  return ref::rej_uniform(r, 0, buf, sizeof buf);
}

TEST(MlKemSampling, TopUpLaneEqualsSingleSampler) {
  // Find a seed whose first 504 bytes give fewer than 256 values (about 1 in 100).
  alignas(32) std::uint8_t seeds[4 * 64] = {};
  std::uint8_t short_seed[34] = {};
  bool found = false;
  for (int n = 0; n < 20000 && !found; ++n) {
    short_seed[0] = static_cast<std::uint8_t>(n);
    short_seed[1] = static_cast<std::uint8_t>(n >> 8);
    found = accepted_in_first_blocks(short_seed) < 256;
  }
  ASSERT_TRUE(found);
  for (int lane = 0; lane < 4; ++lane) {
    for (int i = 0; i < 34; ++i) {
      seeds[64 * lane + i] = static_cast<std::uint8_t>(i + 3 * lane + 1);
    }
  }
  std::copy(short_seed, short_seed + 34, seeds + 2 * 64);  // lane 2 needs top-up blocks
  Poly r[4], single;
  ref::poly_rej_uniform_x4(r[0], r[1], r[2], r[3], seeds);
  for (int lane = 0; lane < 4; ++lane) {
    ref::poly_rej_uniform(single, seeds + 64 * lane);
    const Poly expected = sample_ntt_reference(seeds + 64 * lane);
    for (int i = 0; i < kN; ++i) {
      ASSERT_EQ(r[lane].coeffs[i], expected.coeffs[i]) << "lane " << lane << " index " << i;
      ASSERT_EQ(single.coeffs[i], expected.coeffs[i]) << "single, lane " << lane << " index " << i;
    }
  }
}

TEST(MlKemSampling, MatrixTranspositionAndSingleEntry) {
  std::uint8_t rho[32];
  for (int i = 0; i < 32; ++i) {
    rho[i] = static_cast<std::uint8_t>(200 - 3 * i);
  }
  PolyMat<3> a, at;
  gen_matrix<Portable, 3>(a, rho, false);
  gen_matrix<Portable, 3>(at, rho, true);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int c = 0; c < kN; ++c) {
        ASSERT_EQ(at.entry(3 * i + j).coeffs[c], a.entry(3 * j + i).coeffs[c]);
      }
    }
  }
  // A-hat[i][j] = SampleNTT(rho || j || i); entry 8 comes from the single sampler.
  for (int e : {1, 5, 8}) {
    std::uint8_t seed[34];
    std::copy(rho, rho + 32, seed);
    seed[32] = static_cast<std::uint8_t>(e % 3);
    seed[33] = static_cast<std::uint8_t>(e / 3);
    const Poly expected = sample_ntt_reference(seed);
    for (int c = 0; c < kN; ++c) {
      ASSERT_EQ(a.entry(e).coeffs[c], expected.coeffs[c]) << "entry " << e;
    }
  }
  // The same seed through a 4-way lane gives the single sampler's entry 8.
  alignas(32) std::uint8_t seeds[4 * 64] = {};
  for (int lane = 0; lane < 4; ++lane) {
    std::copy(rho, rho + 32, seeds + 64 * lane);
    seeds[64 * lane + 32] = 2;
    seeds[64 * lane + 33] = static_cast<std::uint8_t>(lane == 1 ? 2 : 0);
  }
  Poly r[4];
  ref::poly_rej_uniform_x4(r[0], r[1], r[2], r[3], seeds);
  for (int c = 0; c < kN; ++c) {
    ASSERT_EQ(r[1].coeffs[c], a.entry(8).coeffs[c]);
  }
}

TEST(MlKemNoise, FourLaneNoiseEqualsSinglePrf) {
  std::uint8_t seed[32];
  for (int i = 0; i < 32; ++i) {
    seed[i] = static_cast<std::uint8_t>(i * 7);
  }
  auto reference = [&](int eta, std::uint8_t nonce) {
    std::uint8_t in[33], out[192];
    std::copy(seed, seed + 32, in);
    in[32] = nonce;
    mlkem_ref_shake256(out, 64 * eta, in, 33);
    Poly p;
    if (eta == 2) {
      ref::poly_cbd2(p, out);
    } else {
      ref::poly_cbd3(p, out);
    }
    return p;
  };
  Poly r[4];
  poly_getnoise_eta1122_4x<MlKem512, Portable>(&r[0], &r[1], &r[2], &r[3], seed, 9, 8, 7, 6);
  const int etas[4] = {3, 3, 2, 2};
  const std::uint8_t nonces[4] = {9, 8, 7, 6};
  for (int j = 0; j < 4; ++j) {
    const Poly want = reference(etas[j], nonces[j]);
    for (int c = 0; c < kN; ++c) {
      ASSERT_EQ(r[j].coeffs[c], want.coeffs[c]) << "lane " << j;
    }
  }
  // Fourth lane not wanted: the other three are unaffected.
  Poly s[3];
  poly_getnoise_eta1_4x<MlKem768, Portable>(&s[0], &s[1], &s[2], nullptr, seed, 0, 1, 2, 0xFF);
  for (int j = 0; j < 3; ++j) {
    const Poly want = reference(2, static_cast<std::uint8_t>(j));
    for (int c = 0; c < kN; ++c) {
      ASSERT_EQ(s[j].coeffs[c], want.coeffs[c]) << "lane " << j;
    }
  }
  Poly e2;
  poly_getnoise_eta2<MlKem1024, Portable>(e2, seed, 8);
  const Poly want = reference(2, 8);
  for (int c = 0; c < kN; ++c) {
    ASSERT_EQ(e2.coeffs[c], want.coeffs[c]);
  }
}

}  // namespace
}  // namespace vesk::mlkem
