// The AVX2 instances against the portable ones on random inputs: keys, ciphertexts and shared
// secrets must be identical byte for byte, for valid, tampered and random ciphertexts, for the
// K-PKE functions and for refused encapsulation keys. Skipped where the processor has no AVX2.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry points of one build, so that a single test body can drive both. Outputs come first in each
// signature. The two decryption members have the same type, so swapping them in an initializer
// would still compile; keep the order.
struct Build {
  int (*keypair_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*enc_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*indcpa_enc)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*indcpa_dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
};

struct SetCase {
  const char *name;
  std::size_t pk, sk, ct, pke_sk;
  Build ref, avx2;
};

// Sizes in bytes follow from the rank K = 2, 3, 4: pk is 384K + 32, sk is 768K + 96 and pke_sk is
// 384K. For K = 3 that gives 1184, 2400 and 1152.
const SetCase kSets[] = {
    {"ML-KEM-512",
     800,
     1632,
     768,
     768,
     {mlkem_ref512_keypair_derand, mlkem_ref512_enc_derand, mlkem_ref512_dec, mlkem_ref512_indcpa_enc,
      mlkem_ref512_indcpa_dec},
     {mlkem_avx2512_keypair_derand, mlkem_avx2512_enc_derand, mlkem_avx2512_dec, mlkem_avx2512_indcpa_enc,
      mlkem_avx2512_indcpa_dec}},
    {"ML-KEM-768",
     1184,
     2400,
     1088,
     1152,
     {mlkem_ref768_keypair_derand, mlkem_ref768_enc_derand, mlkem_ref768_dec, mlkem_ref768_indcpa_enc,
      mlkem_ref768_indcpa_dec},
     {mlkem_avx2768_keypair_derand, mlkem_avx2768_enc_derand, mlkem_avx2768_dec, mlkem_avx2768_indcpa_enc,
      mlkem_avx2768_indcpa_dec}},
    {"ML-KEM-1024",
     1568,
     3168,
     1568,
     1536,
     {mlkem_ref1024_keypair_derand, mlkem_ref1024_enc_derand, mlkem_ref1024_dec, mlkem_ref1024_indcpa_enc,
      mlkem_ref1024_indcpa_dec},
     {mlkem_avx21024_keypair_derand, mlkem_avx21024_enc_derand, mlkem_avx21024_dec, mlkem_avx21024_indcpa_enc,
      mlkem_avx21024_indcpa_dec}},
};

class MlKemCrossBuild : public ::testing::TestWithParam<SetCase> {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no AVX2 instruction is reached on a
    // processor that lacks it.
    if (mlk_cpu_has_extension(1) == 0) {
      GTEST_SKIP() << "no AVX2 on this processor";
    }
  }
  // Every call advances the shared generator, so adding or reordering draws changes all later
  // inputs.
  Bytes random_bytes(std::size_t n) {
    Bytes b(n);
    for (auto &x : b) {
      x = static_cast<std::uint8_t>(byte_(rng_));
    }
    return b;
  }
  // GoogleTest builds a new fixture for each test, so each parameter set starts from this same
  // seed, and the round number in the trace is enough to find a failing input again.
  std::mt19937_64 rng_{0x5EED0203};
  std::uniform_int_distribution<int> byte_{0, 255};
};

constexpr int kRounds = 200;

