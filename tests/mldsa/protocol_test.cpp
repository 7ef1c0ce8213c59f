// The ML-DSA engine's protocol for every set and build: determinism and hedging, contexts,
// HashML-DSA prefix checks, external mu, signature tampering and lengths, the signed-message
// form and its opening, and the outputs left behind by every failure.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/mldsa/engines.h"
#include "vesk/engine/mldsa.h"
#include "vesk/hash.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Keys {
  Bytes pk, sk;
};

Keys keys_from_seed(const MlDsaEngine &e, std::uint8_t fill) {
  Keys k{Bytes(e.pk_bytes), Bytes(e.sk_bytes)};
  const Bytes seed(32, fill);
  EXPECT_EQ(e.keypair_internal(k.pk.data(), k.sk.data(), seed.data()), 0);
  return k;
}

bool all_zero(const Bytes &b) {
  for (auto v : b) {
    if (v != 0) {
      return false;
    }
  }
  return true;
}

// After a failed open of smlen bytes into out (filled with 0xFF before): the smlen - signature
// size message bytes are zero and every byte after them is untouched.
void expect_only_message_zeroed(const Bytes &out, std::uint64_t smlen, std::size_t sig_bytes) {
  const std::size_t message = smlen > sig_bytes ? static_cast<std::size_t>(smlen) - sig_bytes : 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], i < message ? 0 : 0xFF) << "byte " << i << " of m after opening " << smlen << " bytes";
  }
}

class MlDsaProtocol : public ::testing::TestWithParam<MlDsaEngine> {};

TEST_P(MlDsaProtocol, KeysAreDeterministicFromSeedAndRandomOtherwise) {
  const auto &e = GetParam();
  const Keys a = keys_from_seed(e, 1), b = keys_from_seed(e, 1), c = keys_from_seed(e, 2);
  EXPECT_EQ(a.pk, b.pk);
  EXPECT_EQ(a.sk, b.sk);
  EXPECT_NE(a.pk, c.pk);
  Keys r1{Bytes(e.pk_bytes), Bytes(e.sk_bytes)}, r2{Bytes(e.pk_bytes), Bytes(e.sk_bytes)};
  ASSERT_EQ(e.keypair(r1.pk.data(), r1.sk.data()), 0);
  ASSERT_EQ(e.keypair(r2.pk.data(), r2.sk.data()), 0);
  EXPECT_NE(r1.pk, r2.pk);
  // The secret key embeds tr = H(pk).
  std::uint8_t tr[64];
  mldsa_ref_shake256(tr, 64, r1.pk.data(), r1.pk.size());
  EXPECT_EQ(std::memcmp(tr, r1.sk.data() + 64, 64), 0);
}

TEST_P(MlDsaProtocol, HedgedSigningGivesDistinctValidSignatures) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 3);
  const Bytes msg = {'h', 'e', 'l', 'l', 'o'};
  Bytes s1(e.sig_bytes), s2(e.sig_bytes);
  uint64_t l1 = 0, l2 = 0;
  ASSERT_EQ(e.signature(s1.data(), &l1, msg.data(), msg.size(), nullptr, 0, k.sk.data()), 0);
  ASSERT_EQ(e.signature(s2.data(), &l2, msg.data(), msg.size(), nullptr, 0, k.sk.data()), 0);
  EXPECT_EQ(l1, e.sig_bytes);
  EXPECT_NE(s1, s2);
  EXPECT_EQ(e.verify(s1.data(), l1, msg.data(), msg.size(), nullptr, 0, k.pk.data()), 0);
  EXPECT_EQ(e.verify(s2.data(), l2, msg.data(), msg.size(), nullptr, 0, k.pk.data()), 0);
  // An empty message signs and verifies.
  ASSERT_EQ(e.signature(s1.data(), &l1, nullptr, 0, nullptr, 0, k.sk.data()), 0);
  EXPECT_EQ(e.verify(s1.data(), l1, nullptr, 0, nullptr, 0, k.pk.data()), 0);
}

