// The end of the signing loop: a parameter set identical to ML-DSA-44 but with an attempt limit
// of one shows what a signer that runs out of attempts leaves behind (-1, siglen 0, the whole
// signature zeroed), while the real limit signs the same input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/sign.h"
#include "mldsa/engine/verify.h"

namespace vesk::mldsa {
namespace {

struct OneAttempt44 : MlDsa44 {
  static constexpr int kAttemptLimit = 1;
};

TEST(MlDsaAttemptLimit, GivingUpZeroesTheSignature) {
  std::vector<std::uint8_t> pk(MlDsa44::kPublicKeyBytes), sk(MlDsa44::kSecretKeyBytes);
  const std::uint8_t seed[32] = {1, 2, 3};
  const std::uint8_t rnd[32] = {};
  ASSERT_EQ((keypair_internal<MlDsa44, Portable>(pk.data(), sk.data(), seed)), 0);
  int rejected_first_attempt = 0;
  for (std::uint8_t m = 0; m < 32 && rejected_first_attempt < 3; ++m) {
    std::vector<std::uint8_t> sig(MlDsa44::kSigBytes, 0xEE);
    std::uint64_t siglen = 123;
    const int rc =
        signature_internal<OneAttempt44, Portable>(sig.data(), &siglen, &m, 1, nullptr, 0, rnd, sk.data(), 0);
    std::vector<std::uint8_t> full(MlDsa44::kSigBytes);
    std::uint64_t full_len = 0;
    ASSERT_EQ(
        (signature_internal<MlDsa44, Portable>(full.data(), &full_len, &m, 1, nullptr, 0, rnd, sk.data(), 0)),
        0);
    if (rc == 0) {
      // Accepted at the first attempt: the same signature as without the limit.
      EXPECT_EQ(sig, full);
      continue;
    }
    ++rejected_first_attempt;
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(siglen, 0u);
    EXPECT_EQ(sig, std::vector<std::uint8_t>(MlDsa44::kSigBytes, 0));
    EXPECT_EQ((verify_internal<MlDsa44, Portable>(full.data(), full_len, &m, 1, nullptr, 0, pk.data(), 0)),
              0);
  }
  EXPECT_EQ(rejected_first_attempt, 3) << "some messages need more than one attempt";
}

}  // namespace
}  // namespace vesk::mldsa
