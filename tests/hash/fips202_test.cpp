// The FIPS 202 services of the four lattice-engine builds against OpenSSL's SHA3-256, SHA3-512,
// SHAKE128 and SHAKE256: one-shots, absorb-once with block squeezes, the incremental ML-DSA form,
// the 4-way forms against the single-state ones, the byte helpers, and the portable against the
// AVX2 permutation.
#include "fips202/fips202.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "openssl_ref.h"
#include "vesk/hash.h"

namespace {

using vesk::test::Bytes;
using vesk::test::evp_hash;
using vesk::test::message_lengths;
using vesk::test::random_bytes;

// The operations shared by the two ML-KEM builds.
struct MlkemBuild {
  // The build macro fills these fields by position, so the order here and in the macro must change
  // together. permute and permute_x4 have the same type, so swapping them would still compile.
  const char *name;
  // Read by runnable(): a build with this set is skipped where AVX2 is not usable.
  bool avx2;
  void (*permute)(uint64_t *);
  void (*permute_x4)(uint64_t *);
  // The two integers are a byte offset into the 200-byte state and a length, in that order; both
  // have the same type, so the compiler cannot catch a swap.
  void (*xor_bytes)(uint64_t *, const uint8_t *, uint32_t, uint32_t);
  void (*extract_bytes)(const uint64_t *, uint8_t *, uint32_t, uint32_t);
  // One offset and one length serve all four states, and each state has its own data pointer.
  void (*xor_bytes_x4)(uint64_t *, const uint8_t *, const uint8_t *, const uint8_t *, const uint8_t *,
                       uint32_t, uint32_t);
  void (*extract_bytes_x4)(const uint64_t *, uint8_t *, uint8_t *, uint8_t *, uint8_t *, uint32_t, uint32_t);
  void (*shake128_init)(keccak_state *);
  void (*shake128_absorb_once)(keccak_state *, const uint8_t *, size_t);
  // The size counts whole 168-byte blocks, not bytes, unlike the output length of shake256 below.
  void (*shake128_squeezeblocks)(uint8_t *, size_t, keccak_state *);
  void (*shake128_release)(keccak_state *);
  void (*shake128x4_init)(keccak_state_x4 *);
  void (*shake128x4_absorb_once)(keccak_state_x4 *, const uint8_t *, const uint8_t *, const uint8_t *,
                                 const uint8_t *, size_t);
  void (*shake128x4_squeezeblocks)(uint8_t *, uint8_t *, uint8_t *, uint8_t *, size_t, keccak_state_x4 *);
  void (*shake128x4_release)(keccak_state_x4 *);
  void (*shake256)(uint8_t *, size_t, const uint8_t *, size_t);
  void (*shake256x4)(uint8_t *, uint8_t *, uint8_t *, uint8_t *, size_t, const uint8_t *, const uint8_t *,
                     const uint8_t *, const uint8_t *, size_t);
  void (*sha3_256)(uint8_t *, const uint8_t *, size_t);
  void (*sha3_512)(uint8_t *, const uint8_t *, size_t);
};

// F(name) spells the function of one build: the exported C name or the internal C++ member.
// clang-format off
#define VESK_MLKEM_BUILD(label, is_avx2, F)                                                        \
  MlkemBuild{label, is_avx2, F(keccakf1600_permute), F(keccakf1600x4_permute),                    \
             F(keccakf1600_xor_bytes), F(keccakf1600_extract_bytes), F(keccakf1600x4_xor_bytes),  \
             F(keccakf1600x4_extract_bytes), F(shake128_init), F(shake128_absorb_once),           \
             F(shake128_squeezeblocks), F(shake128_release), F(shake128x4_init),                  \
             F(shake128x4_absorb_once), F(shake128x4_squeezeblocks), F(shake128x4_release),       \
             F(shake256), F(shake256x4), F(sha3_256), F(sha3_512)}
// clang-format on

struct MldsaBuild {
  // Filled by position from the macro below, as in MlkemBuild; the array fields take their
  // SHAKE128 function first and their SHAKE256 function second.
  const char *name;
  bool avx2;
  void (*permute)(uint64_t *);
  void (*permute_x4)(uint64_t *);
  void (*xor_bytes)(uint64_t *, const uint8_t *, uint32_t, uint32_t);
  void (*extract_bytes)(const uint64_t *, uint8_t *, uint32_t, uint32_t);
  // Index 0 is SHAKE128 and index 1 is SHAKE256 in this and the other two-element tables, so a
  // test can loop over f and use the same body for both functions.
  void (*init[2])(mld_shake_ctx *);
  void (*absorb[2])(mld_shake_ctx *, const uint8_t *, size_t);
  void (*finalize[2])(mld_shake_ctx *);
  // The size is in bytes and may be any value, whereas x4_squeezeblocks below counts blocks of the
  // function's rate.
  void (*squeeze[2])(uint8_t *, size_t, mld_shake_ctx *);
  void (*release[2])(mld_shake_ctx *);
  void (*shake256)(uint8_t *, size_t, const uint8_t *, size_t);
  void (*x4_init[2])(keccak_state_x4 *);
  void (*x4_absorb_once[2])(keccak_state_x4 *, const uint8_t *, const uint8_t *, const uint8_t *,
                            const uint8_t *, size_t);
  void (*x4_squeezeblocks[2])(uint8_t *, uint8_t *, uint8_t *, uint8_t *, size_t, keccak_state_x4 *);
  void (*x4_release[2])(keccak_state_x4 *);
};

// clang-format off
#define VESK_MLDSA_BUILD(label, is_avx2, F)                                                        \
  MldsaBuild{label, is_avx2, F(keccakf1600_permute), F(keccakf1600x4_permute),                    \
             F(keccakf1600_xor_bytes), F(keccakf1600_extract_bytes),                              \
             {F(shake128_init), F(shake256_init)}, {F(shake128_absorb), F(shake256_absorb)},      \
             {F(shake128_finalize), F(shake256_finalize)}, {F(shake128_squeeze), F(shake256_squeeze)}, \
             {F(shake128_release), F(shake256_release)}, F(shake256),                             \
             {F(shake128x4_init), F(shake256x4_init)},                                            \
             {F(shake128x4_absorb_once), F(shake256x4_absorb_once)},                              \
             {F(shake128x4_squeezeblocks), F(shake256x4_squeezeblocks)},                          \
             {F(shake128x4_release), F(shake256x4_release)}}
// clang-format on

#define VESK_MLKEM_REF(name) mlkem_ref_##name
#define VESK_MLKEM_AVX2(name) mlkem_avx2_##name
#define VESK_MLDSA_REF(name) mldsa_ref_##name
#define VESK_MLDSA_AVX2(name) mldsa_avx2_##name
// The expansion is used as a plain function pointer, which works only while the named members are
// static.
#define VESK_MLKEM_REF_CXX(name) vesk::fips202::MlkemRefHash::name
#define VESK_MLKEM_AVX2_CXX(name) vesk::fips202::MlkemAvx2Hash::name
#define VESK_MLDSA_REF_CXX(name) vesk::fips202::MldsaRefHash::name
#define VESK_MLDSA_AVX2_CXX(name) vesk::fips202::MldsaAvx2Hash::name

// The exported C functions of each build, and the C++ structs of fips202/fips202.h.
const MlkemBuild kMlkemBuilds[] = {
    VESK_MLKEM_BUILD("mlkem_ref", false, VESK_MLKEM_REF),
    VESK_MLKEM_BUILD("mlkem_avx2", true, VESK_MLKEM_AVX2),
    VESK_MLKEM_BUILD("MlkemRefHash", false, VESK_MLKEM_REF_CXX),
    VESK_MLKEM_BUILD("MlkemAvx2Hash", true, VESK_MLKEM_AVX2_CXX),
};
const MldsaBuild kMldsaBuilds[] = {
    VESK_MLDSA_BUILD("mldsa_ref", false, VESK_MLDSA_REF),
    VESK_MLDSA_BUILD("mldsa_avx2", true, VESK_MLDSA_AVX2),
    VESK_MLDSA_BUILD("MldsaRefHash", false, VESK_MLDSA_REF_CXX),
    VESK_MLDSA_BUILD("MldsaAvx2Hash", true, VESK_MLDSA_AVX2_CXX),
};

// SHAKE128 and SHAKE256, indexed as the ML-DSA build tables are.
const size_t kShakeRate[2] = {168, 136};
// Must keep the order of kShakeRate and of the function tables: 0 selects SHAKE128, any other
// index SHAKE256.
const EVP_MD *shake_md(int i) { return i == 0 ? EVP_shake128() : EVP_shake256(); }

// A template because both build structs carry the avx2 flag. A portable build passes without the
// processor being queried.
template <class Build>
bool runnable(const Build &b) {
  return !b.avx2 || vesk::cpu::avx2_usable();
}

// Lengths on both sides of the first two block edges, then one well past them. For rate 136 they
// are 0, 1, 135, 136, 137, 271, 272, 273 and 697, the last ending 17 bytes into a sixth block.
std::vector<size_t> output_lengths(size_t rate) {
  return {0, 1, rate - 1, rate, rate + 1, 2 * rate - 1, 2 * rate, 2 * rate + 1, 5 * rate + 17};
}

// True for n = 0, since there is no byte to contradict it.
bool all_zero(const uint8_t *p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

class MlkemFips202 : public ::testing::TestWithParam<MlkemBuild> {
 protected:
  // A skip raised in SetUp keeps the test body from running, so AVX2 functions are not reached on
  // a processor that would fault on their instructions.
  void SetUp() override {
    if (!runnable(GetParam())) {
      GTEST_SKIP() << "processor lacks AVX2";
    }
  }
  // GoogleTest makes a new fixture object for each test, so the sequence restarts from this seed
  // and a failure repeats whichever other tests are run.
  std::mt19937_64 rng{0x5eed'0001};
};

class MldsaFips202 : public ::testing::TestWithParam<MldsaBuild> {
 protected:
  void SetUp() override {
    if (!runnable(GetParam())) {
      GTEST_SKIP() << "processor lacks AVX2";
    }
  }
  std::mt19937_64 rng{0x5eed'0002};
};

TEST_P(MlkemFips202, OneShotsMatchOpenSSLForEveryLength) {
  const MlkemBuild &b = GetParam();
  // SHA3-256 and SHAKE256 both have a rate of 136 bytes (200 less twice 32), so one list of
  // lengths reaches the block edges of both.
  for (size_t len : message_lengths(136, rng)) {
    const Bytes msg = random_bytes(rng, len);
    uint8_t out[64];
    b.sha3_256(out, msg.data(), len);
    ASSERT_EQ(Bytes(out, out + 32), evp_hash(EVP_sha3_256(), msg)) << "SHA3-256, length " << len;
    b.shake256(out, 64, msg.data(), len);
    ASSERT_EQ(Bytes(out, out + 64), evp_hash(EVP_shake256(), msg, 64)) << "SHAKE256, length " << len;
  }
  // SHA3-512 needs its own list: its rate is 200 - 2 * 64 = 72 bytes, so its block edges fall
  // elsewhere.
  for (size_t len : message_lengths(72, rng)) {
    const Bytes msg = random_bytes(rng, len);
    uint8_t out[64];
    b.sha3_512(out, msg.data(), len);
    ASSERT_EQ(Bytes(out, out + 64), evp_hash(EVP_sha3_512(), msg)) << "SHA3-512, length " << len;
  }
}

TEST_P(MlkemFips202, Shake256OutputLengthsAcrossBlocks) {
  const MlkemBuild &b = GetParam();
  const Bytes msg = random_bytes(rng, 33);
  for (size_t outlen : output_lengths(136)) {
    // The eight extra bytes are a guard behind the output. They also keep the buffer non-empty
    // when outlen is 0.
    Bytes out(outlen + 8, 0xA5);
    b.shake256(out.data(), outlen, msg.data(), msg.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + outlen), evp_hash(EVP_shake256(), msg, outlen)) << outlen;
    EXPECT_EQ(Bytes(out.end() - 8, out.end()), Bytes(8, 0xA5)) << "wrote past " << outlen;
  }
}

TEST_P(MlkemFips202, Shake128AbsorbOnceAndSqueezeBlocks) {
  const MlkemBuild &b = GetParam();
  for (size_t len : message_lengths(168, rng)) {
    const Bytes msg = random_bytes(rng, len);
    keccak_state st;
    std::memset(&st, 0xEE, sizeof st);  // absorb-once must not depend on the old contents
    b.shake128_init(&st);
    b.shake128_absorb_once(&st, msg.data(), len);
    Bytes out(3 * 168);
    b.shake128_squeezeblocks(out.data(), 1, &st);  // one block, then two more: one stream
    b.shake128_squeezeblocks(out.data() + 168, 2, &st);
    ASSERT_EQ(out, evp_hash(EVP_shake128(), msg, out.size())) << "length " << len;
    b.shake128_release(&st);
    // The check goes over the raw bytes of the whole struct, so release has to clear all of it and
    // not just the lanes that were used.
    ASSERT_TRUE(all_zero(reinterpret_cast<uint8_t *>(&st), sizeof st));
  }
}

// The padding of absorb-once, seen in the state: r - 1 bytes put the single byte domain | 0x80 at
// r - 1; r bytes cost one permutation and the padding fills a block of its own.
TEST_P(MlkemFips202, AbsorbOncePaddingEdges) {
  const MlkemBuild &b = GetParam();
  const Bytes zeros(168, 0);
  // Left uninitialised and not passed to init, so the checks below hold only if absorb-once sets
  // all 25 lanes itself.
  keccak_state st;
  b.shake128_absorb_once(&st, zeros.data(), 167);
  uint8_t bytes[200];
  // Absorb-once leaves the last padded block XORed in but not yet permuted; the first squeeze does
  // that. This is why the padding can be read straight from the state here.
  b.extract_bytes(st.s, bytes, 0, 200);
  // The SHAKE domain byte 0x1F and the final bit 0x80 meet in one byte: 0x1F | 0x80 = 0x9F.
  EXPECT_EQ(bytes[167], 0x9F);
  EXPECT_TRUE(all_zero(bytes, 167));
  // Bytes 168 to 199 are the capacity. No input is XORed there, and they stay zero because no
  // permutation has run yet.
  EXPECT_TRUE(all_zero(bytes + 168, 32));

  // The same state is used again without a reset, so anything left over from the first absorb
  // would show in the comparison below.
  b.shake128_absorb_once(&st, zeros.data(), 168);
  // XORing a block of zeros into a zero state changes nothing, so one permutation of zeros stands
  // for the whole first block. The padding then goes in by hand, 0x1F at byte 0 and 0x80 at byte
  // 167, with no permutation after it.
  uint64_t expect[25] = {};
  b.permute(expect);
  const uint8_t pad[2] = {0x1F, 0x80};
  b.xor_bytes(expect, &pad[0], 0, 1);
  b.xor_bytes(expect, &pad[1], 167, 1);
  EXPECT_EQ(0, std::memcmp(expect, st.s, sizeof expect));
}

TEST_P(MlkemFips202, FourWayShake128MatchesSingle) {
  const MlkemBuild &b = GetParam();
  // 167, 168 and 169 surround the block edge, and 400 is two whole blocks and 64 bytes. The casts
  // give the list a single element type, which the loop needs.
  for (size_t len : {size_t{0}, size_t{34}, size_t{167}, size_t{168}, size_t{169}, size_t{400}}) {
    Bytes in[4], out[4];
    for (auto &x : in) {
      x = random_bytes(rng, len);
    }
    for (auto &x : out) {
      x.assign(3 * 168, 0);
    }
    keccak_state_x4 st;
    b.shake128x4_init(&st);
    b.shake128x4_absorb_once(&st, in[0].data(), in[1].data(), in[2].data(), in[3].data(), len);
    b.shake128x4_squeezeblocks(out[0].data(), out[1].data(), out[2].data(), out[3].data(), 2, &st);
    // Continues the same four streams: the first call wrote two blocks, so the third starts at 2 *
    // 168 = 336.
    b.shake128x4_squeezeblocks(out[0].data() + 336, out[1].data() + 336, out[2].data() + 336,
                               out[3].data() + 336, 1, &st);
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(out[j], evp_hash(EVP_shake128(), in[j], out[j].size())) << "state " << j << " length " << len;
    }
    b.shake128x4_release(&st);
    EXPECT_TRUE(all_zero(reinterpret_cast<uint8_t *>(&st), sizeof st));
  }
  // Four equal inputs: four equal outputs.
  const Bytes same = random_bytes(rng, 34);
  keccak_state_x4 st;
  Bytes out[4];
  for (auto &x : out) {
    x.assign(168, 0);
  }
  b.shake128x4_absorb_once(&st, same.data(), same.data(), same.data(), same.data(), same.size());
  b.shake128x4_squeezeblocks(out[0].data(), out[1].data(), out[2].data(), out[3].data(), 1, &st);
  for (int j = 1; j < 4; ++j) {
    EXPECT_EQ(out[j], out[0]);
  }
}

TEST_P(MlkemFips202, FourWayShake256OneShot) {
  const MlkemBuild &b = GetParam();
  // With 135 bytes the domain byte and the final bit share the last byte of the block, with 136
  // the padding needs a block of its own, and 300 is two blocks and 28 bytes.
  for (size_t inlen : {size_t{0}, size_t{33}, size_t{135}, size_t{136}, size_t{137}, size_t{300}}) {
    Bytes in[4];
    for (auto &x : in) {
      x = random_bytes(rng, inlen);
    }
    for (size_t outlen : output_lengths(136)) {
      Bytes out[4];
      for (auto &x : out) {
        x.assign(outlen + 8, 0xA5);
      }
      b.shake256x4(out[0].data(), out[1].data(), out[2].data(), out[3].data(), outlen, in[0].data(),
                   in[1].data(), in[2].data(), in[3].data(), inlen);
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Bytes(out[j].begin(), out[j].begin() + outlen), evp_hash(EVP_shake256(), in[j], outlen))
            << "state " << j << " in " << inlen << " out " << outlen;
        // The guard is checked for each of the four outputs, since an overrun could affect one
        // buffer alone.
        EXPECT_EQ(Bytes(out[j].end() - 8, out[j].end()), Bytes(8, 0xA5)) << "wrote past " << outlen;
      }
    }
  }
}

