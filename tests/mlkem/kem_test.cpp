// ML-KEM engine behaviour beyond the known answers: round trips, the key layout, the modulus and
// hash checks, implicit rejection, and the random-source failure paths, for every set.
#include "vesk/kem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/mlkem/failing_rng.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/hash.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One parameter set in one build: sizes plus raw entry points, outputs first in each argument
// list. The sizes follow from k: pk is 384k + 32 bytes and sk is 768k + 96, so k = 3 gives 1184
// and 2400. None of the pointers takes a length, so buffers must be sized from these fields.
struct EngineSet {
  const char *label;
  int k;
  std::size_t pk, sk, ct;
  int (*keypair)(std::uint8_t *, std::uint8_t *);
  int (*keypair_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*enc)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*enc_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*check_pk)(const std::uint8_t *);
  int (*check_sk)(const std::uint8_t *);
  int (*indcpa_keypair_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*indcpa_enc)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*indcpa_dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
};

// Initialisation is positional, so the order here must match the fields of EngineSet. Several
// pointers share a type (check_pk and check_sk, or enc and the two seeded key generators), and
// swapping those would still compile.
#define VESK_ENGINE_SET(prefix, k, pk, sk, ct)                                                            \
  EngineSet {                                                                                             \
#prefix, k, pk, sk, ct, prefix##_keypair, prefix##_keypair_derand, prefix##_enc, prefix##_enc_derand, \
        prefix##_dec, prefix##_check_pk, prefix##_check_sk, prefix##_indcpa_keypair_derand,               \
        prefix##_indcpa_enc, prefix##_indcpa_dec                                                          \
  }

// The portable instances everywhere; the AVX2 instances where the processor has AVX2.
std::vector<EngineSet> engine_sets() {
  std::vector<EngineSet> sets = {
      VESK_ENGINE_SET(mlkem_ref512, 2, 800, 1632, 768),
      VESK_ENGINE_SET(mlkem_ref768, 3, 1184, 2400, 1088),
      VESK_ENGINE_SET(mlkem_ref1024, 4, 1568, 3168, 1568),
  };
  if (mlk_cpu_has_extension(1) != 0) {
    sets.push_back(VESK_ENGINE_SET(mlkem_avx2512, 2, 800, 1632, 768));
    sets.push_back(VESK_ENGINE_SET(mlkem_avx2768, 3, 1184, 2400, 1088));
    sets.push_back(VESK_ENGINE_SET(mlkem_avx21024, 4, 1568, 3168, 1568));
  }
  return sets;
}

Bytes pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The sum wraps modulo 256. 31 * i alone would repeat every 256 bytes; the i >> 5 term shifts
    // each later 256-byte stretch by 8 more. For seed 1, byte 0 is 1 and byte 32 is 1 + 992 + 1 =
    // 994, stored as 226.
    b[i] = static_cast<std::uint8_t>(seed + 31 * i + (i >> 5));
  }
  return b;
}

class MlKemEngine : public ::testing::TestWithParam<EngineSet> {
 protected:
  const EngineSet &e() const { return GetParam(); }
  // The key pair comes from a fixed seed, so it is the same for every test, and
  // DecapsulationKeyLayout rebuilds its parts from that same pattern(64, 1). Tests that tamper
  // with a key work on a copy.
  void SetUp() override {
    pk_.resize(e().pk);
    sk_.resize(e().sk);
    ASSERT_EQ(e().keypair_derand(pk_.data(), sk_.data(), pattern(64, 1).data()), 0);
  }
  Bytes pk_, sk_;
};

TEST_P(MlKemEngine, RoundTrips) {
  Bytes pk(e().pk), sk(e().sk), ct(e().ct), ss_enc(32), ss_dec(32);
  for (int trial = 0; trial < 3; ++trial) {
    ASSERT_EQ(e().keypair(pk.data(), sk.data()), 0);
    ASSERT_EQ(e().enc(ct.data(), ss_enc.data(), pk.data()), 0);
    ASSERT_EQ(e().dec(ss_dec.data(), ct.data(), sk.data()), 0);
    EXPECT_EQ(ss_enc, ss_dec);
  }
  // K-PKE alone: decryption recovers the message.
  Bytes pke_pk(e().pk), pke_sk(384 * e().k), m = pattern(32, 9), m_back(32);
  // The inner scheme takes a 32-byte seed, not 64, and its secret key is just the 384k bytes of
  // packed coefficients, with no public key, hash or z behind them.
  ASSERT_EQ(e().indcpa_keypair_derand(pke_pk.data(), pke_sk.data(), pattern(32, 4).data()), 0);
  ASSERT_EQ(e().indcpa_enc(ct.data(), m.data(), pke_pk.data(), pattern(32, 5).data()), 0);
  ASSERT_EQ(e().indcpa_dec(m_back.data(), ct.data(), pke_sk.data()), 0);
  EXPECT_EQ(m_back, m);
}

