// ML-KEM prepared keys against the byte-oriented functions on random keys, the statuses of
// refused inputs, and the build a key records. (The known-answer files run through prepared
// keys in kat_test.cpp.)
#include "mlkem/src/prepared.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "tests/mlkem/failing_rng.h"
#include "vesk/kem.h"
#include "vesk/prepared.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(std::size_t n) {
  Bytes b(n);
  EXPECT_EQ(RAND_bytes(b.data(), static_cast<int>(n)), 1);
  return b;
}

struct KeyDeleter {
  void operator()(VESK_KEM_PREPARED *key) const { VESK_KEM_prepared_free(key); }
};
using Key = std::unique_ptr<VESK_KEM_PREPARED, KeyDeleter>;

struct Sizes {
  int32_t level;
  std::size_t pk, sk, ct;
};
constexpr Sizes kSets[] = {{1, 800, 1632, 768}, {3, 1184, 2400, 1088}, {5, 1568, 3168, 1568}};

// Prepares in the portable build (build 0) or the fastest one (build 1).
Key prepare(int build, int32_t level, bool decaps, const Bytes &key, int32_t *status) {
  impl::ScopedSelection selection;
  if (build == 0) {
    (void)impl::select(impl::Family::kPrepared, impl::Variant::kPortable);
  }
  return Key(decaps ? VESK_KEM_prepare_decapsulation_key(level, key.data(), key.size(), status)
                    : VESK_KEM_prepare_encapsulation_key(level, key.data(), key.size(), status));
}

class MlKemPrepared : public ::testing::TestWithParam<int> {
 protected:
  int build() const { return GetParam(); }
  void SetUp() override {
    if (build() == 1 && mlk_cpu_has_extension(1) == 0) {
      GTEST_SKIP() << "no AVX2";
    }
  }
};

// Random keys, coins and ciphertexts: every prepared operation gives the bytes of the
// byte-oriented one, from either form of the decapsulation key and through its public half.
TEST_P(MlKemPrepared, MatchesTheByteOrientedFunctions) {
  for (const Sizes &s : kSets) {
    SCOPED_TRACE(s.level);
    const VESK_KEM *record = nullptr;
    ASSERT_EQ(VESK_KEM_get_algorithm_info(VESK_KEM_get_algorithm_name(s.level), &record), 0);
    for (int round = 0; round < 4; ++round) {
      const Bytes seed = random_bytes(64), coins = random_bytes(32);
      Bytes pk(s.pk), sk(s.sk);
      ASSERT_EQ(VESK_KEM_keypair_from_seed(s.level, pk.data(), sk.data(), seed.data()), 0);
      int32_t status = 1;
      const Key ek = prepare(build(), s.level, false, pk, &status);
      ASSERT_NE(ek, nullptr);
      EXPECT_EQ(status, 0);
      const Key dk = prepare(build(), s.level, true, sk, &status);
      const Key dk_seed = prepare(build(), s.level, true, seed, &status);
      ASSERT_NE(dk, nullptr);
      ASSERT_NE(dk_seed, nullptr);
      EXPECT_EQ(mlkem_prepared::build_of(ek.get()), build());

      Bytes ct(s.ct), ss(32), ct_p(s.ct), ss_p(32);
      ASSERT_EQ(VESK_KEM_encaps_derand(record, ct.data(), ss.data(), pk.data(), coins.data()), 0);
      for (const VESK_KEM_PREPARED *key : {ek.get(), dk.get(), dk_seed.get()}) {
        ASSERT_EQ(VESK_KEM_prepared_encapsulate_derand(key, ct_p.data(), ss_p.data(), coins.data()), 0);
        EXPECT_EQ(ct_p, ct);
        EXPECT_EQ(ss_p, ss);
      }
      // A valid ciphertext, a corrupted one (implicit rejection) and random bytes.
      Bytes corrupted = ct;
      corrupted[static_cast<std::size_t>(round) * 7 % s.ct] ^= 0x10;
      for (const Bytes &c : {ct, corrupted, random_bytes(s.ct)}) {
        Bytes want(32), got(32);
        ASSERT_EQ(VESK_KEM_decapsulate(s.level, want.data(), c.data(), sk.data()), 0);
        for (const VESK_KEM_PREPARED *key : {dk.get(), dk_seed.get()}) {
          ASSERT_EQ(VESK_KEM_prepared_decapsulate(key, got.data(), c.data()), 0);
          EXPECT_EQ(got, want);
        }
      }
      // The random form: decapsulation recovers what it encapsulated.
      ASSERT_EQ(VESK_KEM_prepared_encapsulate(ek.get(), ct_p.data(), ss_p.data()), 0);
      Bytes back(32);
      ASSERT_EQ(VESK_KEM_prepared_decapsulate(dk.get(), back.data(), ct_p.data()), 0);
      EXPECT_EQ(back, ss_p);
    }
  }
}