TEST_P(MldsaFips202, IncrementalMatchesOpenSSLForEveryLength) {
  const MldsaBuild &b = GetParam();
  for (int f = 0; f < 2; ++f) {
    for (size_t len : message_lengths(kShakeRate[f], rng)) {
      const Bytes msg = random_bytes(rng, len);
      // Not cleared first, so init has to set both the lanes and the position.
      mld_shake_ctx ctx;
      b.init[f](&ctx);
      b.absorb[f](&ctx, msg.data(), len);
      b.finalize[f](&ctx);
      // Two blocks and one byte, 337 for SHAKE128 and 273 for SHAKE256, so a single squeeze call
      // has to permute between blocks and stop inside the third.
      Bytes out(2 * kShakeRate[f] + 1);
      b.squeeze[f](out.data(), out.size(), &ctx);
      ASSERT_EQ(out, evp_hash(shake_md(f), msg, out.size()))
          << "SHAKE" << (f ? 256 : 128) << " length " << len;
      b.release[f](&ctx);
      ASSERT_TRUE(all_zero(reinterpret_cast<uint8_t *>(&ctx), sizeof ctx));
    }
  }
  // The one-shot has its own code path to check. Its 200 output bytes are one block of 136 and 64
  // bytes of the next.
  for (size_t len : message_lengths(136, rng)) {
    const Bytes msg = random_bytes(rng, len);
    Bytes out(200);
    b.shake256(out.data(), out.size(), msg.data(), len);
    ASSERT_EQ(out, evp_hash(EVP_shake256(), msg, out.size())) << "one-shot SHAKE256, length " << len;
  }
}

