// Which build the ML-DSA front door runs: the portable one in the default build; with
// VESK_MLDSA_RUNTIME_DISPATCH, the AVX2 one where the processor has AVX2.
#include "mldsa/src/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/cpu.h"
#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"
#include "vesk/mldsa.h"

namespace {

using namespace vesk::mldsa_front;

// Works out the expected build from the compile-time switch and the processor alone, without
// asking the dispatcher. Without the switch the answer is false even on a processor with AVX2.
bool expect_avx2_build() {
#if defined(VESK_MLDSA_RUNTIME_DISPATCH)
  return vesk::cpu::avx2_usable();
#else
  return false;
#endif
}

// Compares function addresses rather than results, since both builds give the same bytes and a
// wrong selection would not show in the output.
TEST(MlDsaDispatch, SlotsHoldTheSelectedBuild) {
  // Comes first because the slots are read directly below, not through the public functions.
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  const bool avx2 = expect_avx2_build();
  // Follows the selected build, not the bare processor: in the default build 0 is expected even
  // where AVX2 exists.
  EXPECT_EQ(mld_cpu_has_extension(1), avx2 ? 1 : 0);
// Uses the local variable avx2 of the enclosing test. The casts to void* let slots of different
// function types share one comparison, and the conditional compiles only if both builds' functions
// have compatible types. The failure message names the slot.
#define VESK_EXPECT_SLOT(slot, ref_fn, avx2_fn) \
  EXPECT_EQ(reinterpret_cast<void *>(slot), reinterpret_cast<void *>(avx2 ? avx2_fn : ref_fn)) << #slot
// Pastes the set number into each name, so 44 gives mldsa44_keypair_impl, mldsa_ref44_keypair and
// mldsa_avx244_keypair, the last being "avx2" followed by 44. A slot added to the dispatcher is
// checked only once it has a line here.
#define VESK_EXPECT_SET(n)                                                                                   \
  VESK_EXPECT_SLOT(mldsa##n##_keypair_impl, mldsa_ref##n##_keypair, mldsa_avx2##n##_keypair);                \
  VESK_EXPECT_SLOT(mldsa##n##_sign_impl, mldsa_ref##n##_signature, mldsa_avx2##n##_signature);               \
  VESK_EXPECT_SLOT(mldsa##n##_verify_impl, mldsa_ref##n##_verify, mldsa_avx2##n##_verify);                   \
  VESK_EXPECT_SLOT(mldsa##n##_sign_pre_hash_impl, mldsa_ref##n##_signature_pre_hash_internal,                \
                   mldsa_avx2##n##_signature_pre_hash_internal);                                             \
  VESK_EXPECT_SLOT(mldsa##n##_verify_pre_hash_impl, mldsa_ref##n##_verify_pre_hash_internal,                 \
                   mldsa_avx2##n##_verify_pre_hash_internal);                                                \
  VESK_EXPECT_SLOT(mldsa##n##_keypair_internal_impl, mldsa_ref##n##_keypair_internal,                        \
                   mldsa_avx2##n##_keypair_internal);                                                        \
  VESK_EXPECT_SLOT(mldsa##n##_sign_internal_impl, mldsa_ref##n##_signature_internal,                         \
                   mldsa_avx2##n##_signature_internal);                                                      \
  VESK_EXPECT_SLOT(mldsa##n##_sign_extmu_impl, mldsa_ref##n##_signature_extmu,                               \
                   mldsa_avx2##n##_signature_extmu);                                                         \
  VESK_EXPECT_SLOT(mldsa##n##_sign_concat_impl, mldsa_ref##n##_sign, mldsa_avx2##n##_sign);                  \
  VESK_EXPECT_SLOT(mldsa##n##_verify_internal_impl, mldsa_ref##n##_verify_internal,                          \
                   mldsa_avx2##n##_verify_internal);                                                         \
  VESK_EXPECT_SLOT(mldsa##n##_verify_extmu_impl, mldsa_ref##n##_verify_extmu, mldsa_avx2##n##_verify_extmu); \
  VESK_EXPECT_SLOT(mldsa##n##_open_impl, mldsa_ref##n##_open, mldsa_avx2##n##_open)
  VESK_EXPECT_SET(44);
  VESK_EXPECT_SET(65);
  VESK_EXPECT_SET(87);
#undef VESK_EXPECT_SET
#undef VESK_EXPECT_SLOT
  // The per-call choice of the per-set keypair, sign and verify.
  EXPECT_EQ(reinterpret_cast<void *>(current_build_ops(kSet65).sign),
            reinterpret_cast<void *>(avx2 ? mldsa_avx265_signature : mldsa_ref65_signature));
  EXPECT_EQ(reinterpret_cast<void *>(current_build_ops(kSet87).keypair),
            reinterpret_cast<void *>(avx2 ? mldsa_avx287_keypair : mldsa_ref87_keypair));
}

// Whichever build serves them, the public functions sign and verify, and the other build
// accepts what they produce.
TEST(MlDsaDispatch, PublicFunctionsInteroperateWithBothBuilds) {
  // Needed whichever build is selected, because the test calls the AVX2 functions directly.
  if (!vesk::cpu::avx2_usable()) {
    GTEST_SKIP() << "processor without AVX2";
  }
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  // The public key, secret key and signature sizes of ML-DSA-65; another set would need other
  // numbers.
  static std::uint8_t pk[1952], sk[4032], sig[3309];
  // sizeof counts the terminating zero, so the message is 9 bytes long in every call.
  const std::uint8_t msg[] = "dispatch";
  std::uint64_t siglen = 0;
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair(pk, sk), 0);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_sign(sig, &siglen, msg, sizeof msg, sk), 0);
  // The public sign call takes no context, and its signature must verify under an empty one in
  // both builds.
  EXPECT_EQ(mldsa_ref65_verify(sig, siglen, msg, sizeof msg, nullptr, 0, pk), 0);
  EXPECT_EQ(mldsa_avx265_verify(sig, siglen, msg, sizeof msg, nullptr, 0, pk), 0);
  // The opposite direction: the AVX2 build overwrites sig and siglen, and the public verify must
  // accept the result.
  ASSERT_EQ(mldsa_avx265_signature(sig, &siglen, msg, sizeof msg, nullptr, 0, sk), 0);
  EXPECT_EQ(VESK_MLDSA_ML_DSA_65_verify(sig, siglen, msg, sizeof msg, pk), 0);
}

}  // namespace