// Every refusal and its status; a refused preparation returns NULL, accepts a NULL status, and an
// operation refused writes nothing.
TEST_P(MlKemPrepared, RefusedInputsAndStatuses) {
  for (const Sizes &s : kSets) {
    SCOPED_TRACE(s.level);
    Bytes pk(s.pk), sk(s.sk);
    ASSERT_EQ(VESK_KEM_keypair_generate(s.level, pk.data(), sk.data()), 0);
    Bytes bad_hash = sk;
    bad_hash[s.sk - 33] ^= 1;  // H(ek) inside dk
    Bytes bad_modulus = pk;
    bad_modulus[0] = 0xFF;   // t-hat's first coefficient 0x?FF, and the second's low nibble:
    bad_modulus[1] |= 0x0F;  // 0xFFF >= q
    Bytes bad_modulus_dk = sk;
    std::copy(bad_modulus.begin(), bad_modulus.end(), bad_modulus_dk.begin() + (s.sk - s.pk - 64));
    const struct {
      const char *what;
      int32_t level;
      bool decaps;
      const Bytes *key;
      std::size_t len;
      int32_t status;
    } cases[] = {
        {"null encapsulation key", s.level, false, nullptr, s.pk, -2},
        {"null decapsulation key", s.level, true, nullptr, s.sk, -2},
        {"level 2", 2, false, &pk, s.pk, -2},
        {"level 0", 0, true, &sk, s.sk, -2},
        {"short encapsulation key", s.level, false, &pk, s.pk - 1, -2},
        {"decapsulation key length", s.level, true, &sk, s.sk + 1, -2},
        {"seed length", s.level, true, &sk, 63, -2},
        {"modulus check", s.level, false, &bad_modulus, s.pk, -7},
        {"hash check", s.level, true, &bad_hash, s.sk, -7},
        {"modulus check of the key inside dk", s.level, true, &bad_modulus_dk, s.sk, -7},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      int32_t status = 0;
      const uint8_t *bytes = c.key != nullptr ? c.key->data() : nullptr;
      VESK_KEM_PREPARED *key = c.decaps ? VESK_KEM_prepare_decapsulation_key(c.level, bytes, c.len, &status)
                                        : VESK_KEM_prepare_encapsulation_key(c.level, bytes, c.len, &status);
      EXPECT_EQ(key, nullptr);
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(c.decaps ? VESK_KEM_prepare_decapsulation_key(c.level, bytes, c.len, nullptr)
                         : VESK_KEM_prepare_encapsulation_key(c.level, bytes, c.len, nullptr),
                nullptr);
    }

    const Key ek = prepare(build(), s.level, false, pk, nullptr);
    const Key dk = prepare(build(), s.level, true, sk, nullptr);
    ASSERT_NE(ek, nullptr);
    ASSERT_NE(dk, nullptr);
    Bytes ct(s.ct, 0xA5), ss(32, 0x5A);
    const uint8_t coins[32] = {0};
    EXPECT_EQ(VESK_KEM_prepared_encapsulate(nullptr, ct.data(), ss.data()), -2);
    EXPECT_EQ(VESK_KEM_prepared_encapsulate(ek.get(), nullptr, ss.data()), -2);
    EXPECT_EQ(VESK_KEM_prepared_encapsulate_derand(ek.get(), ct.data(), nullptr, coins), -2);
    EXPECT_EQ(VESK_KEM_prepared_encapsulate_derand(ek.get(), ct.data(), ss.data(), nullptr), -2);
    EXPECT_EQ(VESK_KEM_prepared_decapsulate(ek.get(), ss.data(), ct.data()), -2) << "an encapsulation key";
    EXPECT_EQ(VESK_KEM_prepared_decapsulate(nullptr, ss.data(), ct.data()), -2);
    EXPECT_EQ(VESK_KEM_prepared_decapsulate(dk.get(), nullptr, ct.data()), -2);
    EXPECT_EQ(VESK_KEM_prepared_decapsulate(dk.get(), ss.data(), nullptr), -2);
    EXPECT_EQ(ss, Bytes(32, 0x5A));
    {
      FailingRandom failing;
      ASSERT_TRUE(failing.active());
      EXPECT_EQ(VESK_KEM_prepared_encapsulate(ek.get(), ct.data(), ss.data()), -9);
    }
    EXPECT_EQ(ct, Bytes(s.ct, 0xA5));
    EXPECT_EQ(ss, Bytes(32, 0x5A));
  }
  VESK_KEM_prepared_free(nullptr);
}

// A key records the build that prepared it: the fastest the processor has (AVX2 wherever it is
// usable, even while the byte-oriented functions run the portable build), or the portable one
// once a test selects it for prepared keys; its block is 32-byte aligned.
TEST(MlKemPreparedBuild, KeysRecordTheBuildThatPreparedThem) {
  Bytes pk(1184), sk(2400);
  ASSERT_EQ(VESK_KEM_keypair_generate(3, pk.data(), sk.data()), 0);
  const int avx2 = cpu::avx2_usable() ? 1 : 0;
  Key fastest;
  {
    impl::ScopedSelection selection;
    ASSERT_TRUE(impl::select(impl::Family::kMlKem, impl::Variant::kPortable));
    fastest.reset(VESK_KEM_prepare_decapsulation_key(3, sk.data(), sk.size(), nullptr));
    EXPECT_EQ(mlkem_prepared::preparing_build(), avx2);
  }
  ASSERT_NE(fastest, nullptr);
  EXPECT_EQ(mlkem_prepared::build_of(fastest.get()), avx2);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fastest.get()) % 32, 0u);
  const Key portable = prepare(0, 3, false, pk, nullptr);
  ASSERT_NE(portable, nullptr);
  EXPECT_EQ(mlkem_prepared::build_of(portable.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, MlKemPrepared, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "portable" : "fastest"; });

}  // namespace
}  // namespace vesk::test