// Any split of the input into absorbs and of the output into squeezes gives the one-shot bytes.
TEST_P(MldsaFips202, SplitAbsorbAndSqueeze) {
  const MldsaBuild &b = GetParam();
  for (int f = 0; f < 2; ++f) {
    const size_t r = kShakeRate[f];
    for (int trial = 0; trial < 40; ++trial) {
      // Lengths run from 0 to 4r - 1. An empty message skips the absorb loop entirely, so finalize
      // then follows init directly.
      const Bytes msg = random_bytes(rng, rng() % (4 * r));
      const size_t outlen = rng() % (4 * r);
      mld_shake_ctx ctx;
      b.init[f](&ctx);
      for (size_t done = 0; done < msg.size();) {
        // A piece has 0 to r + 1 bytes. An empty one makes no progress and simply tests a
        // zero-length absorb; r + 1 fills a block and spills over from any position.
        const size_t n = std::min<size_t>(msg.size() - done, rng() % (r + 2));
        b.absorb[f](&ctx, msg.data() + done, n);
        // The invariant between absorbs: a block is permuted as soon as it is full, so pos never
        // rests at r. Finalize depends on this to have room for its domain byte.
        ASSERT_LT(ctx.pos, r);
        done += n;
      }
      // Ends the absorbing, and has to come exactly once between the last absorb and the first
      // squeeze.
      b.finalize[f](&ctx);
      Bytes out(outlen);
      for (size_t done = 0; done < outlen;) {
        // Squeezes are cut the same way, so a call may start in the middle of a block, cross into
        // the next one or ask for nothing.
        const size_t n = std::min<size_t>(outlen - done, rng() % (r + 2));
        b.squeeze[f](out.data() + done, n, &ctx);
        done += n;
      }
      ASSERT_EQ(out, evp_hash(shake_md(f), msg, outlen)) << "trial " << trial;
      b.release[f](&ctx);
    }
  }
}