TEST_P(MlKemCrossBuild, SameBytesOnRandomInputs) {
  const SetCase &s = GetParam();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Bytes coins = random_bytes(64), m = random_bytes(32);
    Bytes pk_r(s.pk), sk_r(s.sk), pk_a(s.pk), sk_a(s.sk);
    ASSERT_EQ(s.ref.keypair_derand(pk_r.data(), sk_r.data(), coins.data()), 0);
    ASSERT_EQ(s.avx2.keypair_derand(pk_a.data(), sk_a.data(), coins.data()), 0);
    ASSERT_EQ(pk_r, pk_a);
    ASSERT_EQ(sk_r, sk_a);

    Bytes ct_r(s.ct), ss_r(32), ct_a(s.ct), ss_a(32);
    ASSERT_EQ(s.ref.enc_derand(ct_r.data(), ss_r.data(), pk_r.data(), m.data()), 0);
    // Both builds get the portable key, already shown equal to the other, so a mismatch here comes
    // from encapsulation alone.
    ASSERT_EQ(s.avx2.enc_derand(ct_a.data(), ss_a.data(), pk_r.data(), m.data()), 0);
    ASSERT_EQ(ct_r, ct_a);
    ASSERT_EQ(ss_r, ss_a);

    // Decapsulation of the valid ciphertext, of one with a flipped bit (implicit rejection), and
    // of random bytes.
    const Bytes tampered = [&] {
      Bytes t = ct_r;
      // The index picks one bit of the whole ciphertext: bit 13 is byte 1, mask 0x20.
      const std::size_t bit = rng_() % (8 * s.ct);
      t[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
      return t;
    }();
    const Bytes noise = random_bytes(s.ct);
    // The cast gives all three pointers one type; ct_r is not const, and the braced list could not
    // be deduced from mixed types.
    for (const Bytes *ct : {static_cast<const Bytes *>(&ct_r), &tampered, &noise}) {
      Bytes d_r(32), d_a(32);
      ASSERT_EQ(s.ref.dec(d_r.data(), ct->data(), sk_r.data()), 0);
      ASSERT_EQ(s.avx2.dec(d_a.data(), ct->data(), sk_r.data()), 0);
      ASSERT_EQ(d_r, d_a);
      // Rejection is not reported by the return value, which is 0 in all three cases. It shows
      // only as a secret that differs from the encapsulated one.
      EXPECT_EQ(d_r == ss_r, ct == &ct_r);
    }

    // K-PKE on its own: encryption with random coins, decryption of random bytes.
    const Bytes r = random_bytes(32);
    Bytes c_r(s.ct), c_a(s.ct), m_r(32), m_a(32);
    s.ref.indcpa_enc(c_r.data(), m.data(), pk_r.data(), r.data());
    s.avx2.indcpa_enc(c_a.data(), m.data(), pk_r.data(), r.data());
    ASSERT_EQ(c_r, c_a);
    // The full decapsulation key can be passed because the K-PKE secret key is its leading part.
    // Random bytes decrypt to no known message, so the builds are compared only with each other.
    s.ref.indcpa_dec(m_r.data(), noise.data(), sk_r.data());
    s.avx2.indcpa_dec(m_a.data(), noise.data(), sk_r.data());
    ASSERT_EQ(m_r, m_a);

    // An encapsulation key with one 12-bit field at q or above is refused by both builds.
    if (round % 10 == 0) {
      Bytes bad = pk_r;
      // Leaving out the last 32 bytes, the seed, keeps the change inside the packed coefficients.
      // Dividing and multiplying by 3 rounds down to a group start: 100 becomes 99.
      const std::size_t field = rng_() % (s.pk - 32) / 3 * 3;  // first field of a 3-byte group
      const int value = 3329 + static_cast<int>(rng_() % (4096 - 3329));
      bad[field] = static_cast<std::uint8_t>(value & 0xFF);
      // A field takes one byte and the low half of the next: 3329 = 0xD01 is stored as 0x01 and
      // the nibble 0xD. The high half belongs to the following coefficient and is kept.
      bad[field + 1] = static_cast<std::uint8_t>((bad[field + 1] & 0xF0) | (value >> 8));
      // Known fill bytes make any write to the outputs before the refusal visible in the checks
      // below.
      Bytes c1(s.ct, 0x11), k1(32, 0x22), c2(s.ct, 0x11), k2(32, 0x22);
      EXPECT_EQ(s.ref.enc_derand(c1.data(), k1.data(), bad.data(), m.data()), -1);
      EXPECT_EQ(s.avx2.enc_derand(c2.data(), k2.data(), bad.data(), m.data()), -1);
      EXPECT_EQ(c2, Bytes(s.ct, 0x11));
      EXPECT_EQ(k2, Bytes(32, 0x22));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllSets, MlKemCrossBuild, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase> &info) {
                           std::string n = info.param.name;
                           // GoogleTest parameter names may not contain dashes, so only the part
                           // after the last one is used: ML-KEM-768 becomes 768.
                           return n.substr(n.rfind('-') + 1);
                         });

}  // namespace