TEST_P(MlDsaProtocol, ContextsBindTheSignature) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 4);
  const Bytes msg(33, 0x5A), ctx255(255, 0xC7), ctx256(256, 0xC7), other = {1, 2, 3};
  Bytes sig(e.sig_bytes);
  uint64_t siglen = 0;
  ASSERT_EQ(e.signature(sig.data(), &siglen, msg.data(), msg.size(), ctx255.data(), 255, k.sk.data()), 0);
  EXPECT_EQ(e.verify(sig.data(), siglen, msg.data(), msg.size(), ctx255.data(), 255, k.pk.data()), 0);
  EXPECT_EQ(e.verify(sig.data(), siglen, msg.data(), msg.size(), other.data(), other.size(), k.pk.data()),
            -1);
  EXPECT_EQ(e.verify(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0, k.pk.data()), -1);
  EXPECT_EQ(e.verify(sig.data(), siglen, msg.data(), msg.size(), ctx256.data(), 256, k.pk.data()), -1);
  EXPECT_EQ(
      e.verify_pre_hash_internal(sig.data(), siglen, msg.data(), 32, ctx255.data(), 255, k.pk.data(), 2), -1);
  // A 256-byte context is refused by signing: siglen 0 and the signature zeroed.
  Bytes refused(e.sig_bytes, 0xEE);
  uint64_t refused_len = 99;
  EXPECT_EQ(
      e.signature(refused.data(), &refused_len, msg.data(), msg.size(), ctx256.data(), 256, k.sk.data()), -1);
  EXPECT_EQ(refused_len, 0u);
  EXPECT_TRUE(all_zero(refused));
}

TEST_P(MlDsaProtocol, PreHashChecksIdentifierAndDigestLength) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 5);
  const Bytes digest(64, 0x11), rnd(32, 0);
  Bytes sig(e.sig_bytes);
  uint64_t siglen = 0;
  ASSERT_EQ(e.signature_pre_hash_internal(sig.data(), &siglen, digest.data(), 32, nullptr, 0, rnd.data(),
                                          k.sk.data(), 2),
            0);
  EXPECT_EQ(e.verify_pre_hash_internal(sig.data(), siglen, digest.data(), 32, nullptr, 0, k.pk.data(), 2), 0);
  EXPECT_EQ(e.verify_pre_hash_internal(sig.data(), siglen, digest.data(), 32, nullptr, 0, k.pk.data(), 8),
            -1);
  EXPECT_EQ(e.verify(sig.data(), siglen, digest.data(), 32, nullptr, 0, k.pk.data()), -1);
  struct Bad {
    const std::uint8_t *ph;
    uint64_t phlen;
    int id;
  };
  const Bad bad[] = {{digest.data(), 31, 2},  {digest.data(), 33, 2},  {nullptr, 32, 2},
                     {digest.data(), 32, 13}, {digest.data(), 32, -1}, {digest.data(), 64, 1},
                     {digest.data(), 32, 0},  {nullptr, 0, 0}};
  for (const auto &b : bad) {
    Bytes out(e.sig_bytes, 0xEE);
    uint64_t outlen = 7;
    EXPECT_EQ(e.signature_pre_hash_internal(out.data(), &outlen, b.ph, b.phlen, nullptr, 0, rnd.data(),
                                            k.sk.data(), b.id),
              -1)
        << b.phlen << " " << b.id;
    EXPECT_EQ(outlen, 0u);
    EXPECT_TRUE(all_zero(out));
    EXPECT_EQ(e.verify_pre_hash_internal(sig.data(), siglen, b.ph, b.phlen, nullptr, 0, k.pk.data(), b.id),
              -1);
  }
  // Identifier 0 would make the pure prefix 0 || ctxlen || ctx, which binds no digest: a pure
  // signature of the empty message must not pass as a pre-hash signature of any digest.
  const Bytes ctx = {9, 8, 7};
  ASSERT_EQ(e.signature(sig.data(), &siglen, nullptr, 0, ctx.data(), ctx.size(), k.sk.data()), 0);
  for (uint64_t phlen : {0, 32, 64}) {
    EXPECT_EQ(e.verify_pre_hash_internal(sig.data(), siglen, digest.data(), phlen, ctx.data(), ctx.size(),
                                         k.pk.data(), 0),
              -1)
        << phlen;
  }
}

// mu := SHAKE256(tr || 0 || 0 || m) signed externally verifies as a pure signature of m.
TEST_P(MlDsaProtocol, ExternalMuMatchesPureSigning) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 6);
  const Bytes msg(100, 0x42);
  Bytes input(k.sk.begin() + 64, k.sk.begin() + 128);
  input.push_back(0);
  input.push_back(0);
  input.insert(input.end(), msg.begin(), msg.end());
  std::uint8_t mu[64];
  mldsa_ref_shake256(mu, 64, input.data(), input.size());
  Bytes sig(e.sig_bytes);
  uint64_t siglen = 0;
  ASSERT_EQ(e.signature_extmu(sig.data(), &siglen, mu, k.sk.data()), 0);
  EXPECT_EQ(e.verify(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0, k.pk.data()), 0);
  EXPECT_EQ(e.verify_extmu(sig.data(), siglen, mu, k.pk.data()), 0);
  mu[0] ^= 1;
  EXPECT_EQ(e.verify_extmu(sig.data(), siglen, mu, k.pk.data()), -1);
}