// An absorb that ends on a block boundary has permuted that block: pos is 0 and the padding of
// finalize goes into a fresh block.
TEST_P(MldsaFips202, AbsorbEndingOnBlockBoundary) {
  const MldsaBuild &b = GetParam();
  for (int f = 0; f < 2; ++f) {
    const size_t r = kShakeRate[f];
    const Bytes msg = random_bytes(rng, 2 * r);
    mld_shake_ctx ctx;
    b.init[f](&ctx);
    b.absorb[f](&ctx, msg.data(), r - 1);
    EXPECT_EQ(ctx.pos, r - 1);
    // Of these r + 1 bytes the first completes the block left open at r - 1, and the other r fill
    // the second block exactly. Both are permuted within this call.
    b.absorb[f](&ctx, msg.data() + r - 1, r + 1);
    EXPECT_EQ(ctx.pos, 0u);
    b.finalize[f](&ctx);
    // While squeezing, pos counts the bytes already taken from the current block. Setting it to r
    // marks the block as used up, so the first squeeze permutes the padded state before it copies
    // anything out.
    EXPECT_EQ(ctx.pos, r);
    Bytes out(r + 1);
    b.squeeze[f](out.data(), out.size(), &ctx);
    EXPECT_EQ(out, evp_hash(shake_md(f), msg, out.size()));
  }
}