TEST_P(MlKemEngine, DecapsulationKeyLayout) {
  const Bytes coins = pattern(64, 1);
  Bytes pke_pk(e().pk), pke_sk(384 * e().k), h(32);
  // Only the first half of coins, d, goes into the inner key generation; the second half, z, is
  // looked for at the end of sk_ below.
  ASSERT_EQ(e().indcpa_keypair_derand(pke_pk.data(), pke_sk.data(), coins.data()), 0);
  mlkem_ref_sha3_256(h.data(), pk_.data(), pk_.size());
  const std::size_t k384 = 384 * e().k;
  EXPECT_EQ(pk_, pke_pk);
  EXPECT_EQ(Bytes(sk_.begin(), sk_.begin() + k384), pke_sk);
  EXPECT_EQ(Bytes(sk_.begin() + k384, sk_.begin() + k384 + e().pk), pk_);
  // The offset is 384k for the inner secret key plus 384k + 32 for the public key. With k = 3 the
  // parts start at 0, 1152, 2336 (hash) and 2368 (z), ending at 2400.
  EXPECT_EQ(Bytes(sk_.begin() + 2 * k384 + 32, sk_.begin() + 2 * k384 + 64), h);
  EXPECT_EQ(Bytes(sk_.end() - 32, sk_.end()), Bytes(coins.begin() + 32, coins.end()));
  EXPECT_EQ(e().check_pk(pk_.data()), 0);
  EXPECT_EQ(e().check_sk(sk_.data()), 0);
}

// A 12-bit field of t-hat at 3329 or more fails the modulus check; ct and ss stay untouched.
TEST_P(MlKemEngine, ModulusCheckRefusesUnreducedKey) {
  // Three bytes pack two 12-bit coefficients, so this is the start of the last triple before rho:
  // 1149 for k = 3, where rho starts at 1152.
  const std::size_t last_pair = 384 * e().k - 3;
  const struct {
    std::size_t offset;
    bool high;
    unsigned value;
  } cases[] = {
      {0, false, 3329}, {0, false, 4095}, {0, true, 3329}, {last_pair, true, 4095}, {3 * 17, false, 3330}};
  const Bytes m = pattern(32, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << (c.high ? " high" : " low") << " = "
                                    << c.value);
    Bytes pk = pk_;
    if (!c.high) {
      // Only the chosen coefficient changes; the nibble shared with its neighbour is kept. 3329 is
      // 0xD01: as the low one it puts 0x01 in the first byte and 0xD in the low nibble of the
      // second; as the high one it puts 0x1 in the second byte's high nibble and 0xD0 in the
      // third.
      pk[c.offset] = static_cast<std::uint8_t>(c.value);
      pk[c.offset + 1] = static_cast<std::uint8_t>((pk[c.offset + 1] & 0xF0) | (c.value >> 8));
    } else {
      pk[c.offset + 1] = static_cast<std::uint8_t>((pk[c.offset + 1] & 0x0F) | ((c.value & 0xF) << 4));
      pk[c.offset + 2] = static_cast<std::uint8_t>(c.value >> 4);
    }
    EXPECT_EQ(e().check_pk(pk.data()), -1);
    Bytes ct(e().ct, 0xC3), ss(32, 0x3C);
    EXPECT_EQ(e().enc_derand(ct.data(), ss.data(), pk.data(), m.data()), -1);
    EXPECT_EQ(e().enc(ct.data(), ss.data(), pk.data()), -1);
    EXPECT_EQ(ct, Bytes(e().ct, 0xC3));
    EXPECT_EQ(ss, Bytes(32, 0x3C));
  }
  // The largest canonical value passes (in check_pk and in encapsulation, which checks the
  // decoded key), and rho is not examined.
  Bytes pk = pk_;
  // 3328 is 0xD00, one below the modulus. The altered key no longer belongs to sk_, so only the
  // return codes are checked, not a round trip.
  pk[0] = 3328 & 0xFF;
  pk[1] = static_cast<std::uint8_t>((pk[1] & 0xF0) | (3328 >> 8));
  EXPECT_EQ(e().check_pk(pk.data()), 0);
  {
    Bytes ct(e().ct), ss(32);
    EXPECT_EQ(e().enc_derand(ct.data(), ss.data(), pk.data(), m.data()), 0);
  }
  pk = pk_;
  for (std::size_t i = pk.size() - 32; i < pk.size(); ++i) {
    pk[i] ^= 0xFF;
  }
  EXPECT_EQ(e().check_pk(pk.data()), 0);
  Bytes ct(e().ct), ss(32);
  EXPECT_EQ(e().enc_derand(ct.data(), ss.data(), pk.data(), m.data()), 0);
}