TEST_P(MlDsaProtocol, TamperedSignaturesFail) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 7);
  const Bytes msg(10, 1);
  Bytes sig(e.sig_bytes + 1);
  uint64_t siglen = 0;
  ASSERT_EQ(e.signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, k.sk.data()), 0);
  auto verify = [&](const Bytes &s, uint64_t len) {
    return e.verify(s.data(), len, msg.data(), msg.size(), nullptr, 0, k.pk.data());
  };
  EXPECT_EQ(verify(sig, siglen), 0);
  EXPECT_EQ(verify(sig, siglen - 1), -1);
  EXPECT_EQ(verify(sig, siglen + 1), -1);
  const std::size_t ctilde_bytes = e.set == 44 ? 32 : e.set == 65 ? 48 : 64;
  const std::size_t omega = e.set == 44 ? 80 : e.set == 65 ? 55 : 75;
  const std::size_t hint_offset = e.sig_bytes - omega - (e.set == 44 ? 4 : e.set == 65 ? 6 : 8);
  for (std::size_t byte :
       {std::size_t{0}, ctilde_bytes - 1, ctilde_bytes, ctilde_bytes + 100, hint_offset - 1}) {
    for (int bit : {0, 7}) {
      Bytes bad = sig;
      bad[byte] ^= static_cast<std::uint8_t>(1u << bit);
      EXPECT_EQ(verify(bad, siglen), -1) << "byte " << byte << " bit " << bit;
    }
  }
  Bytes bad_count = sig;
  bad_count[e.sig_bytes - 1] = static_cast<std::uint8_t>(omega + 1);
  EXPECT_EQ(verify(bad_count, siglen), -1);
  const Bytes other = {2};
  EXPECT_EQ(e.verify(sig.data(), siglen, other.data(), other.size(), nullptr, 0, k.pk.data()), -1);
}

TEST_P(MlDsaProtocol, SignedMessagesOpenAndRejectCorruption) {
  const auto &e = GetParam();
  const Keys k = keys_from_seed(e, 8);
  const Bytes msg = {'s', 'i', 'g', 'n', 'e', 'd'};
  const Bytes ctx = {0xAB};
  Bytes sm(e.sig_bytes + msg.size());
  uint64_t smlen = 0;
  ASSERT_EQ(e.sign(sm.data(), &smlen, msg.data(), msg.size(), ctx.data(), ctx.size(), k.sk.data()), 0);
  ASSERT_EQ(smlen, e.sig_bytes + msg.size());
  EXPECT_EQ(Bytes(sm.begin() + e.sig_bytes, sm.end()), msg);
  Bytes m(smlen, 0xFF);
  uint64_t mlen = 0;
  ASSERT_EQ(e.open(m.data(), &mlen, sm.data(), smlen, ctx.data(), ctx.size(), k.pk.data()), 0);
  ASSERT_EQ(mlen, msg.size());
  EXPECT_EQ(Bytes(m.begin(), m.begin() + mlen), msg);
  // Opening in place.
  Bytes in_place = sm;
  ASSERT_EQ(e.open(in_place.data(), &mlen, in_place.data(), smlen, ctx.data(), ctx.size(), k.pk.data()), 0);
  EXPECT_EQ(Bytes(in_place.begin(), in_place.begin() + mlen), msg);
  // Corruption, a wrong context, or a too-short input: -1, mlen 0, and only the bytes a success
  // would have written (smlen - signature size, none for a short input) zeroed.
  Bytes corrupt = sm;
  corrupt[e.sig_bytes] ^= 1;
  const struct {
    const Bytes *sm;
    uint64_t len;
    const Bytes *ctx;
  } failures[] = {{&corrupt, smlen, &ctx}, {&sm, smlen, &msg}, {&sm, e.sig_bytes - 1, &ctx}};
  for (const auto &f : failures) {
    Bytes out(smlen, 0xFF);
    uint64_t outlen = 5;
    EXPECT_EQ(e.open(out.data(), &outlen, f.sm->data(), f.len, f.ctx->data(), f.ctx->size(), k.pk.data()),
              -1);
    EXPECT_EQ(outlen, 0u);
    expect_only_message_zeroed(out, f.len, e.sig_bytes);
  }
  // The message may already lie at sm + signature size.
  Bytes placed(e.sig_bytes + msg.size());
  std::memcpy(placed.data() + e.sig_bytes, msg.data(), msg.size());
  ASSERT_EQ(e.sign(placed.data(), &smlen, placed.data() + e.sig_bytes, msg.size(), nullptr, 0, k.sk.data()),
            0);
  EXPECT_EQ(e.open(m.data(), &mlen, placed.data(), smlen, nullptr, 0, k.pk.data()), 0);
  // A failed signing leaves smlen = mlen and the signature part zeroed.
  const Bytes ctx256(256, 1);
  Bytes failed(e.sig_bytes + msg.size(), 0xEE);
  EXPECT_EQ(e.sign(failed.data(), &smlen, msg.data(), msg.size(), ctx256.data(), 256, k.sk.data()), -1);
  EXPECT_EQ(smlen, msg.size());
  EXPECT_TRUE(all_zero(Bytes(failed.begin(), failed.begin() + e.sig_bytes)));
}

