// The AVX2 engine instances against the portable ones, byte for byte: keys from random seeds,
// signatures over random messages, contexts and rnd (pure, pre-hash and external mu, and the
// signed-message form), and the verdicts of both builds on each other's signatures and on
// corrupted ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "tests/mldsa/engines.h"
#include "tests/support/vectors.h"

namespace vesk::test {
namespace {

// Digest length of each pre-hash identifier 1..12.
constexpr std::size_t kDigestBytes[13] = {0, 28, 32, 48, 64, 28, 32, 28, 32, 48, 64, 32, 64};

// Names the two builds of one parameter set, so the tests do not depend on the order in which
// mldsa_engines_for lists them.
struct BuildPair {
  MlDsaEngine portable, avx2;
};

class MlDsaCrossBuild : public ::testing::TestWithParam<int> {
 protected:
  // Runs before each trial body. A skip or a fatal failure here keeps the body from running, so
  // the tests can rely on both engines being filled in.
  void SetUp() override {
    // Checked before anything else, so no AVX2 routine is reached on a processor that lacks the
    // instructions.
    if (!vesk::cpu::avx2_usable()) {
      GTEST_SKIP() << "processor without AVX2";
    }
    // An entry named "avx2" goes to the AVX2 slot and any other name to the portable one.
    for (const auto &e : mldsa_engines_for(GetParam())) {
      (e.build == "avx2" ? pair_.avx2 : pair_.portable) = e;
    }
    // Without an "avx2" entry in the list the slot would still hold its default contents, so stop
    // here rather than call through it.
    ASSERT_EQ(pair_.avx2.build, "avx2");
    // A fixed seed per set, 0x5eed0000 + 44 = 0x5eed002c for the first, makes the drawn keys,
    // messages and corruptions repeat from run to run, and gives each set its own sequence.
    rng_.seed(0x5eed0000u + static_cast<unsigned>(GetParam()));
  }

  // Spends one 64-bit draw per byte and keeps its low 8 bits. Adding or removing a call shifts
  // every later value in the same test.
  Bytes random_bytes(std::size_t n) {
    Bytes b(n);
    for (auto &x : b) {
      x = static_cast<std::uint8_t>(rng_());
    }
    return b;
  }
  // Both ends are included, so an empty message or context can be drawn as well as one of exactly
  // max bytes.
  std::size_t random_size(std::size_t max) {
    return std::uniform_int_distribution<std::size_t>(0, max)(rng_);
  }

  // Both builds verify sig; their verdicts must agree and equal `expected`.
  void expect_verdicts(const Bytes &sig, const Bytes &msg, const Bytes &ctx, const Bytes &pk, int expected) {
    // Comparing each build with the expected value also proves that they agree. The checks are
    // non-fatal, so one run reports both builds.
    for (const MlDsaEngine *e : {&pair_.portable, &pair_.avx2}) {
      EXPECT_EQ(e->verify(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(), pk.data()),
                expected)
          << e->build;
    }
  }

