// ML-DSA prepared keys against the byte-oriented engine on random keys and messages, from every
// private-key form, the statuses of refused inputs, and the build a key records. (The
// known-answer files run through prepared keys in vectors_test.cpp.)
#include "mldsa/src/prepared.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "tests/mldsa/engines.h"
#include "tests/mldsa/prepared_engines.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The zero-length case is real: round 0 of the first test asks for an empty context. A failed
// generator is reported with EXPECT because ASSERT can only be used in functions returning void.
Bytes random_bytes(std::size_t n) {
  Bytes b(n);
  if (n != 0) {
    EXPECT_EQ(RAND_bytes(b.data(), static_cast<int>(n)), 1);
  }
  return b;
}

Bytes concat(const Bytes &a, const Bytes &b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// 0 || ctxlen || ctx, the pure signing prefix.
Bytes pure_prefix(const Bytes &ctx) {
  // The length goes into a single byte, so ctx must have at most 255 bytes. A 200-byte context
  // gives a 202-byte prefix that starts 0, 200.
  Bytes p = {0, static_cast<std::uint8_t>(ctx.size())};
  return concat(p, ctx);
}

// The parameter pair is (set, build): set is 44, 65 or 87, and build is 0 for portable or 1 for
// AVX2, the numbering prepare_in_build takes and build_of returns.
class MlDsaPrepared : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  int set() const { return std::get<0>(GetParam()); }
  int build() const { return std::get<1>(GetParam()); }
  const MlDsaEngine &engine() const { return engine_; }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running. Without it, prepare_in_build would
    // return null for build 1, since the key's build would not be the one asked for, and each null
    // check would fail.
    if (build() == 1 && !impl::runnable(impl::Family::kPrepared, impl::Variant::kAvx2)) {
      GTEST_SKIP() << "no AVX2";
    }
    engine_ = mldsa_engines_for(set()).front();  // the portable engine: the byte-oriented reference
  }
  MlDsaEngine engine_;
};

