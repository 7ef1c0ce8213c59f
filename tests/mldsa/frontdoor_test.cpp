// The ML-DSA front door: life cycle, handles and their adapters, the name-based and per-set
// functions, queries, the mapping of engine results to statuses, and the status of every
// refused argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mldsa/src/dispatch.h"
#include "vesk/mldsa.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exercises the public ML-DSA interface from outside, from creating a handle to the status of
// refused calls. Handle owns a VESK_MLDSA record and frees it at the end of its scope, so a test
// that leaves early through an ASSERT does not leak it. Operations are reached by up to three
// routes: functions that take the handle, the pointers stored in its record, and per-set functions
// that need no handle. The initialised flag belongs to the whole process, so the life-cycle test
// first sets the state it needs.
struct HandleDeleter {
  void operator()(VESK_MLDSA *h) const { VESK_MLDSA_free(h); }
};
using Handle = std::unique_ptr<VESK_MLDSA, HandleDeleter>;

// A refused name gives an empty Handle, for which unique_ptr never runs the deleter. Test the
// result before using it through ->.
Handle make(const char *name) { return Handle(VESK_MLDSA_new(name)); }

// The steps depend on their order, since each one checks the state that the one before it left.
// The flag goes from 1 to 0 at clean-up and is 1 again at the end.
TEST(MlDsaFrontDoor, LifeCycle) {
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  EXPECT_EQ(VESK_MLDSA_is_initialized(), 1);
  // A repeated init is a success, not an error.
  EXPECT_EQ(VESK_MLDSA_init(), 0);
  VESK_MLDSA_cleanup();
  EXPECT_EQ(VESK_MLDSA_is_initialized(), 0);
  // Slots keep their values after clean-up; handles and slot functions still work.
  Bytes pk(1312), sk(2560);
  const Bytes seed(32, 1);
  EXPECT_EQ(VESK_MLDSA_ML_DSA_44_keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  // Creating a handle initialises the family again.
  Handle h = make("ML-DSA-44");
  ASSERT_TRUE(h);
  EXPECT_EQ(VESK_MLDSA_is_initialized(), 1);
}

TEST(MlDsaFrontDoor, HandlesByNameAndAlias) {
  struct Case {
    const char *name, *canonical;
    int level, bits;
    uint64_t pk, sk, sig;
  };
  const Case cases[] = {{"ML-DSA-44", "ML-DSA-44", 2, 128, 1312, 2560, 2420},
                        {"MLDSA44", "ML-DSA-44", 2, 128, 1312, 2560, 2420},
                        {"ML-DSA-65", "ML-DSA-65", 3, 192, 1952, 4032, 3309},
                        {"MLDSA65", "ML-DSA-65", 3, 192, 1952, 4032, 3309},
                        {"ML-DSA-87", "ML-DSA-87", 5, 256, 2592, 4896, 4627},
                        {"MLDSA87", "ML-DSA-87", 5, 256, 2592, 4896, 4627}};
  for (const auto &c : cases) {
    Handle h = make(c.name);
    ASSERT_TRUE(h) << c.name;
    EXPECT_STREQ(h->name, c.canonical);
    EXPECT_STREQ(h->standard, "FIPS 204");
    EXPECT_EQ(h->security_level, c.level);
    EXPECT_EQ(h->security_bits, c.bits);
    EXPECT_EQ(h->flags[0] + h->flags[1] + h->flags[2], 3);
    EXPECT_EQ(h->public_key_bytes, c.pk);
    EXPECT_EQ(h->secret_key_bytes, c.sk);
    EXPECT_EQ(h->signature_bytes, c.sig);
    EXPECT_TRUE(h->keypair && h->sign && h->sign_with_ctx && h->verify && h->verify_with_ctx);
    EXPECT_EQ(h->reserved[0], nullptr);
    EXPECT_EQ(h->reserved[1], nullptr);
    EXPECT_STREQ(VESK_MLDSA_get_algorithm_name(h.get()), c.canonical);
    EXPECT_EQ(VESK_MLDSA_get_public_key_bytes(h.get()), c.pk);
    EXPECT_EQ(VESK_MLDSA_get_secret_key_bytes(h.get()), c.sk);
    EXPECT_EQ(VESK_MLDSA_get_signature_bytes(h.get()), c.sig);
    EXPECT_EQ(VESK_MLDSA_get_security_level(h.get()), c.level);
  }
  for (const char *bad : {"ml-dsa-44", "ML-DSA-44 ", "ML-DSA-128", ""}) {
    EXPECT_EQ(VESK_MLDSA_new(bad), nullptr) << bad;
  }
  EXPECT_EQ(VESK_MLDSA_new(nullptr), nullptr);
  VESK_MLDSA_free(nullptr);
  EXPECT_EQ(VESK_MLDSA_get_algorithm_name(nullptr), nullptr);
  EXPECT_EQ(VESK_MLDSA_get_public_key_bytes(nullptr), 0u);
  EXPECT_EQ(VESK_MLDSA_get_secret_key_bytes(nullptr), 0u);
  EXPECT_EQ(VESK_MLDSA_get_signature_bytes(nullptr), 0u);
  EXPECT_EQ(VESK_MLDSA_get_security_level(nullptr), 0);
}

TEST(MlDsaFrontDoor, Queries) {
  EXPECT_EQ(VESK_MLDSA_alg_count(), 3u);
  EXPECT_STREQ(VESK_MLDSA_alg_identifier(0), "ML-DSA-44");
  EXPECT_STREQ(VESK_MLDSA_alg_identifier(1), "ML-DSA-65");
  EXPECT_STREQ(VESK_MLDSA_alg_identifier(2), "ML-DSA-87");
  // Index 3 equals the count, so it is the first one out of range.
  EXPECT_EQ(VESK_MLDSA_alg_identifier(3), nullptr);
  // The largest index catches a bound check that wraps: index + 1 would become 0 and look valid.
  EXPECT_EQ(VESK_MLDSA_alg_identifier(UINT64_MAX), nullptr);
  for (const char *name : {"ML-DSA-44", "ML-DSA-65", "ML-DSA-87"}) {
    EXPECT_EQ(VESK_MLDSA_alg_is_enabled(name), 1);
    EXPECT_EQ(VESK_MLDSA_supports_ctx_str(name), 1);
  }
  // Only canonical names count here, so "MLDSA44" gives 0 although VESK_MLDSA_new accepts it. The
  // cast gives the null entry the type const char *, without which the list would have no single
  // element type.
  for (const char *name : {"MLDSA44", "ml-dsa-65", "", static_cast<const char *>(nullptr)}) {
    EXPECT_EQ(VESK_MLDSA_alg_is_enabled(name), 0);
    EXPECT_EQ(VESK_MLDSA_supports_ctx_str(name), 0);
  }
  // The known statuses run from 0 down to -14; 1 and -15 lie just outside either end and get the
  // fallback text.
  EXPECT_STREQ(VESK_MLDSA_get_error_string(0), "Success");
  EXPECT_STREQ(VESK_MLDSA_get_error_string(-6), "Verification failed");
  EXPECT_STREQ(VESK_MLDSA_get_error_string(-14), "Invalid signature");
  EXPECT_STREQ(VESK_MLDSA_get_error_string(1), "Unknown error");
  EXPECT_STREQ(VESK_MLDSA_get_error_string(-15), "Unknown error");
  EXPECT_STREQ(mldsa_get_version(), "1.0.0");
  struct Level {
    int level;
    const char *name;
    uint64_t pk, sk, sig;
  };
  // These functions take the security level, not the set number. Level 4 lies between two valid
  // levels, so a plain range check would wrongly accept it. Unlike the handle accessor, which
  // returns null, an unknown level yields the text "Unknown".
  const Level levels[] = {{2, "ML-DSA-44", 1312, 2560, 2420},
                          {3, "ML-DSA-65", 1952, 4032, 3309},
                          {5, "ML-DSA-87", 2592, 4896, 4627},
                          {4, "Unknown", 0, 0, 0},
                          {0, "Unknown", 0, 0, 0},
                          {-1, "Unknown", 0, 0, 0}};
  for (const auto &l : levels) {
    EXPECT_STREQ(mldsa_get_algorithm_name(l.level), l.name);
    EXPECT_EQ(mldsa_get_public_key_bytes(l.level), l.pk);
    EXPECT_EQ(mldsa_get_secret_key_bytes(l.level), l.sk);
    EXPECT_EQ(mldsa_get_signature_bytes(l.level), l.sig);
  }
}

TEST(MlDsaFrontDoor, EngineResultMapping) {
  using vesk::mldsa_front::map_sign_result;
  using vesk::mldsa_front::map_verify_result;
  // Among the codes tried, -2 and -3 have statuses of their own, -4 and -5; the other nonzero
  // ones, including the positive 1, become -1. A positive engine result must not pass for success.
  EXPECT_EQ(map_sign_result(0), 0);
  EXPECT_EQ(map_sign_result(-1), -1);
  EXPECT_EQ(map_sign_result(-2), -4);
  EXPECT_EQ(map_sign_result(-3), -5);
  EXPECT_EQ(map_sign_result(-4), -1);
  EXPECT_EQ(map_sign_result(1), -1);
  EXPECT_EQ(map_verify_result(0), 0);
  // Verification does not tell its failures apart: either nonzero result becomes -6.
  EXPECT_EQ(map_verify_result(-1), -6);
  EXPECT_EQ(map_verify_result(1), -6);
}

class MlDsaHandleOps : public ::testing::TestWithParam<const char *> {};

// Runs one set through each kind of operation in sequence. sig, siglen and the key pair are
// reused, so a verification always concerns the latest signing, and a step moved elsewhere may
// meet a signature of another kind.
TEST_P(MlDsaHandleOps, SignAndVerifyThroughTheHandle) {
  Handle h = make(GetParam());
  ASSERT_TRUE(h);
  Bytes pk(h->public_key_bytes), sk(h->secret_key_bytes), sig(h->signature_bytes);
  uint64_t siglen = 0;
  // 255 bytes is the longest context the standard allows, because its length is encoded in one
  // byte; 256 is the first length refused.
  const Bytes msg = {'m', 's', 'g'}, ctx255(255, 3), ctx256(256, 3);
  ASSERT_EQ(VESK_MLDSA_keypair(h.get(), pk.data(), sk.data()), 0);
  ASSERT_EQ(VESK_MLDSA_sign(h.get(), sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
  EXPECT_EQ(siglen, h->signature_bytes);
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
  // A signature one byte short is a failed verification, -6, not an argument error.
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen - 1, msg.data(), msg.size(), pk.data()), -6);
  // One flipped bit must be enough to fail. The damage does not last, since the next signing
  // overwrites sig.
  sig[5] ^= 0x10;
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), -6);

  ASSERT_EQ(VESK_MLDSA_sign_with_context(h.get(), sig.data(), &siglen, msg.data(), msg.size(), ctx255.data(),
                                         255, sk.data()),
            0);
  EXPECT_EQ(VESK_MLDSA_verify_with_context(h.get(), sig.data(), siglen, msg.data(), msg.size(), ctx255.data(),
                                           255, pk.data()),
            0);
  // The context is part of what was signed, so the plain form, which uses an empty context, must
  // refuse this signature.
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), -6);
  // The handle function checks the context length itself and answers -2. The record's adapter,
  // called below with the same 256 bytes, answers -1.
  EXPECT_EQ(VESK_MLDSA_sign_with_context(h.get(), sig.data(), &siglen, msg.data(), msg.size(), ctx256.data(),
                                         256, sk.data()),
            -2);
  EXPECT_EQ(VESK_MLDSA_verify_with_context(h.get(), sig.data(), siglen, msg.data(), msg.size(), ctx256.data(),
                                           256, pk.data()),
            -2);
  // The record's own adapters, including the plain forms.
  ASSERT_EQ(h->keypair(pk.data(), sk.data()), 0);
  // The key pair was just replaced through the adapter, so what was signed before no longer
  // matches pk.
  ASSERT_EQ(h->sign(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
  // The verify adapters take the message first and the signature second, the reverse of
  // VESK_MLDSA_verify. The types are the same, so the compiler would not notice a mix-up.
  EXPECT_EQ(h->verify(msg.data(), msg.size(), sig.data(), siglen, pk.data()), 0);
  // The signature was made without a context, so even a one-byte context must fail it.
  EXPECT_EQ(h->verify_with_ctx(msg.data(), msg.size(), sig.data(), siglen, ctx255.data(), 1, pk.data()), -6);
  EXPECT_EQ(h->sign_with_ctx(sig.data(), &siglen, msg.data(), msg.size(), ctx256.data(), 256, sk.data()), -1);

  // Signed messages: a 256-byte context is the engine's refusal, -1; opening a corrupted one -6.
  Bytes sm(h->signature_bytes + msg.size()), opened(sm.size());
  uint64_t smlen = 0, mlen = 0;
  ASSERT_EQ(VESK_MLDSA_sign_concat(h.get(), sm.data(), &smlen, msg.data(), msg.size(), nullptr, 0, sk.data()),
            0);
  // mlen must come back as the length of the message alone, without the signature.
  ASSERT_EQ(VESK_MLDSA_open(h.get(), opened.data(), &mlen, sm.data(), smlen, nullptr, 0, pk.data()), 0);
  EXPECT_EQ(mlen, msg.size());
  EXPECT_EQ(VESK_MLDSA_sign_concat(h.get(), sm.data(), &smlen, msg.data(), msg.size(), ctx256.data(), 256,
                                   sk.data()),
            -1);
  // The buffer that opened correctly above no longer does after the refused signing, so a failed
  // call does not leave the earlier signed message usable. The length is spelled out because the
  // refused call was also given smlen to write.
  EXPECT_EQ(VESK_MLDSA_open(h.get(), opened.data(), &mlen, sm.data(), h->signature_bytes + msg.size(),
                            nullptr, 0, pk.data()),
            -6);

  // External mu and pre-hash through the name; a bad hash identifier is -1 and -6.
  const Bytes mu(64, 0x33), rnd(32, 0), digest(32, 0x44);
  // mu takes the place of the message and has a fixed size of 64 bytes, so no message length is
  // passed.
  ASSERT_EQ(VESK_MLDSA_sign_extmu(h.get(), sig.data(), &siglen, mu.data(), sk.data()), 0);
  EXPECT_EQ(VESK_MLDSA_verify_extmu(h.get(), sig.data(), siglen, mu.data(), pk.data()), 0);
  ASSERT_EQ(VESK_MLDSA_sign_pre_hash_internal(h.get(), sig.data(), &siglen, digest.data(), 32, nullptr, 0,
                                              rnd.data(), sk.data(), 2),
            0);
  EXPECT_EQ(VESK_MLDSA_verify_pre_hash_internal(h.get(), sig.data(), siglen, digest.data(), 32, nullptr, 0,
                                                pk.data(), 2),
            0);
  // 13 is the first identifier above the accepted range 1 ... 12, and the 0 used for verifying
  // below is the first under it.
  EXPECT_EQ(VESK_MLDSA_sign_pre_hash_internal(h.get(), sig.data(), &siglen, digest.data(), 32, nullptr, 0,
                                              rnd.data(), sk.data(), 13),
            -1);
  EXPECT_EQ(VESK_MLDSA_verify_pre_hash_internal(h.get(), sig.data(), siglen, digest.data(), 32, nullptr, 0,
                                                pk.data(), 0),
            -6);
  // In the standard's encoding the first byte marks pure signing and the second is the context
  // length. With {0, 0} the internal function therefore signs what the plain one does with an
  // empty context, and VESK_MLDSA_verify accepts the result.
  const Bytes pre = {0, 0};
  ASSERT_EQ(VESK_MLDSA_sign_internal(h.get(), sig.data(), &siglen, msg.data(), msg.size(), pre.data(),
                                     pre.size(), rnd.data(), sk.data(), 0),
            0);
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
  EXPECT_EQ(VESK_MLDSA_verify_internal(h.get(), sig.data(), siglen, msg.data(), msg.size(), pre.data(),
                                       pre.size(), pk.data(), 0),
            0);
}

// Test names may hold only letters, digits and underscores, so the seven characters "ML-DSA-" are
// dropped: "ML-DSA-65" becomes "65".
INSTANTIATE_TEST_SUITE_P(Sets, MlDsaHandleOps, ::testing::Values("ML-DSA-44", "ML-DSA-65", "ML-DSA-87"),
                         [](const auto &info) { return std::string(info.param).substr(7); });

// Key generation from a seed must be deterministic, and must not depend on whether it is reached
// through a handle or a per-set function. Both keys are compared whole.
TEST(MlDsaFrontDoor, SeededKeysAgreeAcrossInterfaces) {
  Handle h = make("ML-DSA-44");
  const Bytes seed(32, 0x61);
  Bytes pk1(1312), sk1(2560), pk2(1312), sk2(2560), pk3(1312), sk3(2560);
  ASSERT_EQ(VESK_MLDSA_keypair_internal(h.get(), pk1.data(), sk1.data(), seed.data()), 0);
  ASSERT_EQ(VESK_MLDSA_keypair_internal(h.get(), pk2.data(), sk2.data(), seed.data()), 0);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_44_keypair_internal(pk3.data(), sk3.data(), seed.data()), 0);
  EXPECT_EQ(pk1, pk2);
  EXPECT_EQ(sk1, sk2);
  EXPECT_EQ(pk1, pk3);
  EXPECT_EQ(sk1, sk3);
}