// A tampered ciphertext decapsulates to J(z || c'), the same on every call; a valid one is
// unaffected by z.
TEST_P(MlKemEngine, ImplicitRejection) {
  Bytes ct(e().ct), ss(32), ss_dec(32);
  ASSERT_EQ(e().enc_derand(ct.data(), ss.data(), pk_.data(), pattern(32, 6).data()), 0);
  // First, middle and last byte, so a comparison that covered only part of the ciphertext would
  // show up.
  for (std::size_t pos : {std::size_t{0}, e().ct / 2, e().ct - 1}) {
    Bytes bad = ct;
    bad[pos] ^= 0x10;
    Bytes rejection(32), input(sk_.end() - 32, sk_.end());
    input.insert(input.end(), bad.begin(), bad.end());
    mlkem_ref_shake256(rejection.data(), 32, input.data(), input.size());
    // Decapsulation still returns 0 here: the caller learns of the rejection only through a
    // different secret, never through the status.
    ASSERT_EQ(e().dec(ss_dec.data(), bad.data(), sk_.data()), 0);
    EXPECT_EQ(ss_dec, rejection) << "flipped byte " << pos;
    EXPECT_NE(ss_dec, ss);
    Bytes again(32);
    ASSERT_EQ(e().dec(again.data(), bad.data(), sk_.data()), 0);
    EXPECT_EQ(again, ss_dec);
  }
  // Changing z changes only the rejection secret.
  Bytes sk = sk_;
  // The last byte of sk lies in z, which the stored hash does not cover, so the key is still
  // accepted.
  sk[e().sk - 1] ^= 1;
  ASSERT_EQ(e().dec(ss_dec.data(), ct.data(), sk.data()), 0);
  EXPECT_EQ(ss_dec, ss);
  Bytes bad = ct, with_z(32), with_z2(32);
  bad[1] ^= 1;
  ASSERT_EQ(e().dec(with_z.data(), bad.data(), sk_.data()), 0);
  ASSERT_EQ(e().dec(with_z2.data(), bad.data(), sk.data()), 0);
  EXPECT_NE(with_z, with_z2);
}

// A decapsulation key whose stored H(ek), or whose embedded ek, does not match fails with ss
// untouched.
TEST_P(MlKemEngine, HashCheckRefusesInconsistentKey) {
  Bytes ct(e().ct), ss(32);
  ASSERT_EQ(e().enc_derand(ct.data(), ss.data(), pk_.data(), pattern(32, 7).data()), 0);
  // For k = 3 the flips land at 2336 and 2367, the ends of the hash, and at 1152 and 2335, the
  // ends of the embedded key. Unlike a bad ciphertext, a bad key gives an explicit -1.
  const std::size_t hash_at = 768 * e().k + 32, pk_at = 384 * e().k;
  for (std::size_t pos : {hash_at, hash_at + 31, pk_at, pk_at + e().pk - 1}) {
    Bytes sk = sk_;
    sk[pos] ^= 0x01;
    EXPECT_EQ(e().check_sk(sk.data()), -1) << pos;
    Bytes out(32, 0x99);
    EXPECT_EQ(e().dec(out.data(), ct.data(), sk.data()), -1) << pos;
    EXPECT_EQ(out, Bytes(32, 0x99)) << pos;
  }
}

// pk_ was made from a seed and is valid, so the -1 from enc comes from the random source and not
// from the key check. Distinct fill bytes show that neither call wrote any output before failing.
TEST_P(MlKemEngine, RandomSourceFailure) {
  FailingRandom failing;
  if (!failing.active()) {
    GTEST_SKIP() << "OpenSSL refused the failing random method";
  }
  Bytes pk(e().pk, 0x11), sk(e().sk, 0x22), ct(e().ct, 0x33), ss(32, 0x44);
  EXPECT_EQ(e().keypair(pk.data(), sk.data()), -1);
  EXPECT_EQ(e().enc(ct.data(), ss.data(), pk_.data()), -1);
  EXPECT_EQ(pk, Bytes(e().pk, 0x11));
  EXPECT_EQ(sk, Bytes(e().sk, 0x22));
  EXPECT_EQ(ct, Bytes(e().ct, 0x33));
  EXPECT_EQ(ss, Bytes(32, 0x44));
}

// The label becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores, as the engine prefixes do.
INSTANTIATE_TEST_SUITE_P(Sets, MlKemEngine, ::testing::ValuesIn(engine_sets()),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vesk::test