// Random keys, messages, contexts and rnd: each private-key form prepares the same key, whose
// every signing mode gives the engine's bytes, and whose signatures verify under the prepared
// private and public keys (and fail once a bit of them changes).
TEST_P(MlDsaPrepared, MatchesTheByteOrientedEngine) {
  const MlDsaEngine &e = engine();
  // Rounds 0, 1 and 2 use messages of 64, 101 and 138 bytes with contexts of 0, 100 and 200 bytes,
  // so the empty context is covered and the one-byte length in the prefix never overflows.
  for (int round = 0; round < 3; ++round) {
    const Bytes seed = random_bytes(32);
    Bytes pk(e.pk_bytes), sk(e.sk_bytes);
    // The key pair comes from a known seed, because the seed is itself one of the private-key
    // forms and has to lead to the same key as sk.
    ASSERT_EQ(e.keypair_internal(pk.data(), sk.data(), seed.data()), 0);
    // Preparation is told only the level and the length, so the length distinguishes the forms.
    // For set 44 they are 32, 2560, 2592 and 3872 bytes.
    const Bytes forms[] = {seed, sk, concat(seed, sk), concat(sk, pk)};
    const PreparedKey pub = prepare_in_build(build(), set(), false, pk.data(), pk.size());
    ASSERT_NE(pub, nullptr);
    const Bytes m = random_bytes(64 + 37 * round), ctx = random_bytes(static_cast<std::size_t>(round) * 100);
    const Bytes rnd = random_bytes(32), mu = random_bytes(64), ph = random_bytes(64);
    const Bytes prefix = pure_prefix(ctx);

    // The expected signatures are made once per round with a fixed rnd. Signing is then
    // deterministic, and every form can be compared with them byte for byte.
    Bytes want_pure(e.sig_bytes), want_mu(e.sig_bytes), want_ph(e.sig_bytes);
    std::uint64_t len = 0;
    // The engine's signature entry takes no rnd, so the pure signature is built through the
    // internal entry, with the prefix supplied by hand.
    ASSERT_EQ(e.signature_internal(want_pure.data(), &len, m.data(), m.size(), prefix.data(), prefix.size(),
                                   rnd.data(), sk.data(), 0),
              0);
    // With externalmu set to 1 the message argument is the 64-byte mu itself, so no prefix is
    // passed.
    ASSERT_EQ(e.signature_internal(want_mu.data(), &len, mu.data(), 64, nullptr, 0, rnd.data(), sk.data(), 1),
              0);
    ASSERT_EQ(e.signature_pre_hash_internal(want_ph.data(), &len, ph.data(), 64, ctx.data(), ctx.size(),
                                            rnd.data(), sk.data(), 4 /* SHA-512 */),
              0);
    for (const Bytes &form : forms) {
      SCOPED_TRACE(form.size());
      // Starting from 1 shows that a success really stores 0 in the status.
      std::int32_t status = 1;
      const PreparedKey key = prepare_in_build(build(), set(), true, form.data(), form.size(), &status);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(status, 0);
      // On input siglen is the capacity of the buffer, on output the size of the signature. The
      // five spare bytes show that the call replaces the capacity, and the resize below removes
      // them so that whole vectors can be compared.
      Bytes sig(e.sig_bytes + 5);
      std::uint64_t siglen = sig.size();
      ASSERT_EQ(VESK_MLDSA_prepared_sign(key.get(), sig.data(), &siglen, m.data(), m.size(), ctx.data(),
                                         ctx.size(), rnd.data()),
                0);
      ASSERT_EQ(siglen, e.sig_bytes);
      sig.resize(siglen);
      EXPECT_EQ(sig, want_pure);
      // A prepared private key must be able to verify as well as sign.
      for (const VESK_MLDSA_PREPARED *verifier : {pub.get(), key.get()}) {
        EXPECT_EQ(VESK_MLDSA_prepared_verify(verifier, sig.data(), siglen, m.data(), m.size(), ctx.data(),
                                             ctx.size()),
                  0);
      }
      // The flipped byte is 0, 31 or 62 depending on the round. The damage does not carry over,
      // because the next signing call overwrites the whole signature.
      sig[static_cast<std::size_t>(round) * 31 % siglen] ^= 4;
      EXPECT_EQ(VESK_MLDSA_prepared_verify(pub.get(), sig.data(), siglen, m.data(), m.size(), ctx.data(),
                                           ctx.size()),
                -6);

      ASSERT_EQ(VESK_MLDSA_prepared_sign_extmu(key.get(), sig.data(), &siglen, mu.data(), rnd.data()), 0);
      EXPECT_EQ(sig, want_mu);
      EXPECT_EQ(VESK_MLDSA_prepared_verify_extmu(pub.get(), sig.data(), siglen, mu.data()), 0);
      // Passing the prefix by hand must give the same bytes as VESK_MLDSA_prepared_sign, which is
      // given only the context.
      ASSERT_EQ(VESK_MLDSA_prepared_sign_internal(key.get(), sig.data(), &siglen, m.data(), m.size(),
                                                  prefix.data(), prefix.size(), rnd.data(), 0),
                0);
      EXPECT_EQ(sig, want_pure);
      EXPECT_EQ(VESK_MLDSA_prepared_verify_internal(pub.get(), sig.data(), siglen, m.data(), m.size(),
                                                    prefix.data(), prefix.size(), 0),
                0);
      ASSERT_EQ(VESK_MLDSA_prepared_sign_pre_hash(key.get(), sig.data(), &siglen, ph.data(), 64, ctx.data(),
                                                  ctx.size(), rnd.data(), 4),
                0);
      EXPECT_EQ(sig, want_ph);
      EXPECT_EQ(VESK_MLDSA_prepared_verify_pre_hash(pub.get(), sig.data(), siglen, ph.data(), 64, ctx.data(),
                                                    ctx.size(), 4),
                0);
      // Hedged signing (rnd NULL) verifies too.
      ASSERT_EQ(
          VESK_MLDSA_prepared_sign(key.get(), sig.data(), &siglen, m.data(), m.size(), nullptr, 0, nullptr),
          0);
      // Fresh randomness leaves no expected bytes to compare with, so the byte-oriented engine
      // judges this signature from the raw public key.
      EXPECT_EQ(e.verify(sig.data(), siglen, m.data(), m.size(), nullptr, 0, pk.data()), 0);
    }
  }
}

