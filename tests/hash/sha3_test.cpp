// The SHA-3 / SHAKE interface against OpenSSL: SHA3-224/256/384/512 and SHAKE128/256 over all
// lengths up to three blocks plus one and random longer ones, split updates and split output,
// the block-boundary padding cases, and the bare permutation and block-wise absorb/squeeze.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "openssl_ref.h"
#include "vesk/hash.h"

namespace {

using vesk::test::Bytes;
using vesk::test::evp_hash;
using vesk::test::message_lengths;
using vesk::test::random_bytes;

struct Sha3Function {
  size_t digest_len;  // SHA-3 digest length, or the SHAKE strength
  bool xof;
  const EVP_MD *(*md)();
};

const Sha3Function kFunctions[] = {
    {28, false, EVP_sha3_224}, {32, false, EVP_sha3_256}, {48, false, EVP_sha3_384},
    {64, false, EVP_sha3_512}, {16, true, EVP_shake128},  {32, true, EVP_shake256},
};

class Sha3Test : public ::testing::TestWithParam<Sha3Function> {
 protected:
  size_t rate() const { return 200 - 2 * GetParam().digest_len; }
  // Output length used for the XOFs: across one block boundary.
  size_t out_len() const { return GetParam().xof ? rate() + 7 : GetParam().digest_len; }
  Bytes finish(sha3_ctx &ctx, size_t n) {
    Bytes out(n);
    if (GetParam().xof) {
      shake_out(&ctx, out.data(), n);
    } else {
      sha3_final(&ctx, out.data());
    }
    return out;
  }
  std::mt19937_64 rng{0x5eed'3000};
};

TEST_P(Sha3Test, OneShotAndStreamingMatchOpenSSL) {
  const Sha3Function &f = GetParam();
  for (size_t len : message_lengths(rate(), rng)) {
    const Bytes msg = random_bytes(rng, len);
    const Bytes expect = evp_hash(f.md(), msg, out_len());
    Bytes out(out_len());
    if (f.xof) {
      shake(out.data(), out.size(), msg.data(), len, f.digest_len);
    } else {
      sha3(out.data(), f.digest_len, msg.data(), len);
    }
    ASSERT_EQ(out, expect) << "one-shot, length " << len;
    sha3_ctx ctx;
    sha3_init(&ctx, f.digest_len);
    ASSERT_EQ(ctx.rate, rate());
    for (size_t done = 0; done < len;) {
      const size_t n = std::min<size_t>(len - done, rng() % (rate() + 3));
      sha3_update(&ctx, msg.data() + done, n);
      ASSERT_LT(ctx.pos, rate());
      done += n;
    }
    ASSERT_EQ(ctx.pos, len % rate());  // a full block is permuted at once
    ASSERT_EQ(finish(ctx, out_len()), expect) << "streamed, length " << len;
  }
}

// The byte-aligned message of the NIST FIPS 202 examples: 1600 bits of 0xA3 (200 bytes, more
// than one block at every rate).
TEST_P(Sha3Test, Fips202ExampleMessage) {
  const Sha3Function &f = GetParam();
  const Bytes msg(200, 0xA3);
  Bytes out(out_len());
  if (f.xof) {
    shake(out.data(), out.size(), msg.data(), msg.size(), f.digest_len);
  } else {
    sha3(out.data(), f.digest_len, msg.data(), msg.size());
  }
  EXPECT_EQ(out, evp_hash(f.md(), msg, out_len()));
}

// SHAKE output in pieces of any sizes continues one stream: 10 + 300 bytes equal 310 bytes, and
// random splits equal OpenSSL's output.
class ShakeTest : public Sha3Test {};

TEST_P(ShakeTest, SplitOutput) {
  const Sha3Function &f = GetParam();
  const Bytes msg = random_bytes(rng, 50);
  sha3_ctx ctx;
  sha3_init(&ctx, f.digest_len);
  sha3_update(&ctx, msg.data(), msg.size());
  Bytes out(310);
  shake_out(&ctx, out.data(), 10);
  EXPECT_EQ(ctx.digest_len, 0u);
  shake_out(&ctx, out.data() + 10, 300);
  EXPECT_EQ(out, evp_hash(f.md(), msg, 310));
  for (int trial = 0; trial < 20; ++trial) {
    const size_t total = rng() % (3 * rate());
    sha3_init(&ctx, f.digest_len);
    sha3_update(&ctx, msg.data(), msg.size());
    Bytes pieces(total);
    for (size_t done = 0; done < total;) {
      const size_t n = std::min<size_t>(total - done, rng() % (rate() + 3));
      shake_out(&ctx, pieces.data() + done, n);
      done += n;
    }
    EXPECT_EQ(pieces, evp_hash(f.md(), msg, total)) << total;
  }
  // The one-shot equals init, update and one shake_out.
  Bytes direct(64), via_ctx(64);
  shake(direct.data(), 64, msg.data(), msg.size(), f.digest_len);
  sha3_init(&ctx, f.digest_len);
  sha3_update(&ctx, msg.data(), msg.size());
  shake_out(&ctx, via_ctx.data(), 64);
  EXPECT_EQ(direct, via_ctx);
}

// pos = rate - 1 puts suffix | 0x80 into the last rate byte; seen by undoing the permutation-free
// part: the padded block XORed into a zero state before the final permutation.
TEST_P(Sha3Test, PaddingInLastRateByte) {
  const Sha3Function &f = GetParam();
  const Bytes zeros(rate() - 1, 0);
  sha3_ctx ctx;
  sha3_init(&ctx, f.digest_len);
  sha3_update(&ctx, zeros.data(), zeros.size());
  ASSERT_EQ(ctx.pos, rate() - 1);
  uint64_t expect[25] = {};
  reinterpret_cast<uint8_t *>(expect)[rate() - 1] = f.xof ? 0x9F : 0x86;
  keccak_f1600(expect);
  Bytes out(f.xof ? 8 : f.digest_len);
  if (f.xof) {
    shake_out(&ctx, out.data(), out.size());
  } else {
    sha3_final(&ctx, out.data());
  }
  EXPECT_EQ(0, std::memcmp(out.data(), expect, out.size()));
  EXPECT_EQ(0, std::memcmp(ctx.state, expect, sizeof expect));
}

std::string function_name(const ::testing::TestParamInfo<Sha3Function> &info) {
  return std::string(info.param.xof ? "SHAKE" : "SHA3_") +
         std::to_string(info.param.xof ? 8 * info.param.digest_len * 4 : 8 * info.param.digest_len);
}
INSTANTIATE_TEST_SUITE_P(Functions, Sha3Test, ::testing::ValuesIn(kFunctions), function_name);
INSTANTIATE_TEST_SUITE_P(Functions, ShakeTest, ::testing::Values(kFunctions[4], kFunctions[5]),
                         function_name);

TEST(KeccakPermutation, ExportedFormsAgree) {
  std::mt19937_64 rng(0x5eed'3001);
  for (int trial = 0; trial < 20; ++trial) {
    uint64_t a[25], b[25], c[25];
    for (auto &lane : a) {
      lane = rng();
    }
    std::memcpy(b, a, sizeof a);
    std::memcpy(c, a, sizeof a);
    keccak_f1600(a);
    KeccakF1600(b);
    mldsa_ref_keccakf1600_permute(c);
    ASSERT_EQ(0, std::memcmp(a, b, sizeof a));
    ASSERT_EQ(0, std::memcmp(a, c, sizeof a));
  }
}

// SHAKE128 and SHA3-256 built from SHA3_absorb, the padding and SHA3_squeeze, with the output
// taken in one call and in two calls (the second one permuting first, as no position is kept).
TEST(Sha3BlockRoutines, AbsorbAndSqueezeBuildTheSponge) {
  std::mt19937_64 rng(0x5eed'3002);
  struct Case {
    size_t rate;
    uint8_t suffix;
    const EVP_MD *(*md)();
  };
  for (const Case &c : {Case{168, 0x1F, EVP_shake128}, Case{136, 0x1F, EVP_shake256}}) {
    for (size_t len : {size_t{0}, size_t{5}, c.rate - 1, c.rate, c.rate + 1, 3 * c.rate + 11}) {
      const Bytes msg = random_bytes(rng, len);
      uint64_t st[25] = {};
      const size_t left = SHA3_absorb(st, msg.data(), len, c.rate);
      ASSERT_EQ(left, len % c.rate);
      Bytes last(c.rate, 0);
      if (left > 0) {
        std::memcpy(last.data(), msg.data() + (len - left), left);
      }
      last[left] ^= c.suffix;
      last[c.rate - 1] ^= 0x80;
      EXPECT_EQ(SHA3_absorb(st, last.data(), c.rate, c.rate), 0u);
      // SHA3_absorb has permuted the padded block: squeeze without a leading permutation.
      uint64_t st2[25];
      std::memcpy(st2, st, sizeof st);
      const size_t total = 2 * c.rate + 13;
      Bytes one(total);
      SHA3_squeeze(st, one.data(), total, c.rate, 0);
      EXPECT_EQ(one, evp_hash(c.md(), msg, total)) << len;
      Bytes two(total);
      SHA3_squeeze(st2, two.data(), c.rate, c.rate, 0);
      SHA3_squeeze(st2, two.data() + c.rate, total - c.rate, c.rate, 1);
      EXPECT_EQ(two, one) << len;
    }
  }
}

}  // namespace