  BuildPair pair_;
  std::mt19937_64 rng_;
};

// Each trial draws a fresh key pair and takes it through every signing form. Seed and rnd are
// handed to both builds, which makes the outputs comparable byte for byte; the signature buffers
// are reused from one form to the next.
TEST_P(MlDsaCrossBuild, KeysSignaturesAndVerdictsAreIdentical) {
  const MlDsaEngine &ref = pair_.portable, &avx = pair_.avx2;
  for (int trial = 0; trial < 4; ++trial) {
    const Bytes seed = random_bytes(32);
    Bytes pk_ref(ref.pk_bytes), sk_ref(ref.sk_bytes), pk_avx(avx.pk_bytes), sk_avx(avx.sk_bytes);
    ASSERT_EQ(ref.keypair_internal(pk_ref.data(), sk_ref.data(), seed.data()), 0);
    ASSERT_EQ(avx.keypair_internal(pk_avx.data(), sk_avx.data(), seed.data()), 0);
    // Fatal, because everything below signs and verifies with a single key pair. The hex form
    // makes a mismatch readable in the log.
    ASSERT_EQ(to_hex(pk_avx), to_hex(pk_ref)) << "trial " << trial;
    ASSERT_EQ(to_hex(sk_avx), to_hex(sk_ref)) << "trial " << trial;
    const Bytes &pk = pk_ref, &sk = sk_ref;

    // Pure signing with a context, through signature_internal with the framed prefix.
    const Bytes msg = random_bytes(random_size(300)), ctx = random_bytes(trial == 0 ? 255 : random_size(64));
    // The same rnd goes to both builds; with different values, two correct signers would give
    // different signatures.
    const Bytes rnd = random_bytes(32);
    // The prefix is a zero byte for pure signing, the context length, then the context: AA BB CC
    // becomes 00 03 AA BB CC. The length fits its byte because no context drawn here exceeds 255
    // bytes. The verify calls below take the bare context, so they succeed only if verify frames
    // it in the same way.
    Bytes pre = {0, static_cast<std::uint8_t>(ctx.size())};
    pre.insert(pre.end(), ctx.begin(), ctx.end());
    Bytes sig_ref(ref.sig_bytes), sig_avx(avx.sig_bytes);
    uint64_t len_ref = 0, len_avx = 0;
    ASSERT_EQ(ref.signature_internal(sig_ref.data(), &len_ref, msg.data(), msg.size(), pre.data(), pre.size(),
                                     rnd.data(), sk.data(), 0),
              0);
    ASSERT_EQ(avx.signature_internal(sig_avx.data(), &len_avx, msg.data(), msg.size(), pre.data(), pre.size(),
                                     rnd.data(), sk.data(), 0),
              0);
    EXPECT_EQ(len_avx, len_ref);
    EXPECT_EQ(to_hex(sig_avx), to_hex(sig_ref)) << "pure, trial " << trial;
    expect_verdicts(sig_ref, msg, ctx, pk, 0);
    // Corruptions: a flipped bit in c~, in z and in the hint area; another context.
    for (std::size_t pos : {std::size_t{0}, sig_ref.size() / 2, sig_ref.size() - 1}) {
      // A fresh copy each time, so exactly one bit differs from the valid signature.
      Bytes bad = sig_ref;
      // The mask has a single bit set and is never zero, so the byte really changes: a draw of 13
      // gives 13 % 8 = 5 and mask 0x20.
      bad[pos] ^= static_cast<std::uint8_t>(1u << (rng_() % 8));
      expect_verdicts(bad, msg, ctx, pk, -1);
    }
    Bytes other_ctx = ctx;
    other_ctx.push_back(0x01);
    // In trial 0 the context already has 255 bytes, so the longer one would pass the limit and is
    // left out. In the other trials it has at most 65.
    if (other_ctx.size() <= 255) {
      expect_verdicts(sig_ref, msg, other_ctx, pk, -1);
    }

    // Pre-hash signing with a random identifier and a digest of its length.
    const int hashid = 1 + static_cast<int>(rng_() % 12);
    // Random bytes can take the place of a real hash because the call receives the digest, not the
    // message. Its length must fit the identifier, for example 48 bytes for identifier 3.
    const Bytes digest = random_bytes(kDigestBytes[hashid]);
    ASSERT_EQ(ref.signature_pre_hash_internal(sig_ref.data(), &len_ref, digest.data(), digest.size(),
                                              ctx.data(), ctx.size(), rnd.data(), sk.data(), hashid),
              0);
    ASSERT_EQ(avx.signature_pre_hash_internal(sig_avx.data(), &len_avx, digest.data(), digest.size(),
                                              ctx.data(), ctx.size(), rnd.data(), sk.data(), hashid),
              0);
    EXPECT_EQ(to_hex(sig_avx), to_hex(sig_ref)) << "pre-hash " << hashid << ", trial " << trial;
    for (const MlDsaEngine *e : {&ref, &avx}) {
      EXPECT_EQ(e->verify_pre_hash_internal(sig_avx.data(), sig_avx.size(), digest.data(), digest.size(),
                                            ctx.data(), ctx.size(), pk.data(), hashid),
                0)
          << e->build;
      // hashid % 12 + 1 is the next identifier, with 12 wrapping to 1, so it never equals the one
      // signed. The digest length does not fit it either: a 28-byte digest for 5 is offered as 6,
      // which takes 32.
      EXPECT_EQ(e->verify_pre_hash_internal(sig_avx.data(), sig_avx.size(), digest.data(), digest.size(),
                                            ctx.data(), ctx.size(), pk.data(), hashid % 12 + 1),
                -1)
          << e->build;
    }

    // External mu.
    const Bytes mu = random_bytes(64);
    // The final argument 1 marks the input as mu itself. Mu already covers the message and
    // context, so no prefix is passed.
    ASSERT_EQ(
        ref.signature_internal(sig_ref.data(), &len_ref, mu.data(), 64, nullptr, 0, rnd.data(), sk.data(), 1),
        0);
    ASSERT_EQ(
        avx.signature_internal(sig_avx.data(), &len_avx, mu.data(), 64, nullptr, 0, rnd.data(), sk.data(), 1),
        0);
    EXPECT_EQ(to_hex(sig_avx), to_hex(sig_ref)) << "external mu, trial " << trial;
    for (const MlDsaEngine *e : {&ref, &avx}) {
      EXPECT_EQ(e->verify_extmu(sig_ref.data(), sig_ref.size(), mu.data(), pk.data()), 0) << e->build;
    }

    // Hedged signing and the signed-message form: each build opens the other's output.
    Bytes sm(avx.sig_bytes + msg.size());
    uint64_t smlen = 0;
    // This form takes no rnd, so the builds' outputs cannot be compared byte for byte; opening
    // them with the other build is the check instead.
    ASSERT_EQ(avx.sign(sm.data(), &smlen, msg.data(), msg.size(), ctx.data(), ctx.size(), sk.data()), 0);
    Bytes opened(sm.size());
    uint64_t mlen = 0;
    ASSERT_EQ(ref.open(opened.data(), &mlen, sm.data(), smlen, ctx.data(), ctx.size(), pk.data()), 0);
    EXPECT_EQ(Bytes(opened.begin(), opened.begin() + static_cast<std::ptrdiff_t>(mlen)), msg);
    ASSERT_EQ(ref.sign(sm.data(), &smlen, msg.data(), msg.size(), ctx.data(), ctx.size(), sk.data()), 0);
    ASSERT_EQ(avx.open(opened.data(), &mlen, sm.data(), smlen, ctx.data(), ctx.size(), pk.data()), 0);
  }
}

// Signatures that no signer made: random bytes, and valid signatures with malformed hint areas.
// Both builds must give the same verdict on each.
TEST_P(MlDsaCrossBuild, VerdictsOnForgedSignaturesAgree) {
  const MlDsaEngine &ref = pair_.portable, &avx = pair_.avx2;
  const Bytes seed = random_bytes(32), msg = random_bytes(40), rnd = random_bytes(32);
  Bytes pk(ref.pk_bytes), sk(ref.sk_bytes), sig(ref.sig_bytes);
  ASSERT_EQ(ref.keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  uint64_t siglen = 0;
  ASSERT_EQ(ref.signature_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, rnd.data(),
                                   sk.data(), 0),
            0);
  std::vector<Bytes> forged;
  for (int i = 0; i < 4; ++i) {
    forged.push_back(random_bytes(ref.sig_bytes));
  }
  for (int i = 0; i < 12; ++i) {
    Bytes s = sig;
    // Setting bit 0 keeps the mask non-zero, so the chosen byte always changes. The last 100 bytes
    // cover the whole hint area, which has 84, 61 and 83 bytes for sets 44, 65 and 87, and reach
    // into z.
    s[s.size() - 1 - rng_() % 100] ^= static_cast<std::uint8_t>(rng_() | 1);  // hint area and the end of z
    forged.push_back(s);
  }
  for (const Bytes &s : forged) {
    const int v_ref =
        ref.verify_internal(s.data(), s.size(), msg.data(), msg.size(), nullptr, 0, pk.data(), 0);
    const int v_avx =
        avx.verify_internal(s.data(), s.size(), msg.data(), msg.size(), nullptr, 0, pk.data(), 0);
    // Only agreement is asked for here; the verdict itself is not predicted.
    EXPECT_EQ(v_avx, v_ref);
  }
  // The untouched signature must pass, so the agreement above cannot come from an AVX2 build that
  // refuses everything. One byte less must fail.
  EXPECT_EQ(avx.verify_internal(sig.data(), sig.size(), msg.data(), msg.size(), nullptr, 0, pk.data(), 0), 0);
  EXPECT_EQ(avx.verify_internal(sig.data(), sig.size() - 1, msg.data(), msg.size(), nullptr, 0, pk.data(), 0),
            -1);
}

INSTANTIATE_TEST_SUITE_P(Sets, MlDsaCrossBuild, ::testing::Values(44, 65, 87),
                         [](const ::testing::TestParamInfo<int> &info) {
                           // Ends the test names in MlDsa44 and so on instead of a bare index.
                           return "MlDsa" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace vesk::test