// A handle whose name the caller changed still signs through its pointer but is refused by
// the name-based functions; its security level also reads 0.
TEST(MlDsaFrontDoor, RenamedHandle) {
  Handle h = make("ML-DSA-44");
  Bytes pk(1312), sk(2560), sig(2420);
  uint64_t siglen = 0;
  const Bytes msg(4, 9), rnd(32, 0), seed(32, 1);
  ASSERT_EQ(VESK_MLDSA_keypair(h.get(), pk.data(), sk.data()), 0);
  // This alias would be accepted by VESK_MLDSA_new, but the functions that look up the set by the
  // record's name take the canonical spelling only.
  h->name = "MLDSA44";
  EXPECT_EQ(VESK_MLDSA_sign(h.get(), sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
  EXPECT_EQ(VESK_MLDSA_sign_internal(h.get(), sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0,
                                     rnd.data(), sk.data(), 0),
            -2);
  // Key generation goes by name as well: it is refused although the record's own keypair pointer
  // is untouched.
  EXPECT_EQ(VESK_MLDSA_keypair(h.get(), pk.data(), sk.data()), -2);
  EXPECT_EQ(VESK_MLDSA_keypair_internal(h.get(), pk.data(), sk.data(), seed.data()), -2);
  EXPECT_EQ(VESK_MLDSA_get_security_level(h.get()), 0);
  // A null name must be refused in the same way as an unknown one.
  h->name = nullptr;
  EXPECT_EQ(VESK_MLDSA_verify_extmu(h.get(), sig.data(), siglen, rnd.data(), pk.data()), -2);
  h->name = "ML-DSA-44";
  // The name is valid again, so only the missing pointers can cause the two refusals below.
  // h->sign and h->verify are still set, which shows that even the calls without a context go
  // through the _with_ctx pointers.
  h->sign_with_ctx = nullptr;
  h->verify_with_ctx = nullptr;
  EXPECT_EQ(VESK_MLDSA_sign(h.get(), sig.data(), &siglen, msg.data(), msg.size(), sk.data()), -2);
  EXPECT_EQ(VESK_MLDSA_verify(h.get(), sig.data(), siglen, msg.data(), msg.size(), pk.data()), -2);
}

TEST(MlDsaFrontDoor, PerSetFunctions) {
  // The pointer types are taken from the ML-DSA-44 functions, so a function of another set whose
  // signature differed would stop the build.
  struct Set {
    uint64_t pk, sk, sig;
    decltype(&VESK_MLDSA_ML_DSA_44_keypair) keypair;
    decltype(&VESK_MLDSA_ML_DSA_44_sign) sign;
    decltype(&VESK_MLDSA_ML_DSA_44_verify) verify;
    decltype(&VESK_MLDSA_ML_DSA_44_sign_extmu) sign_extmu;
    decltype(&VESK_MLDSA_ML_DSA_44_verify_extmu) verify_extmu;
    decltype(&VESK_MLDSA_ML_DSA_44_sign_concat) sign_concat;
    decltype(&VESK_MLDSA_ML_DSA_44_open) open;
    decltype(&VESK_MLDSA_ML_DSA_44_sign_pre_hash) sign_pre_hash;
    decltype(&VESK_MLDSA_ML_DSA_44_verify_pre_hash) verify_pre_hash;
    decltype(&VESK_MLDSA_ML_DSA_44_sign_internal) sign_internal;
    decltype(&VESK_MLDSA_ML_DSA_44_verify_internal) verify_internal;
  };
// Pastes the set number into the function names, in the order of the members above, since the
// initialisation is by position.
#define VESK_SET(n, pk, sk, sig)                                                        \
  Set {                                                                                 \
    pk, sk, sig, VESK_MLDSA_ML_DSA_##n##_keypair, VESK_MLDSA_ML_DSA_##n##_sign,         \
        VESK_MLDSA_ML_DSA_##n##_verify, VESK_MLDSA_ML_DSA_##n##_sign_extmu,             \
        VESK_MLDSA_ML_DSA_##n##_verify_extmu, VESK_MLDSA_ML_DSA_##n##_sign_concat,      \
        VESK_MLDSA_ML_DSA_##n##_open, VESK_MLDSA_ML_DSA_##n##_sign_pre_hash,            \
        VESK_MLDSA_ML_DSA_##n##_verify_pre_hash, VESK_MLDSA_ML_DSA_##n##_sign_internal, \
        VESK_MLDSA_ML_DSA_##n##_verify_internal                                         \
  }
  const Set sets[] = {VESK_SET(44, 1312, 2560, 2420), VESK_SET(65, 1952, 4032, 3309),
                      VESK_SET(87, 2592, 4896, 4627)};
#undef VESK_SET
  for (const auto &s : sets) {
    // The messages have 3 bytes, so a signed message takes s.sig + 3.
    Bytes pk(s.pk), sk(s.sk), sig(s.sig), sm(s.sig + 3), m(s.sig + 3);
    uint64_t siglen = 0, smlen = 0, mlen = 0;
    const Bytes msg = {1, 2, 3}, mu(64, 7), rnd(32, 1), digest(48, 2), ctx = {5};
    ASSERT_EQ(s.keypair(pk.data(), sk.data()), 0);
    ASSERT_EQ(s.sign(sig.data(), &siglen, msg.data(), msg.size(), sk.data()), 0);
    EXPECT_EQ(s.verify(sig.data(), siglen, msg.data(), msg.size(), pk.data()), 0);
    // The length claims one byte more than the buffer holds; the wrong length alone has to cause
    // the failure.
    EXPECT_EQ(s.verify(sig.data(), siglen + 1, msg.data(), msg.size(), pk.data()), -6);
    ASSERT_EQ(s.sign_extmu(sig.data(), &siglen, mu.data(), sk.data()), 0);
    EXPECT_EQ(s.verify_extmu(sig.data(), siglen, mu.data(), pk.data()), 0);
    // The final 1 says that the message argument is already mu, so the internal verifier accepts a
    // signature made by sign_extmu, with no prefix.
    EXPECT_EQ(s.verify_internal(sig.data(), siglen, mu.data(), 64, nullptr, 0, pk.data(), 1), 0);
    ASSERT_EQ(s.sign_concat(sm.data(), &smlen, msg.data(), msg.size(), ctx.data(), 1, sk.data()), 0);
    EXPECT_EQ(s.open(m.data(), &mlen, sm.data(), smlen, ctx.data(), 1, pk.data()), 0);
    // The same signed message opened with the context {5} above; without it, it must fail.
    EXPECT_EQ(s.open(m.data(), &mlen, sm.data(), smlen, nullptr, 0, pk.data()), -6);
    ASSERT_EQ(
        s.sign_pre_hash(sig.data(), &siglen, digest.data(), 48, ctx.data(), 1, rnd.data(), sk.data(), 9), 0);
    // The digest length has to fit the identifier: 48 bytes work with 9. The checks below change
    // one of the two at a time, the identifier to 3 for verifying and the length to 47 for
    // signing.
    EXPECT_EQ(s.verify_pre_hash(sig.data(), siglen, digest.data(), 48, ctx.data(), 1, pk.data(), 9), 0);
    EXPECT_EQ(s.verify_pre_hash(sig.data(), siglen, digest.data(), 48, ctx.data(), 1, pk.data(), 3), -6);
    EXPECT_EQ(
        s.sign_pre_hash(sig.data(), &siglen, digest.data(), 47, ctx.data(), 1, rnd.data(), sk.data(), 9), -1);
    // An empty prefix is allowed here, but the signature then verifies only if verify_internal
    // gets the same empty prefix.
    ASSERT_EQ(
        s.sign_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, rnd.data(), sk.data(), 0),
        0);
    EXPECT_EQ(s.verify_internal(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0, pk.data(), 0), 0);
  }
}

// A caller sizes m for the message alone (smlen - signature size): a failed open, through the
// handle or the per-set function, writes no byte beyond it (each buffer is its own heap block, so
// the sanitizer builds see any overrun) and nothing at all for a signed message shorter than a
// signature. Pre-hash operations refuse hash identifier 0 like any identifier outside 1 ... 12.
TEST(MlDsaFrontDoor, FailedOpenAndPreHashIdentifierZero) {
  using OpenFn = decltype(&VESK_MLDSA_ML_DSA_44_open);
  using SignPreHashFn = decltype(&VESK_MLDSA_ML_DSA_44_sign_pre_hash);
  using VerifyPreHashFn = decltype(&VESK_MLDSA_ML_DSA_44_verify_pre_hash);
  // Keeps the per-set functions beside the name used to create the handle, so both routes are
  // tested on the same keys.
  const struct {
    const char *name;
    OpenFn open;
    SignPreHashFn sign_pre_hash;
    VerifyPreHashFn verify_pre_hash;
  } sets[] = {
      {"ML-DSA-44", VESK_MLDSA_ML_DSA_44_open, VESK_MLDSA_ML_DSA_44_sign_pre_hash,
       VESK_MLDSA_ML_DSA_44_verify_pre_hash},
      {"ML-DSA-65", VESK_MLDSA_ML_DSA_65_open, VESK_MLDSA_ML_DSA_65_sign_pre_hash,
       VESK_MLDSA_ML_DSA_65_verify_pre_hash},
      {"ML-DSA-87", VESK_MLDSA_ML_DSA_87_open, VESK_MLDSA_ML_DSA_87_sign_pre_hash,
       VESK_MLDSA_ML_DSA_87_verify_pre_hash},
  };
  for (const auto &s : sets) {
    SCOPED_TRACE(s.name);
    Handle h = make(s.name);
    ASSERT_TRUE(h);
    Bytes pk(h->public_key_bytes), sk(h->secret_key_bytes), sig(h->signature_bytes);
    ASSERT_EQ(VESK_MLDSA_keypair(h.get(), pk.data(), sk.data()), 0);
    const Bytes msg = {'h', 'e', 'l', 'l', 'o'};
    Bytes sm(h->signature_bytes + msg.size());
    // mlen starts at 9 so that the 0 expected after the first failed open must have been written
    // by it.
    uint64_t smlen = 0, mlen = 9;
    ASSERT_EQ(
        VESK_MLDSA_sign_concat(h.get(), sm.data(), &smlen, msg.data(), msg.size(), nullptr, 0, sk.data()), 0);
    // The change falls in the signature part: the length stays valid, and open has to get as far
    // as verification before it fails.
    sm[0] ^= 1;
    // Both routes are wrapped in one call shape, so the checks below are written once. The lambdas
    // capture by reference and see the altered sm.
    const std::function<int32_t(std::uint8_t *, uint64_t)> opens[] = {
        [&](std::uint8_t *m, uint64_t len) {
          return s.open(m, &mlen, sm.data(), len, nullptr, 0, pk.data());
        },
        [&](std::uint8_t *m, uint64_t len) {
          return VESK_MLDSA_open(h.get(), m, &mlen, sm.data(), len, nullptr, 0, pk.data());
        }};
    for (const auto &open : opens) {
      auto m = std::make_unique<std::uint8_t[]>(msg.size());
      // Filling with 0xFF makes the zeros expected below meaningful: a failed open must clear the
      // five message bytes, not just leave them alone.
      std::memset(m.get(), 0xFF, msg.size());
      EXPECT_EQ(open(m.get(), smlen), -6);
      EXPECT_EQ(mlen, 0u);
      EXPECT_EQ(Bytes(m.get(), m.get() + msg.size()), Bytes(msg.size(), 0));
      // One byte less than a signature leaves no room for a message, so the single byte here must
      // keep its 0xFF.
      auto one = std::make_unique<std::uint8_t[]>(1);
      one[0] = 0xFF;
      EXPECT_EQ(open(one.get(), h->signature_bytes - 1), -6);
      EXPECT_EQ(one[0], 0xFF);
    }

    // A pure signature of the empty message is no pre-hash signature of any digest, and no
    // pre-hash signature is made with identifier 0.
    const Bytes digest(32, 0x5A), rnd(32, 3);
    uint64_t siglen = 0;
    // The message length is 0, but its pointer is not null, because signing refuses a null message
    // even when it is empty.
    ASSERT_EQ(
        VESK_MLDSA_sign_with_context(h.get(), sig.data(), &siglen, digest.data(), 0, nullptr, 0, sk.data()),
        0);
    EXPECT_EQ(s.verify_pre_hash(sig.data(), siglen, digest.data(), 32, nullptr, 0, pk.data(), 0), -6);
    EXPECT_EQ(VESK_MLDSA_verify_pre_hash_internal(h.get(), sig.data(), siglen, digest.data(), 32, nullptr, 0,
                                                  pk.data(), 0),
              -6);
    EXPECT_EQ(s.sign_pre_hash(sig.data(), &siglen, digest.data(), 32, nullptr, 0, rnd.data(), sk.data(), 0),
              -1);
    // siglen held the size of the valid signature made above, so the refused signing must have
    // reset it.
    EXPECT_EQ(siglen, 0u);
    EXPECT_EQ(VESK_MLDSA_sign_pre_hash_internal(h.get(), sig.data(), &siglen, digest.data(), 32, nullptr, 0,
                                                rnd.data(), sk.data(), 0),
              -1);
  }
}

// Every checked pointer, and every buffer that is null while its length is not, gives -3 before
// anything is read or written; the added checks run before the context-length check.
TEST(MlDsaFrontDoor, RefusedArguments) {
  Handle h = make("ML-DSA-65");
  // Inputs below share one 64-byte buffer, far shorter than a 4032-byte secret key. That works
  // only because each call is refused before it reads its arguments.
  Bytes pk(1952), sk(4032), sig(3309, 0xAB), buf(64, 1);
  // 77 and the 0xAB fill are markers: if either changes, a refused call has written to its output.
  uint64_t len = 77;
  const std::uint8_t *b = buf.data();
  std::uint8_t *out = sig.data();
  const VESK_MLDSA *hd = h.get();
  // Typed nulls, const for inputs and non-const for outputs, keep the table short and make clear
  // which argument each row spoils.
  const VESK_MLDSA *nh = nullptr;
  const std::uint8_t *n = nullptr;
  std::uint8_t *no = nullptr;
  // Each row pairs a label with a deferred call. The captures are by reference, so a call sees the
  // markers as the loop below has just reset them. Rows with a null m and length 0 show that a
  // message pointer is required even for an empty message, unlike a context. Rows with a null
  // context and length 300 break two rules at once and must still give -3.
  const std::vector<std::pair<const char *, std::function<int32_t()>>> calls = {
      {"sign handle", [&] { return VESK_MLDSA_sign(nh, out, &len, b, 1, b); }},
      {"sign sig", [&] { return VESK_MLDSA_sign(hd, no, &len, b, 1, b); }},
      {"sign siglen", [&] { return VESK_MLDSA_sign(hd, out, nullptr, b, 1, b); }},
      {"sign m", [&] { return VESK_MLDSA_sign(hd, out, &len, n, 0, b); }},
      {"sign sk", [&] { return VESK_MLDSA_sign(hd, out, &len, b, 1, n); }},
      {"sign_with_context ctx", [&] { return VESK_MLDSA_sign_with_context(hd, out, &len, b, 1, n, 300, b); }},
      {"sign_with_context sk", [&] { return VESK_MLDSA_sign_with_context(hd, out, &len, b, 1, b, 300, n); }},
      {"verify handle", [&] { return VESK_MLDSA_verify(nh, b, 1, b, 1, b); }},
      {"verify sig", [&] { return VESK_MLDSA_verify(hd, n, 1, b, 1, b); }},
      {"verify m", [&] { return VESK_MLDSA_verify(hd, b, 1, n, 0, b); }},
      {"verify pk", [&] { return VESK_MLDSA_verify(hd, b, 1, b, 1, n); }},
      {"verify_with_context ctx", [&] { return VESK_MLDSA_verify_with_context(hd, b, 1, b, 1, n, 300, b); }},
      {"keypair handle", [&] { return VESK_MLDSA_keypair(nh, out, out); }},
      {"keypair pk", [&] { return VESK_MLDSA_keypair(hd, no, out); }},
      {"keypair sk", [&] { return VESK_MLDSA_keypair(hd, out, no); }},
      {"keypair_internal seed", [&] { return VESK_MLDSA_keypair_internal(hd, out, out, n); }},
      {"sign_internal rnd", [&] { return VESK_MLDSA_sign_internal(hd, out, &len, b, 1, b, 1, n, b, 0); }},
      {"sign_internal pre", [&] { return VESK_MLDSA_sign_internal(hd, out, &len, b, 1, n, 5, b, b, 0); }},
      {"sign_internal siglen",
       [&] { return VESK_MLDSA_sign_internal(hd, out, nullptr, b, 1, b, 1, b, b, 0); }},
      {"sign_extmu mu", [&] { return VESK_MLDSA_sign_extmu(hd, out, &len, n, b); }},
      {"sign_extmu siglen", [&] { return VESK_MLDSA_sign_extmu(hd, out, nullptr, b, b); }},
      {"sign_concat smlen", [&] { return VESK_MLDSA_sign_concat(hd, out, nullptr, b, 1, b, 1, b); }},
      {"sign_concat ctx", [&] { return VESK_MLDSA_sign_concat(hd, out, &len, b, 1, n, 1, b); }},
      {"verify_internal pre", [&] { return VESK_MLDSA_verify_internal(hd, b, 1, b, 1, n, 2, b, 0); }},
      {"verify_internal pk", [&] { return VESK_MLDSA_verify_internal(hd, b, 1, b, 1, b, 2, n, 0); }},
      {"verify_extmu mu", [&] { return VESK_MLDSA_verify_extmu(hd, b, 1, n, b); }},
      {"open m", [&] { return VESK_MLDSA_open(hd, no, &len, b, 1, b, 1, b); }},
      {"open mlen", [&] { return VESK_MLDSA_open(hd, out, nullptr, b, 1, b, 1, b); }},
      {"open ctx", [&] { return VESK_MLDSA_open(hd, out, &len, b, 1, n, 1, b); }},
      {"sign_pre_hash ph",
       [&] { return VESK_MLDSA_sign_pre_hash_internal(hd, out, &len, n, 32, b, 1, b, b, 2); }},
      {"sign_pre_hash ctx",
       [&] { return VESK_MLDSA_sign_pre_hash_internal(hd, out, &len, b, 32, n, 1, b, b, 2); }},
      {"verify_pre_hash ph",
       [&] { return VESK_MLDSA_verify_pre_hash_internal(hd, b, 1, n, 32, b, 1, b, 2); }},
      {"verify_pre_hash ctx",
       [&] { return VESK_MLDSA_verify_pre_hash_internal(hd, b, 1, b, 32, n, 1, b, 2); }},
      {"per-set keypair", [&] { return VESK_MLDSA_ML_DSA_65_keypair(no, out); }},
      {"per-set sign m", [&] { return VESK_MLDSA_ML_DSA_65_sign(out, &len, n, 0, b); }},
      {"per-set verify sig", [&] { return VESK_MLDSA_ML_DSA_65_verify(n, 1, b, 1, b); }},
      {"per-set keypair_internal", [&] { return VESK_MLDSA_ML_DSA_65_keypair_internal(out, out, n); }},
      {"per-set sign_internal pre",
       [&] { return VESK_MLDSA_ML_DSA_65_sign_internal(out, &len, b, 1, n, 1, b, b, 0); }},
      {"per-set sign_extmu", [&] { return VESK_MLDSA_ML_DSA_65_sign_extmu(out, nullptr, b, b); }},
      {"per-set sign_concat ctx", [&] { return VESK_MLDSA_ML_DSA_65_sign_concat(out, &len, b, 1, n, 2, b); }},
      {"per-set verify_internal",
       [&] { return VESK_MLDSA_ML_DSA_65_verify_internal(b, 1, b, 1, n, 1, b, 0); }},
      {"per-set verify_extmu", [&] { return VESK_MLDSA_ML_DSA_65_verify_extmu(b, 1, b, n); }},
      {"per-set open", [&] { return VESK_MLDSA_ML_DSA_65_open(out, nullptr, b, 1, b, 1, b); }},
      {"per-set sign_pre_hash",
       [&] { return VESK_MLDSA_ML_DSA_65_sign_pre_hash(out, &len, b, 32, n, 3, b, b, 2); }},
      {"per-set verify_pre_hash",
       [&] { return VESK_MLDSA_ML_DSA_65_verify_pre_hash(b, 1, n, 32, b, 1, b, 2); }},
      {"adapter siglen", [&] { return h->sign(out, nullptr, b, 1, b); }},
      {"adapter m", [&] { return h->sign_with_ctx(out, &len, n, 4, b, 1, b); }},
      {"adapter ctx", [&] { return h->verify_with_ctx(b, 1, b, 1, n, 3, b); }},
      {"adapter pk", [&] { return h->keypair(no, out); }},
  };
  for (const auto &[what, call] : calls) {
    // Restoring the markers before each call keeps one row that writes from being blamed on the
    // rows after it.
    len = 77;
    std::fill(sig.begin(), sig.end(), 0xAB);
    EXPECT_EQ(call(), -3) << what;
    EXPECT_EQ(len, 77u) << what << " wrote its length";
    EXPECT_EQ(sig[0], 0xAB) << what << " wrote its output";
  }
  // With the external-mu flag, m must hold the 64 bytes of mu: a shorter length is refused
  // before anything is read.
  EXPECT_EQ(VESK_MLDSA_sign_internal(hd, out, &len, b, 63, nullptr, 0, b, b, 1), -2);
  // 3309 is the correct signature size for this set, so only the length of m can be at fault, and
  // the answer is -2 rather than the -6 of a failed verification.
  EXPECT_EQ(VESK_MLDSA_verify_internal(hd, b, 3309, b, 0, nullptr, 0, b, 1), -2);
  EXPECT_EQ(VESK_MLDSA_ML_DSA_65_sign_internal(out, &len, b, 1, nullptr, 0, b, b, 1), -2);
  EXPECT_EQ(VESK_MLDSA_ML_DSA_65_verify_internal(b, 3309, b, 32, nullptr, 0, b, 1), -2);
  // The refusals with -2 must leave the length untouched too.
  EXPECT_EQ(len, 77u);
  // A null context with length 0 is accepted everywhere.
  uint64_t siglen = 0;
  const Bytes msg = {1};
  // From here on the calls are expected to succeed, so real keys replace the shared buffer.
  ASSERT_EQ(VESK_MLDSA_keypair(hd, pk.data(), sk.data()), 0);
  ASSERT_EQ(VESK_MLDSA_sign_with_context(hd, sig.data(), &siglen, msg.data(), 1, nullptr, 0, sk.data()), 0);
  EXPECT_EQ(VESK_MLDSA_verify_with_context(hd, sig.data(), siglen, msg.data(), 1, nullptr, 0, pk.data()), 0);
  // A null context of length 0 means the same as no context, so the per-set function without a
  // context argument accepts the signature made through the handle.
  EXPECT_EQ(VESK_MLDSA_ML_DSA_65_verify(sig.data(), siglen, msg.data(), 1, pk.data()), 0);
}

}  // namespace
