// The fast path (the batched table this processor selects) against the portable path (every
// instruction-set variant off) on random keys, messages and contexts: key generation, then pure,
// internal and pre-hash signatures, hedged and deterministic, must be the same bytes on both
// paths, each path must accept the other's signatures, and both must refuse them with one bit
// flipped. The fast sets run every form in this suite; the small sets run one signature each in
// the slow suite, which compiles this file with VESK_SLHDSA_SLOW_SUITE.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/slhdsa/slhdsa_cases.h"

namespace vesk::test::slh {
namespace {

// The form decides which pair of entry points sign and verify call; the internal pair takes
// neither the context nor the hash name.
enum class Form { kPure, kInternal, kPreHash };

struct Signature {
  Form form;
  bool hedged;
};

// One key pair and one random generator serve a whole test: make_keys must run before check, since
// sign and verify read sk_ and pk_. Calls use the fast path except while a UsePath(portable())
// object is in scope.
class CrossPath : public testing::TestWithParam<SetCase> {
 protected:
  Bytes random_bytes(std::size_t len) {
    Bytes v(len);
    for (auto &b : v) {
      b = static_cast<std::uint8_t>(rng_());
    }
    return v;
  }

  static PathCase portable() { return {"portable", &slhdsa::kPortableBatch}; }

  // Keys from random seeds on both paths; they must agree.
  void make_keys() {
    const slh_param *prm = GetParam().prm;
    // One draw holds the three n-byte seeds, cut at 0, n and 2n, so both paths start from
    // identical input.
    const Bytes seeds = random_bytes(3 * prm->n);
    Bytes sk_fast(slh_sk_sz(prm)), pk_fast(slh_pk_sz(prm));
    sk_.assign(slh_sk_sz(prm), 0);
    pk_.assign(slh_pk_sz(prm), 0);
    ASSERT_EQ(slh_keygen_internal(sk_fast.data(), pk_fast.data(), seeds.data(), seeds.data() + prm->n,
                                  seeds.data() + 2 * prm->n, prm),
              0);
    {
      // The inner scope ends the portable path before the keys are compared.
      UsePath path(portable());
      ASSERT_EQ(slh_keygen_internal(sk_.data(), pk_.data(), seeds.data(), seeds.data() + prm->n,
                                    seeds.data() + 2 * prm->n, prm),
                0);
    }
    ASSERT_EQ(to_hex(sk_fast), to_hex(sk_));
    ASSERT_EQ(to_hex(pk_fast), to_hex(pk_));
  }

  // Signs on whichever path is active at the call. The result is a full-size buffer even when
  // signing fails; the length check then reports it.
  Bytes sign(const Signature &s, const Bytes &msg, const Bytes &ctx, const Bytes &addrnd, const char *ph) {
    const slh_param *prm = GetParam().prm;
    Bytes sig(slh_sig_sz(prm));
    // A null pointer selects deterministic signing.
    const std::uint8_t *rnd = s.hedged ? addrnd.data() : nullptr;
    std::size_t len = 0;
    switch (s.form) {
      case Form::kPure:
        len = slh_sign(sig.data(), msg.data(), msg.size(), ctx.data(), ctx.size(), sk_.data(), rnd, prm);
        break;
      case Form::kInternal:
        len = slh_sign_internal(sig.data(), msg.data(), msg.size(), sk_.data(), rnd, prm);
        break;
      case Form::kPreHash:
        len = hash_slh_sign(sig.data(), msg.data(), msg.size(), ctx.data(), ctx.size(), ph, sk_.data(), rnd,
                            prm);
        break;
    }
    // EXPECT rather than ASSERT, because ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(len, sig.size());
    return sig;
  }

  // Gives 1 for accepted and 0 for refused; the final -1 matches neither expectation in check.
  int verify(const Signature &s, const Bytes &msg, const Bytes &ctx, const Bytes &sig, const char *ph) {
    const slh_param *prm = GetParam().prm;
    switch (s.form) {
      case Form::kPure:
        return slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx.data(), ctx.size(), pk_.data(),
                          prm);
      case Form::kInternal:
        return slh_verify_internal(msg.data(), msg.size(), sig.data(), sig.size(), pk_.data(), prm);
      case Form::kPreHash:
        return hash_slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx.data(), ctx.size(), ph,
                               pk_.data(), prm);
    }
    return -1;
  }