// Random signatures, public keys and signed messages of every length around the signature size
// are refused without crashing or reading outside their buffers (the sanitizer builds check
// the latter); opening clears only the message bytes it would have written.
TEST_P(MlDsaProtocol, RandomInputsAreRefused) {
  const auto &e = GetParam();
  std::mt19937 rng(static_cast<unsigned>(e.set));
  auto random_bytes = [&rng](std::size_t n) {
    Bytes b(n);
    for (auto &v : b) {
      v = static_cast<std::uint8_t>(rng());
    }
    return b;
  };
  const Keys k = keys_from_seed(e, 9);
  const Bytes msg = random_bytes(17);
  for (int round = 0; round < 20; ++round) {
    const Bytes sig = random_bytes(e.sig_bytes), pk = random_bytes(e.pk_bytes);
    EXPECT_EQ(e.verify(sig.data(), sig.size(), msg.data(), msg.size(), nullptr, 0, k.pk.data()), -1);
    EXPECT_EQ(e.verify(sig.data(), sig.size(), msg.data(), msg.size(), nullptr, 0, pk.data()), -1);
  }
  for (std::size_t len :
       {std::size_t{0}, std::size_t{1}, e.sig_bytes - 1, e.sig_bytes, e.sig_bytes + 1, e.sig_bytes + 40}) {
    const Bytes sm = random_bytes(len);
    Bytes m(len + 1, 0xFF);
    uint64_t mlen = 3;
    EXPECT_EQ(e.open(m.data(), &mlen, sm.data(), sm.size(), nullptr, 0, k.pk.data()), -1) << len;
    EXPECT_EQ(mlen, 0u);
    expect_only_message_zeroed(m, len, e.sig_bytes);
  }
}

// Signing and verification fit in a thread stack of the documented size (51, 78 and 120 KiB
// plus room for the test itself). Sanitizers enlarge frames, so the check runs in plain builds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VESK_TEST_SANITIZED 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(VESK_TEST_SANITIZED)
struct StackJob {
  const MlDsaEngine *engine;
  int result;
};
void *stack_job(void *arg) {
  auto *job = static_cast<StackJob *>(arg);
  const auto &e = *job->engine;
  std::vector<std::uint8_t> pk(e.pk_bytes), sk(e.sk_bytes), sig(e.sig_bytes);
  const std::uint8_t msg[3] = {1, 2, 3};
  uint64_t siglen = 0;
  job->result = e.keypair(pk.data(), sk.data()) |
                e.signature(sig.data(), &siglen, msg, sizeof msg, nullptr, 0, sk.data()) |
                e.verify(sig.data(), siglen, msg, sizeof msg, nullptr, 0, pk.data());
  return nullptr;
}
TEST_P(MlDsaProtocol, RunsWithinTheDocumentedStack) {
  const auto &e = GetParam();
  const std::size_t documented = e.set == 44 ? 51 * 1024 : e.set == 65 ? 78 * 1024 : 120 * 1024;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, documented + 32 * 1024);
  StackJob job{&e, -7};
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, stack_job, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.result, 0);
}
#endif

INSTANTIATE_TEST_SUITE_P(Engines, MlDsaProtocol, ::testing::ValuesIn(mldsa_engines()),
                         [](const auto &info) { return info.param.build + std::to_string(info.param.set); });

}  // namespace
}  // namespace vesk::test
