// SHA-2 against OpenSSL: the six one-shot digests and the streaming interface over all lengths up
// to three blocks plus one and random longer ones, split updates, the padding boundary, the
// caller-driven final_pad/compress form, truncated final_len, and context copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "openssl_ref.h"
#include "vesk/hash.h"

namespace {

using vesk::test::Bytes;
using vesk::test::evp_hash;
using vesk::test::message_lengths;
using vesk::test::random_bytes;

// One SHA-2 function over its context type: the init, the shared streaming operations of its
// family, its one-shot, its digest size and its OpenSSL counterpart.
template <class Ctx>
struct Sha2Function {
  const char *name;
  void (*init)(Ctx *);
  void (*update)(Ctx *, const void *, uint64_t);
  void (*compress)(Ctx *);
  void (*final_pad)(Ctx *);
  void (*final_len)(Ctx *, void *, uint64_t);
  void (*copy)(Ctx *, const Ctx *);
  void (*oneshot)(void *, const void *, uint64_t);
  size_t digest_len;
  const EVP_MD *(*md)();
};

using Sha256Family = Sha2Function<sha2_256_ctx>;
using Sha512Family = Sha2Function<sha2_512_ctx>;

const Sha256Family kSha256Functions[] = {
    {"SHA256", sha2_256_init, sha2_256_update, sha2_256_compress, sha2_256_final_pad, sha2_256_final_len,
     sha2_256_copy, sha2_256, 32, EVP_sha256},
    {"SHA224", sha2_224_init, sha2_256_update, sha2_256_compress, sha2_256_final_pad, sha2_256_final_len,
     sha2_256_copy, sha2_224, 28, EVP_sha224},
};
const Sha512Family kSha512Functions[] = {
    {"SHA512", sha2_512_init, sha2_512_update, sha2_512_compress, sha2_512_final_pad, sha2_512_final_len,
     sha2_512_copy, sha2_512, 64, EVP_sha512},
    {"SHA384", sha2_384_init, sha2_512_update, sha2_512_compress, sha2_512_final_pad, sha2_512_final_len,
     sha2_512_copy, sha2_384, 48, EVP_sha384},
    {"SHA512_224", sha2_512_224_init, sha2_512_update, sha2_512_compress, sha2_512_final_pad,
     sha2_512_final_len, sha2_512_copy, sha2_512_224, 28, EVP_sha512_224},
    {"SHA512_256", sha2_512_256_init, sha2_512_update, sha2_512_compress, sha2_512_final_pad,
     sha2_512_final_len, sha2_512_copy, sha2_512_256, 32, EVP_sha512_256},
};

template <class Ctx>
class Sha2Test : public ::testing::Test {
 protected:
  static constexpr size_t kBlock = sizeof(Ctx::block);
  std::mt19937_64 rng{0x5eed'2000 + kBlock};

  Bytes oneshot(const Sha2Function<Ctx> &f, const Bytes &msg) {
    Bytes out(f.digest_len);
    f.oneshot(out.data(), msg.data(), msg.size());
    return out;
  }

  Bytes streamed(const Sha2Function<Ctx> &f, const Bytes &msg, Ctx &ctx) {
    f.init(&ctx);
    for (size_t done = 0; done < msg.size();) {
      const size_t n = std::min<size_t>(msg.size() - done, rng() % (2 * kBlock + 2));
      f.update(&ctx, msg.data() + done, n);
      EXPECT_LT(ctx.block_len, kBlock);
      done += n;
    }
    EXPECT_EQ(ctx.total_len, msg.size());
    Bytes out(f.digest_len);
    f.final_len(&ctx, out.data(), out.size());
    return out;
  }

  void check_all_lengths(const Sha2Function<Ctx> &f) {
    for (size_t len : message_lengths(kBlock, rng)) {
      const Bytes msg = random_bytes(rng, len);
      const Bytes expect = evp_hash(f.md(), msg);
      ASSERT_EQ(oneshot(f, msg), expect) << f.name << " one-shot, length " << len;
      Ctx ctx;
      ASSERT_EQ(streamed(f, msg, ctx), expect) << f.name << " streamed, length " << len;
      // The digest is the leading bytes of state.
      ASSERT_EQ(0, std::memcmp(ctx.state, expect.data(), expect.size()));
    }
    const std::string abc = "abc";
    const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (const std::string &text : {abc, two_blocks}) {
      const Bytes msg(text.begin(), text.end());
      EXPECT_EQ(oneshot(f, msg), evp_hash(f.md(), msg)) << f.name << " \"" << text << "\"";
    }
  }

  // The longest message tail that pads into one block (55 bytes for SHA-256, 111 for SHA-512, as
  // the length field takes 8 or 16 bytes) and the shortest that needs two: final_pad compresses
  // the extra block itself and leaves the last one uncompressed, so state is unchanged by
  // final_pad exactly when one block suffices.
  void check_padding_boundary(const Sha2Function<Ctx> &f) {
    const size_t one_block_max = kBlock - 1 - kBlock / 8;
    for (size_t len : {one_block_max, one_block_max + 1, kBlock - 1, kBlock, kBlock + one_block_max,
                       kBlock + one_block_max + 1}) {
      const Bytes msg = random_bytes(rng, len);
      Ctx ctx;
      f.init(&ctx);
      f.update(&ctx, msg.data(), len);
      const Bytes before(ctx.state, ctx.state + sizeof ctx.state);
      f.final_pad(&ctx);
      const bool compressed = Bytes(ctx.state, ctx.state + sizeof ctx.state) != before;
      EXPECT_EQ(compressed, len % kBlock > one_block_max) << f.name << " length " << len;
      // Bit count in the last 8 bytes, big-endian.
      uint64_t bits = 0;
      for (size_t i = kBlock - 8; i < kBlock; ++i) {
        bits = (bits << 8) | ctx.block[i];
      }
      EXPECT_EQ(bits, 8 * len);
      f.compress(&ctx);
      EXPECT_EQ(Bytes(ctx.state, ctx.state + f.digest_len), evp_hash(f.md(), msg)) << f.name << " " << len;
    }
  }

  // An update that exactly fills the block compresses it at once.
  void check_exact_block(const Sha2Function<Ctx> &f) {
    const Bytes msg = random_bytes(rng, kBlock);
    Ctx ctx, manual;
    f.init(&ctx);
    f.update(&ctx, msg.data(), 10);
    f.update(&ctx, msg.data() + 10, kBlock - 10);
    EXPECT_EQ(ctx.block_len, 0u);
    f.init(&manual);
    std::memcpy(manual.block, msg.data(), kBlock);
    f.compress(&manual);
    EXPECT_EQ(0, std::memcmp(ctx.state, manual.state, sizeof ctx.state));
    EXPECT_EQ(manual.block_len, 0u);
    EXPECT_EQ(manual.total_len, 0u);  // compress leaves the counters alone
  }

  void check_truncated_final(const Sha2Function<Ctx> &f) {
    const Bytes msg = random_bytes(rng, 77);
    const Bytes full = evp_hash(f.md(), msg);
    for (size_t n : {size_t{0}, size_t{1}, size_t{16}, f.digest_len - 1}) {
      Ctx ctx;
      f.init(&ctx);
      f.update(&ctx, msg.data(), msg.size());
      Bytes out(n + 4, 0xA5);
      f.final_len(&ctx, out.data(), n);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + n), Bytes(full.begin(), full.begin() + n));
      EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0xA5));
    }
  }

  // copy moves the counters, the state and only the used part of the block; both contexts then
  // finish to the same digest.
  void check_copy(const Sha2Function<Ctx> &f) {
    for (size_t k : {size_t{0}, size_t{1}, size_t{17}, kBlock - 1}) {
      const Bytes prefix = random_bytes(rng, 2 * kBlock + k), suffix = random_bytes(rng, 50);
      Ctx src, dst;
      f.init(&src);
      f.update(&src, prefix.data(), prefix.size());
      ASSERT_EQ(src.block_len, k);
      std::memset(&dst, 0xCC, sizeof dst);
      f.copy(&dst, &src);
      EXPECT_EQ(dst.block_len, k);
      EXPECT_EQ(dst.total_len, src.total_len);
      EXPECT_EQ(0, std::memcmp(dst.state, src.state, sizeof dst.state));
      EXPECT_EQ(0, std::memcmp(dst.block, src.block, k));
      for (size_t i = k; i < kBlock; ++i) {
        ASSERT_EQ(dst.block[i], 0xCC) << "copy wrote block byte " << i;
      }
      Bytes all = prefix;
      all.insert(all.end(), suffix.begin(), suffix.end());
      Bytes a(f.digest_len), b(f.digest_len);
      f.update(&src, suffix.data(), suffix.size());
      f.update(&dst, suffix.data(), suffix.size());
      f.final_len(&src, a.data(), a.size());
      f.final_len(&dst, b.data(), b.size());
      EXPECT_EQ(a, evp_hash(f.md(), all));
      EXPECT_EQ(b, a);
    }
  }

  template <size_t n>
  void run_all(const Sha2Function<Ctx> (&functions)[n]) {
    for (const auto &f : functions) {
      SCOPED_TRACE(f.name);
      check_all_lengths(f);
      check_padding_boundary(f);
      check_exact_block(f);
      check_truncated_final(f);
      check_copy(f);
    }
  }
};

using Sha256Test = Sha2Test<sha2_256_ctx>;
using Sha512Test = Sha2Test<sha2_512_ctx>;

TEST_F(Sha256Test, Sha256AndSha224) { run_all(kSha256Functions); }
TEST_F(Sha512Test, Sha512Sha384Sha512_224Sha512_256) { run_all(kSha512Functions); }

}  // namespace
