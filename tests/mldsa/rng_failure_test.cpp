// A failing random source: the engine's results and outputs on each randomised path, and the
// front door's status -5. The failure is provoked by a RAND_METHOD whose generator always fails.
#define OPENSSL_API_COMPAT 0x10100000L
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

#include "vesk/engine/mldsa.h"
#include "vesk/mldsa.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

int failing_bytes(unsigned char *, int) {
  ERR_raise(ERR_LIB_RAND, ERR_R_INTERNAL_ERROR);
  return 0;
}
int ready() { return 1; }
RAND_METHOD g_failing = {nullptr, failing_bytes, nullptr, nullptr, failing_bytes, ready};

class FailingGenerator {
 public:
  FailingGenerator() : saved_(RAND_get_rand_method()) { RAND_set_rand_method(&g_failing); }
  ~FailingGenerator() {
    RAND_set_rand_method(saved_);
    ERR_clear_error();
  }

 private:
  const RAND_METHOD *saved_;
};

bool all_equal(const Bytes &b, std::uint8_t v) {
  for (auto x : b) {
    if (x != v) {
      return false;
    }
  }
  return true;
}

TEST(MlDsaRandomSource, EngineOutputsOnFailure) {
  Bytes pk(1952), sk(4032);
  const Bytes seed(32, 4), msg(20, 1);
  ASSERT_EQ(mldsa_ref65_keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  FailingGenerator failing;
  // Key generation writes nothing.
  Bytes pk2(1952, 0xEE), sk2(4032, 0xEE);
  EXPECT_EQ(mldsa_ref65_keypair(pk2.data(), sk2.data()), -3);
  EXPECT_TRUE(all_equal(pk2, 0xEE) && all_equal(sk2, 0xEE));
  // Hedged signing: siglen 0, the signature zeroed.
  Bytes sig(3309, 0xEE);
  uint64_t siglen = 9;
  EXPECT_EQ(mldsa_ref65_signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, sk.data()), -3);
  EXPECT_EQ(siglen, 0u);
  EXPECT_TRUE(all_equal(sig, 0));
  // The signed-message form: smlen holds mlen, the signature part is zeroed, m is in place.
  Bytes sm(3309 + msg.size(), 0xEE);
  uint64_t smlen = 0;
  EXPECT_EQ(mldsa_ref65_sign(sm.data(), &smlen, msg.data(), msg.size(), nullptr, 0, sk.data()), -3);
  EXPECT_EQ(smlen, msg.size());
  EXPECT_TRUE(all_equal(Bytes(sm.begin(), sm.begin() + 3309), 0));
  EXPECT_EQ(Bytes(sm.begin() + 3309, sm.end()), msg);
  // External mu: siglen 0, the signature buffer left as it was.
  const Bytes mu(64, 2);
  std::fill(sig.begin(), sig.end(), 0xEE);
  siglen = 9;
  EXPECT_EQ(mldsa_ref65_signature_extmu(sig.data(), &siglen, mu.data(), sk.data()), -3);
  EXPECT_EQ(siglen, 0u);
  EXPECT_TRUE(all_equal(sig, 0xEE));
  // The deterministic paths need no randomness.
  const Bytes rnd(32, 0);
  EXPECT_EQ(mldsa_ref65_signature_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0,
                                           rnd.data(), sk.data(), 0),
            0);
}

TEST(MlDsaRandomSource, FrontDoorReportsRngFailure) {
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  Bytes pk(2592), sk(4896), sig(4627);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_87_keypair(pk.data(), sk.data()), 0);
  const Bytes msg(5, 5), mu(64, 6);
  uint64_t siglen = 0;
  {
    FailingGenerator failing;
    EXPECT_EQ(VESK_MLDSA_ML_DSA_87_keypair(pk.data(), sk.data()), -5);
    EXPECT_EQ(VESK_MLDSA_ML_DSA_87_sign(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), -5);
    EXPECT_EQ(VESK_MLDSA_ML_DSA_87_sign_extmu(sig.data(), &siglen, mu.data(), sk.data()), -5);
    VESK_MLDSA *h = VESK_MLDSA_new("ML-DSA-87");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(VESK_MLDSA_sign(h, sig.data(), &siglen, msg.data(), msg.size(), sk.data()), -5);
    EXPECT_EQ(VESK_MLDSA_keypair(h, pk.data(), sk.data()), -5);
    VESK_MLDSA_free(h);
    // Initialisation's self-test fails: -5, and the family stays uninitialised.
    VESK_MLDSA_cleanup();
    EXPECT_EQ(VESK_MLDSA_init(), -5);
    EXPECT_EQ(VESK_MLDSA_is_initialized(), 0);
  }
  EXPECT_EQ(VESK_MLDSA_init(), 0);
  EXPECT_EQ(VESK_MLDSA_is_initialized(), 1);
}

}  // namespace