TEST_P(MldsaFips202, FourWayShakeMatchesOpenSSL) {
  const MldsaBuild &b = GetParam();
  for (int f = 0; f < 2; ++f) {
    const size_t r = kShakeRate[f];
    // The edges follow the rate of the function under test; 3 * r + 5 is 509 bytes for SHAKE128
    // and 413 for SHAKE256.
    for (size_t len : {size_t{0}, size_t{34}, size_t{66}, r - 1, r, r + 1, 3 * r + 5}) {
      Bytes in[4], out[4];
      for (auto &x : in) {
        x = random_bytes(rng, len);
      }
      for (auto &x : out) {
        x.assign(3 * r, 0);
      }
      keccak_state_x4 st;
      b.x4_init[f](&st);
      b.x4_absorb_once[f](&st, in[0].data(), in[1].data(), in[2].data(), in[3].data(), len);
      // One block and then two from the same state, so the second call has to carry on where the
      // first stopped.
      b.x4_squeezeblocks[f](out[0].data(), out[1].data(), out[2].data(), out[3].data(), 1, &st);
      b.x4_squeezeblocks[f](out[0].data() + r, out[1].data() + r, out[2].data() + r, out[3].data() + r, 2,
                            &st);
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(out[j], evp_hash(shake_md(f), in[j], 3 * r)) << j << " " << len;
      }
      b.x4_release[f](&st);
      EXPECT_TRUE(all_zero(reinterpret_cast<uint8_t *>(&st), sizeof st));
    }
  }
}