// Private keys whose parts disagree are refused at preparation with -7: a seed beside another
// key's expanded key, a public key of another key pair, an expanded key whose tr or t0 is not
// its own.
TEST_P(MlDsaPrepared, RefusesKeysWhosePartsDisagree) {
  const MlDsaEngine &e = engine();
  Bytes pk(e.pk_bytes), sk(e.sk_bytes), pk2(e.pk_bytes), sk2(e.sk_bytes);
  const Bytes seed = random_bytes(32), seed2 = random_bytes(32);
  ASSERT_EQ(e.keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  ASSERT_EQ(e.keypair_internal(pk2.data(), sk2.data(), seed2.data()), 0);
  // These two have the length of a plain expanded key, with no seed or public key beside it to
  // compare against, so the refusal must come from a check of sk against itself.
  Bytes bad_tr = sk, bad_t0 = sk;
  bad_tr[64] ^= 1;                 // tr follows rho and K
  bad_t0[e.sk_bytes - 1] ^= 0x10;  // the last t0 coefficient
  for (const Bytes &form : {concat(seed, sk2), concat(sk, pk2), bad_tr, bad_t0, concat(seed, bad_t0)}) {
    std::int32_t status = 0;
    // prepare_in_build also returns null when the build differs, so the status is what proves that
    // the key itself was refused.
    EXPECT_EQ(prepare_in_build(build(), set(), true, form.data(), form.size(), &status), nullptr);
    EXPECT_EQ(status, -7);
  }
}

// Every other refusal and its status; nothing is written by a refused operation.
TEST_P(MlDsaPrepared, RefusedInputsAndStatuses) {
  const MlDsaEngine &e = engine();
  const int level = level_of_set(set());
  Bytes pk(e.pk_bytes), sk(e.sk_bytes);
  ASSERT_EQ(e.keypair(pk.data(), sk.data()), 0);
  std::int32_t status = 0;
  // 32 is the valid length of a seed, which leaves the null pointer as the only reason to refuse.
  EXPECT_EQ(VESK_MLDSA_prepare_private_key(level, nullptr, 32, &status), nullptr);
  EXPECT_EQ(status, -3);
  EXPECT_EQ(VESK_MLDSA_prepare_public_key(level, nullptr, pk.size(), &status), nullptr);
  EXPECT_EQ(status, -3);
  // Levels are 2, 3 and 5. The value 44 is a set number, which must not be accepted in place of a
  // level.
  for (const int bad_level : {0, 1, 4, 44}) {
    EXPECT_EQ(VESK_MLDSA_prepare_private_key(bad_level, sk.data(), sk.size(), &status), nullptr);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(VESK_MLDSA_prepare_public_key(bad_level, pk.data(), pk.size(), &status), nullptr);
    EXPECT_EQ(status, -2);
  }
  // These lengths lie just beside the accepted ones. Those above sk_bytes also exceed the buffer,
  // so they have to be refused on the length alone, before the key is read that far.
  for (const std::uint64_t len : {std::uint64_t{0}, std::uint64_t{31}, std::uint64_t{33}, e.sk_bytes - 1,
                                  e.sk_bytes + 1, e.sk_bytes + e.pk_bytes + 1}) {
    EXPECT_EQ(VESK_MLDSA_prepare_private_key(level, sk.data(), len, &status), nullptr);
    EXPECT_EQ(status, -2);
  }
  EXPECT_EQ(VESK_MLDSA_prepare_public_key(level, pk.data(), pk.size() - 1, &status), nullptr);
  EXPECT_EQ(status, -2);
  EXPECT_NE(PreparedKey(VESK_MLDSA_prepare_public_key(level, pk.data(), pk.size(), nullptr)), nullptr)
      << "a NULL status";

  // Unlike the direct calls above, which use whichever build is in force, these keys belong to the
  // build under test.
  const PreparedKey key = prepare_in_build(build(), set(), true, sk.data(), sk.size());
  const PreparedKey pub = prepare_in_build(build(), set(), false, pk.data(), pk.size());
  ASSERT_NE(key, nullptr);
  ASSERT_NE(pub, nullptr);
  // The fill pattern and its copy reveal any write by a refused signing call. The byte-oriented
  // engine behaves differently: it zeroes the signature on failure.
  Bytes sig(e.sig_bytes, 0xA5);
  // ctx really holds 256 bytes, so the overlong context is refused for its length and not for
  // pointing at too little memory.
  const Bytes untouched = sig, m(10, 1), rnd(32, 2), ctx(256, 3), mu(64, 4), ph(32, 5);
  std::uint64_t siglen = sig.size();
  const auto sign = [&](const VESK_MLDSA_PREPARED *k, std::uint64_t ctxlen) {
    return VESK_MLDSA_prepared_sign(k, sig.data(), &siglen, m.data(), m.size(), ctx.data(), ctxlen,
                                    rnd.data());
  };
  EXPECT_EQ(sign(nullptr, 0), -3);
  EXPECT_EQ(VESK_MLDSA_prepared_sign(key.get(), nullptr, &siglen, m.data(), m.size(), nullptr, 0, nullptr),
            -3);
  EXPECT_EQ(VESK_MLDSA_prepared_sign(key.get(), sig.data(), nullptr, m.data(), m.size(), nullptr, 0, nullptr),
            -3);
  // A null message or context is refused here because its length is 1. With length 0 a null
  // context is accepted, as the hedged signing in the first test shows.
  EXPECT_EQ(VESK_MLDSA_prepared_sign(key.get(), sig.data(), &siglen, nullptr, 1, nullptr, 0, nullptr), -3);
  EXPECT_EQ(VESK_MLDSA_prepared_sign(key.get(), sig.data(), &siglen, m.data(), m.size(), nullptr, 1, nullptr),
            -3);
  EXPECT_EQ(sign(key.get(), 256), -2) << "ctxlen over 255";
  EXPECT_EQ(sign(pub.get(), 0), -2) << "signing with a public key";
  EXPECT_EQ(VESK_MLDSA_prepared_sign_extmu(pub.get(), sig.data(), &siglen, mu.data(), nullptr), -2);
  // One byte too little capacity, 2419 for set 44, gives -13 and stores the needed 2420. That also
  // restores siglen, so the refusals that follow cannot be caused by a short buffer.
  siglen = e.sig_bytes - 1;
  EXPECT_EQ(sign(key.get(), 0), -13);
  EXPECT_EQ(siglen, e.sig_bytes) << "the size is reported";
  EXPECT_EQ(VESK_MLDSA_prepared_sign_internal(key.get(), sig.data(), &siglen, mu.data(), 63, nullptr, 0,
                                              nullptr, 1),
            -2)
      << "an external mu shorter than 64 bytes";
  EXPECT_EQ(VESK_MLDSA_prepared_sign_pre_hash(key.get(), sig.data(), &siglen, ph.data(), ph.size(), nullptr,
                                              0, nullptr, 4),
            -1)
      << "a digest of the wrong length for SHA-512";
  for (const int hashalg : {0, 13, -1}) {
    EXPECT_EQ(VESK_MLDSA_prepared_sign_pre_hash(key.get(), sig.data(), &siglen, ph.data(), ph.size(), nullptr,
                                                0, nullptr, hashalg),
              -1)
        << hashalg;
  }
  EXPECT_EQ(sig, untouched);

  // sig still holds the fill pattern, which is no valid signature, so -3 and -2 in these calls
  // show that the arguments are judged before the signature.
  EXPECT_EQ(VESK_MLDSA_prepared_verify(nullptr, sig.data(), sig.size(), m.data(), m.size(), nullptr, 0), -3);
  EXPECT_EQ(VESK_MLDSA_prepared_verify(pub.get(), nullptr, sig.size(), m.data(), m.size(), nullptr, 0), -3);
  EXPECT_EQ(
      VESK_MLDSA_prepared_verify(pub.get(), sig.data(), sig.size(), m.data(), m.size(), ctx.data(), 256), -2);
  EXPECT_EQ(VESK_MLDSA_prepared_verify(pub.get(), sig.data(), sig.size() - 1, m.data(), m.size(), nullptr, 0),
            -6);
  EXPECT_EQ(VESK_MLDSA_prepared_verify_pre_hash(pub.get(), sig.data(), sig.size(), ph.data(), ph.size(),
                                                nullptr, 0, 13),
            -6);
  VESK_MLDSA_prepared_free(nullptr);
}

// A key records the build that prepared it: AVX2 wherever it is usable (whether or not the
// byte-oriented functions dispatch, and whichever build the lattice families' byte-oriented
// functions have in force), portable once a test selects it for prepared keys; its block is
// 32-byte aligned.
TEST(MlDsaPreparedBuild, KeysRecordTheBuildThatPreparedThem) {
  const MlDsaEngine e = mldsa_engines_for(65).front();
  Bytes pk(e.pk_bytes), sk(e.sk_bytes);
  ASSERT_EQ(e.keypair(pk.data(), sk.data()), 0);
  const int avx2 = cpu::avx2_usable() ? 1 : 0;
  // Both keys are declared outside the selection scopes, so build_of is read after the selection
  // has ended and must come from the key itself.
  PreparedKey fastest;
  {
    impl::ScopedSelection selection;
    // Only the byte-oriented families are switched to portable. The prepared family is left alone,
    // so preparing_build must still report the fastest build.
    ASSERT_TRUE(impl::select(impl::Family::kMlKem, impl::Variant::kPortable));
    ASSERT_TRUE(impl::select(impl::Family::kMlDsa, impl::Variant::kPortable));
    fastest.reset(VESK_MLDSA_prepare_private_key(3, sk.data(), sk.size(), nullptr));
    EXPECT_EQ(mldsa_prepared::preparing_build(), avx2);
  }
  ASSERT_NE(fastest, nullptr);
  EXPECT_EQ(mldsa_prepared::build_of(fastest.get()), avx2);
  // 32 bytes is the width of an AVX2 register, and aligned AVX2 loads and stores fault on
  // addresses that are not a multiple of it.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fastest.get()) % 32, 0u);
  PreparedKey portable;
  {
    impl::ScopedSelection selection;
    ASSERT_TRUE(impl::select(impl::Family::kPrepared, impl::Variant::kPortable));
    portable.reset(VESK_MLDSA_prepare_public_key(3, pk.data(), pk.size(), nullptr));
  }
  ASSERT_NE(portable, nullptr);
  EXPECT_EQ(mldsa_prepared::build_of(portable.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(SetsAndBuilds, MlDsaPrepared,
                         ::testing::Combine(::testing::Values(44, 65, 87), ::testing::Values(0, 1)),
                         [](const auto &info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, as in MlDsa65_portable and MlDsa65_fastest.
                           return "MlDsa" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == 0 ? "_portable" : "_fastest");
                         });

}  // namespace
}  // namespace vesk::test