  void check(const Signature &s) {
    // Lengths run from 0 to 299 for the message and 0 to 255 for the context, so both may be empty
    // and the context stays within its one-byte length field.
    const Bytes msg = random_bytes(rng_() % 300);
    const Bytes ctx = random_bytes(rng_() % 256);
    const Bytes addrnd = random_bytes(GetParam().prm->n);
    static const char *const kHashes[] = {"SHA2-256", "SHA2-512", "SHA3-256", "SHAKE-256", "SHA2-512/224"};
    // Drawn for every form, though only pre-hash uses it.
    const char *ph = kHashes[rng_() % 5];
    const std::string what = "form " + std::to_string(static_cast<int>(s.form)) +
                             (s.hedged ? " hedged" : "") + ", message " + std::to_string(msg.size()) +
                             ", context " + std::to_string(ctx.size()) + ", " + ph;
    const Bytes fast = sign(s, msg, ctx, addrnd, ph);
    Bytes portable_sig;
    {
      UsePath path(portable());
      portable_sig = sign(s, msg, ctx, addrnd, ph);
    }
    EXPECT_EQ(to_hex(fast), to_hex(portable_sig)) << what;

    Bytes corrupted = portable_sig;
    // The mask has exactly one bit set, so the copy always differs from the signature: a draw of
    // 10 gives 10 % 8 = 2 and flips 0x04.
    corrupted[rng_() % corrupted.size()] ^= static_cast<std::uint8_t>(1u << (rng_() % 8));
    EXPECT_EQ(verify(s, msg, ctx, portable_sig, ph), 1)
        << "fast path verifies the portable signature, " << what;
    EXPECT_EQ(verify(s, msg, ctx, corrupted, ph), 0) << "fast path, corrupted, " << what;
    // This one lives to the end of the function, so both remaining verifications run on the
    // portable path.
    UsePath path(portable());
    EXPECT_EQ(verify(s, msg, ctx, fast, ph), 1) << "portable path verifies the fast signature, " << what;
    EXPECT_EQ(verify(s, msg, ctx, corrupted, ph), 0) << "portable path, corrupted, " << what;
  }

  // A fixed seed per parameter set makes failures repeatable. For n = 16 and hp = 3 it is
  // 0x5eed0000 + 499. Sets that share n and hp share the sequence.
  std::mt19937_64 rng_{0x5eed0000u + static_cast<unsigned>(GetParam().prm->n * 31 + GetParam().prm->hp)};
  Bytes sk_, pk_;
};

TEST_P(CrossPath, EveryFormOnBothPaths) {
  make_keys();
  for (const Signature s :
       {Signature{Form::kPure, true}, Signature{Form::kPure, false}, Signature{Form::kInternal, true},
        Signature{Form::kPreHash, true}, Signature{Form::kPreHash, false}}) {
    check(s);
  }
}

std::vector<SetCase> sets_by_size(bool small) {
  std::vector<SetCase> out;
  for (const SetCase &c : all_sets()) {
    if (c.small == small) {
      out.push_back(c);
    }
  }
  return out;
}

#if !defined(VESK_SLHDSA_SLOW_SUITE)
INSTANTIATE_TEST_SUITE_P(FastSets, CrossPath, testing::ValuesIn(sets_by_size(false)), set_name);
#else
// The TEST_P above is still compiled here but has no sets, which GoogleTest would otherwise report
// as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CrossPath);

// A separate suite name lets the small sets run just the test below, without inheriting
// EveryFormOnBothPaths.
class SmallSetsCrossPath : public CrossPath {};

TEST_P(SmallSetsCrossPath, HedgedPureSignature) {
  make_keys();
  check({Form::kPure, true});
}

INSTANTIATE_TEST_SUITE_P(Slow, SmallSetsCrossPath, testing::ValuesIn(sets_by_size(true)), set_name);
#endif

}  // namespace
}  // namespace vesk::test::slh