// The lambda turns the build label into the test name suffix. GoogleTest accepts only letters,
// digits and underscores there and needs the names to be unique, so a new label must keep to that.
INSTANTIATE_TEST_SUITE_P(Builds, MlkemFips202, ::testing::ValuesIn(kMlkemBuilds),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Builds, MldsaFips202, ::testing::ValuesIn(kMldsaBuilds),
                         [](const auto &info) { return std::string(info.param.name); });

// Keccak-f[1600] of the all-zero state; its first lane is the published KeccakF-1600 test value.
TEST(KeccakF1600, ZeroStateKnownAnswer) {
  uint64_t s[25] = {};
  // Calls the portable ML-KEM build directly, so it needs no processor check.
  mlkem_ref_keccakf1600_permute(s);
  EXPECT_EQ(s[0], 0xF1258F7940E1DDE7u);
  EXPECT_EQ(s[1], 0x84D5CCF933C0478Au);
  EXPECT_EQ(s[24], 0xEAF1FF7B5CECA249u);
}

// The two single-state variants (portable and BMI2) on the zero state and on random states, with
// the entry point agreeing with both, with the selector's own choice and with the portable one. Every other
// suite runs through the entry point, so on this processor they cover the variant it selects.
TEST(KeccakF1600, SingleStateVariantsAgree) {
  using vesk::fips202::keccakf1600_permute_bmi2;
  using vesk::fips202::keccakf1600_permute_portable;
  // The BMI2 variant is called directly below, past the selector, so the test has to ask for
  // itself whether the processor can run it.
  const bool bmi2 = vesk::cpu::bmi2_usable();
  uint64_t zero[25] = {};
  keccakf1600_permute_portable(zero);
  // Ties the portable variant to a known value first. The random states below have no published
  // answers and rely on it as their reference.
  EXPECT_EQ(zero[0], 0xF1258F7940E1DDE7u);
  std::mt19937_64 rng(0x5eed'0005);
  for (int trial = 0; trial < 50; ++trial) {
    uint64_t start[25], expect[25], s[25];
    for (auto &lane : start) {
      lane = rng();
    }
    std::memcpy(expect, start, sizeof start);
    keccakf1600_permute_portable(expect);
    if (bmi2) {
      std::memcpy(s, start, sizeof s);
      keccakf1600_permute_bmi2(s);
      ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "BMI2, trial " << trial;
    }
    // The first pass leaves the selector to its own choice, the second forces the portable
    // variant.
    for (bool portable : {false, true}) {
      vesk::impl::ScopedSelection selection;
      if (portable) {
        selection.portable();
      }
      // The permutation works in place, so s must be loaded again from start before each call.
      std::memcpy(s, start, sizeof s);
      vesk::fips202::keccakf1600_permute(s);
      ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "entry point, trial " << trial;
    }
  }
}

// The absorbing of whole blocks with the state kept in registers (both variants and the entry
// point, under the selector's choice and the portable one) against XOR and permutation block by
// block, from random states, for every rate it has a body for and one it does not (SHA3-224's).
TEST(KeccakF1600, AbsorbBlocksMatchesBlockByBlock) {
  const bool bmi2 = vesk::cpu::bmi2_usable();
  std::mt19937_64 rng(0x5eed'0006);
  for (unsigned rate : {72u, 104u, 136u, 144u, 168u}) {
    // Zero blocks is a case of its own: the state must come back unchanged, without even a
    // permutation.
    for (std::size_t nblocks = 0; nblocks <= 3; ++nblocks) {
      const Bytes in = random_bytes(rng, nblocks * rate);
      uint64_t start[25], expect[25], s[25];
      for (auto &lane : start) {
        lane = rng();
      }
      std::memcpy(expect, start, sizeof start);
      // The reference applies the definition: XOR a full rate of input at offset 0, then permute.
      // At rate 136 the blocks are read from offsets 0, 136 and 272. No padding is involved.
      for (std::size_t b = 0; b < nblocks; ++b) {
        vesk::fips202::keccakf1600_xor_bytes(expect, in.data() + b * rate, 0, rate);
        vesk::fips202::keccakf1600_permute_portable(expect);
      }
      const std::string where = "rate " + std::to_string(rate) + ", blocks " + std::to_string(nblocks);
      // Rate 144 is the one without a dedicated body, so the two variants are not called with it.
      // The entry point below takes it too and must still give the right state.
      if (rate != 144) {
        std::memcpy(s, start, sizeof s);
        vesk::fips202::keccakf1600_absorb_blocks_portable(s, in.data(), nblocks, rate);
        ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "portable, " << where;
        if (bmi2) {
          std::memcpy(s, start, sizeof s);
          vesk::fips202::keccakf1600_absorb_blocks_bmi2(s, in.data(), nblocks, rate);
          ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "BMI2, " << where;
        }
      }
      for (bool portable : {false, true}) {
        vesk::impl::ScopedSelection selection;
        if (portable) {
          selection.portable();
        }
        std::memcpy(s, start, sizeof s);
        vesk::fips202::keccakf1600_absorb_blocks(s, in.data(), nblocks, rate);
        ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "entry point, " << where;
      }
    }
  }
}

// On the emulated processor of the nehalem runs (which set VESK_EXPECT_NO_AVX2) the feature
// queries must answer no, so that those runs prove the portable permutation and the one-lane
// scheduler.
TEST(KeccakF1600, EmulatedProcessorSelectsThePortableCode) {
  // Only the presence of the variable counts, not its value, so setting it to 0 also turns the
  // checks on.
  if (std::getenv("VESK_EXPECT_NO_AVX2") == nullptr) {
    GTEST_SKIP() << "not on the emulated processor";
  }
  EXPECT_FALSE(vesk::cpu::bmi2_usable());
  EXPECT_FALSE(vesk::cpu::avx2_usable());
  EXPECT_FALSE(vesk::cpu::avx512vl_usable());
}

// The 4-way permutations of all builds, and the AVX2 and AVX-512VL forms behind them, against
// four single permutations, on random states.
TEST(KeccakF1600, FourWayMatchesSingleOnRandomStates) {
  std::mt19937_64 rng(0x5eed'0003);
  // The order matters: the loop below gates by index. Entries 0 and 1 are portable, 2 to 6 need
  // AVX2 and 7 needs AVX-512VL, so a new entry means adjusting those conditions and the loop
  // bound.
  void (*const x4[])(uint64_t *) = {mlkem_ref_keccakf1600x4_permute,
                                    mldsa_ref_keccakf1600x4_permute,
                                    mlkem_avx2_keccakf1600x4_permute,
                                    mldsa_avx2_keccakf1600x4_permute,
                                    mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds,
                                    mldsa_avx2_KeccakP1600times4_PermuteAll_24rounds,
                                    vesk::fips202::avx2::keccakf1600x4_permute_avx2,
                                    vesk::fips202::avx2::keccakf1600x4_permute_avx512vl};
  const bool avx512vl = vesk::cpu::avx512vl_usable();
  if (!avx512vl) {
    // A message and not a skip, because the other forms are still tested.
    std::printf("no AVX-512VL here: its 4-way permutation is not run\n");
  }
  for (int trial = 0; trial < 50; ++trial) {
    // Four states of 25 lanes lie one after the other, not interleaved: state j begins at lane 25
    // * j.
    uint64_t start[100], expect[100];
    for (auto &lane : start) {
      lane = rng();
    }
    std::memcpy(expect, start, sizeof start);
    for (int j = 0; j < 4; ++j) {
      mldsa_ref_keccakf1600_permute(expect + 25 * j);
    }
    for (int k = 0; k < 8; ++k) {
      if (k >= 2 && !vesk::cpu::avx2_usable()) {
        continue;
      }
      if (k == 7 && !avx512vl) {
        continue;
      }
      // Aligned to 32 bytes, the width of an AVX2 register.
      alignas(32) uint64_t s[100];
      std::memcpy(s, start, sizeof s);
      x4[k](s);
      ASSERT_EQ(0, std::memcmp(s, expect, sizeof s)) << "build " << k << " trial " << trial;
    }
  }
}

// The byte helpers against a byte-by-byte model of the state string, for every offset/length pair.
TEST(KeccakByteHelpers, EveryOffsetAndLength) {
  std::mt19937_64 rng(0x5eed'0004);
  uint64_t lanes[25];
  for (auto &lane : lanes) {
    lane = rng();
  }
  // Reads byte k of the state with lanes in little-endian order, using shifts so that the host's
  // byte order plays no part. Byte 13 is in lane 1, shifted down by 8 * 5 = 40 bits.
  auto model_byte = [](const uint64_t *s, unsigned k) {
    return static_cast<uint8_t>(s[k / 8] >> (8 * (k % 8)));
  };
  const Bytes data = random_bytes(rng, 200);
  for (unsigned offset = 0; offset <= 200; ++offset) {
    // Lengths 0 to 21 are taken one by one, then in steps of 8 (29, 37 and so on), which keeps the
    // run short. Since the offsets advance by one, long ranges still start at every position
    // within a lane.
    for (unsigned length = 0; offset + length <= 200; length += 1 + (length > 20 ? 7 : 0)) {
      uint64_t s[25];
      std::memcpy(s, lanes, sizeof s);
      mlkem_ref_keccakf1600_xor_bytes(s, data.data(), offset, length);
      // Goes over all 200 bytes, not just the range, so a write before offset or past offset +
      // length is found as well.
      for (unsigned k = 0; k < 200; ++k) {
        const uint8_t expect =
            model_byte(lanes, k) ^ (k >= offset && k < offset + length ? data[k - offset] : 0);
        ASSERT_EQ(model_byte(s, k), expect) << offset << "+" << length << " byte " << k;
      }
      // The one spare byte is a guard, checked after the extraction.
      Bytes out(length + 1, 0xA5);
      mldsa_ref_keccakf1600_extract_bytes(s, out.data(), offset, length);
      for (unsigned k = 0; k < length; ++k) {
        ASSERT_EQ(out[k], model_byte(s, offset + k));
      }
      ASSERT_EQ(out[length], 0xA5);
    }
  }
}

TEST(KeccakByteHelpers, FourWayFormsTouchOnlyTheirState) {
  std::mt19937_64 rng(0x5eed'0005);
  uint64_t s[100], expect[100];
  for (auto &lane : s) {
    lane = rng();
  }
  std::memcpy(expect, s, sizeof s);
  Bytes d[4];
  for (auto &x : d) {
    x = random_bytes(rng, 200);
  }
  // Bytes 13 to 162 begin inside lane 1 and end inside lane 20, so both ends of the range are
  // partial lanes with whole lanes between them.
  mlkem_avx2_keccakf1600x4_xor_bytes(s, d[0].data(), d[1].data(), d[2].data(), d[3].data(), 13, 150);
  for (int j = 0; j < 4; ++j) {
    mlkem_ref_keccakf1600_xor_bytes(expect + 25 * j, d[j].data(), 13, 150);
  }
  // Comparing all 100 lanes also shows that the bytes outside the range kept their values in each
  // of the four states.
  EXPECT_EQ(0, std::memcmp(s, expect, sizeof s));
  Bytes out[4];
  for (auto &x : out) {
    x.assign(150, 0);
  }
  mldsa_avx2_keccakf1600x4_extract_bytes(s, out[0].data(), out[1].data(), out[2].data(), out[3].data(), 13,
                                         150);
  for (int j = 0; j < 4; ++j) {
    Bytes single(150);
    // The single-state form reads the same updated lanes, so each 4-way output is compared with
    // the bytes of its own state.
    mldsa_ref_keccakf1600_extract_bytes(s + 25 * j, single.data(), 13, 150);
    EXPECT_EQ(out[j], single) << j;
  }
}

}  // namespace
