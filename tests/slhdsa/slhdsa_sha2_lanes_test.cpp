// The SHA-2 compressions of the SLH-DSA engine's batched hashing against the portable one: the
// SHA extensions (one stream over several blocks, and 1 to 4 interleaved streams) and the AVX2
// 8-way SHA-256 and 4-way SHA-512, on random chaining values and blocks. The portable form itself
// is checked against the exported SHA-256 / SHA-512 compression.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/cpu.h"
#include "slhdsa/engine/sha2_lanes.h"
#include "vesk/hash.h"

namespace vesk::slhdsa {
namespace {

// The fixed seed makes a run repeatable. All tests draw from this one generator, so the inputs of
// a test depend on what ran before it: a filtered or skipped test shifts the values seen by later
// ones.
std::mt19937_64 &rng() {
  static std::mt19937_64 g(20261218);
  return g;
}

// One 64-bit draw is used per word, and the cast keeps its low bits, so a 32-bit word takes the
// lower half.
template <class Word>
std::vector<Word> random_words(std::size_t n) {
  std::vector<Word> v(n);
  for (auto &w : v) {
    w = static_cast<Word>(rng()());
  }
  return v;
}

std::vector<std::uint8_t> random_bytes(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto &b : v) {
    b = static_cast<std::uint8_t>(rng()());
  }
  return v;
}

TEST(Sha2Lanes, PortableMatchesExportedCompression) {
  for (int trial = 0; trial < 50; ++trial) {
    const auto iv256 = random_words<std::uint32_t>(8);
    const auto block256 = random_bytes(64);
    sha2_256_ctx c256;
    // The exported context holds its state as bytes while the portable function works on words.
    // Both sides go through the same conversion, so the comparison is made on bytes.
    sha256_state_to_bytes(c256.state, iv256.data(), 32);
    std::memcpy(c256.block, block256.data(), 64);
    sha2_256_compress(&c256);
    std::uint32_t s256[8];
    // The compression updates its state in place, so it works on a copy of the chaining value.
    std::memcpy(s256, iv256.data(), sizeof s256);
    sha256_blocks_portable(s256, block256.data(), 1);
    std::uint8_t got256[32];
    sha256_state_to_bytes(got256, s256, 32);
    EXPECT_EQ(std::memcmp(got256, c256.state, 32), 0);

    const auto iv512 = random_words<std::uint64_t>(8);
    const auto block512 = random_bytes(128);
    sha2_512_ctx c512;
    sha512_state_to_bytes(c512.state, iv512.data(), 64);
    std::memcpy(c512.block, block512.data(), 128);
    sha2_512_compress(&c512);
    std::uint64_t s512[8];
    std::memcpy(s512, iv512.data(), sizeof s512);
    sha512_blocks_portable(s512, block512.data(), 1);
    std::uint8_t got512[64];
    sha512_state_to_bytes(got512, s512, 64);
    EXPECT_EQ(std::memcmp(got512, c512.state, 64), 0);
  }
}

TEST(Sha2Lanes, ShaNiStreamMatchesPortable) {
  if (!vesk::cpu::sha_ni_usable()) {
    GTEST_SKIP() << "processor lacks the SHA extensions";
  }
  // Runs of more than one block show that the state left by one block is the input of the next.
  for (std::size_t nblocks : {1, 2, 3, 9}) {
    for (int trial = 0; trial < 20; ++trial) {
      const auto iv = random_words<std::uint32_t>(8);
      const auto blocks = random_bytes(64 * nblocks);
      std::uint32_t expected[8], got[8];
      std::memcpy(expected, iv.data(), sizeof expected);
      std::memcpy(got, iv.data(), sizeof got);
      sha256_blocks_portable(expected, blocks.data(), nblocks);
      sha256_blocks_shani(got, blocks.data(), nblocks);
      EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0) << nblocks << " blocks";
    }
  }
}

// A many-form against the portable one for every lane count up to its width.
template <class Word, class Many, class Portable>
void check_many(Many many, Portable portable, std::size_t width, std::size_t block_bytes) {
  // Partly filled batches count too. The output has room for exactly count lanes, so a form must
  // not store results for lanes that were not asked for.
  for (std::size_t count = 1; count <= width; ++count) {
    for (int trial = 0; trial < 10; ++trial) {
      // All lanes start from the same chaining value, but each has its own block, so mixed-up
      // lanes give a wrong result.
      const auto iv = random_words<Word>(8);
      const auto data = random_bytes(block_bytes * count);
      std::vector<const std::uint8_t *> blocks(count);
      for (std::size_t i = 0; i < count; ++i) {
        blocks[i] = data.data() + i * block_bytes;
      }
      std::vector<Word> expected(8 * count), got(8 * count, 0);
      // The flat vector is viewed as rows of eight words: lane i fills words 8 * i to 8 * i + 7,
      // so lane 2 starts at word 16.
      portable(iv.data(), blocks.data(), reinterpret_cast<Word(*)[8]>(expected.data()), count);
      many(iv.data(), blocks.data(), reinterpret_cast<Word(*)[8]>(got.data()), count);
      EXPECT_EQ(expected, got) << count << " lanes";
    }
  }
}

TEST(Sha2Lanes, ShaNiInterleavedStreamsMatchPortable) {
  if (!vesk::cpu::sha_ni_usable()) {
    GTEST_SKIP() << "processor lacks the SHA extensions";
  }
  check_many<std::uint32_t>(sha256_many_shani, sha256_many_portable, kShaNiMaxStreams, 64);
}

// WOTS+ chain steps in registers against steps of the portable compression, for every value
// size, stream count and a few run lengths; the hash addresses start near the top of their
// range so that the carry through all four bytes is seen.
TEST(Sha2Lanes, ShaNiChainStepsMatchPortableSteps) {
  if (!vesk::cpu::sha_ni_usable()) {
    GTEST_SKIP() << "processor lacks the SHA extensions";
  }
  for (std::size_t n : {16, 24, 32}) {
    for (std::size_t count = 1; count <= kShaNiMaxStreams; ++count) {
      for (std::uint32_t steps : {1u, 2u, 15u}) {
        const auto iv = random_words<std::uint32_t>(8);
        // Each stream has one 64-byte block, which holds the input at first and is then stepped in
        // place to become the expected result.
        std::vector<std::uint8_t> expected(64 * count), got;
        for (std::size_t i = 0; i < count; ++i) {
          std::uint8_t *b = expected.data() + 64 * i;
          const auto random = random_bytes(kChainValueAt + n);
          std::memcpy(b, random.data(), random.size());
          // Three bytes are 0xFF and the fourth stays random. If that is 0xF5, the address
          // 0xFFFFFFF5 wraps to 0 after 11 steps, so a run of 15 carries through all four bytes.
          b[kChainHashAt] = b[kChainHashAt + 1] = b[kChainHashAt + 2] = 0xFF;
          // SHA-256 padding is laid out by hand: 0x80 right after the value, zeros, then the bit
          // length big-endian in the last 8 bytes. The extra 64 in that length stands for a first
          // block already absorbed into iv.
          b[kChainValueAt + n] = 0x80;
          const std::uint64_t bits = 8 * (64 + kChainValueAt + n);
          for (int j = 0; j < 8; ++j) {
            b[63 - j] = static_cast<std::uint8_t>(bits >> (8 * j));
          }
        }
        got = expected;
        std::vector<std::uint8_t *> blocks(count);
        for (std::size_t i = 0; i < count; ++i) {
          blocks[i] = got.data() + 64 * i;
        }
        sha256_chain_steps_shani(iv.data(), blocks.data(), count, n, steps);
        for (std::size_t i = 0; i < count; ++i) {
          std::uint8_t *b = expected.data() + 64 * i;
          for (std::uint32_t step = 0; step < steps; ++step) {
            std::uint32_t state[8];
            std::memcpy(state, iv.data(), sizeof state);
            // Every step starts again from iv, hashes the block and puts the first n bytes of the
            // result back as the next value; then the hash address goes up by one.
            sha256_blocks_portable(state, b, 1);
            sha256_state_to_bytes(b + kChainValueAt, state, n);
            std::uint32_t hash = 0;
            for (int j = 0; j < 4; ++j) {
              hash = (hash << 8) | b[kChainHashAt + j];
            }
            ++hash;
            for (int j = 0; j < 4; ++j) {
              b[kChainHashAt + j] = static_cast<std::uint8_t>(hash >> (24 - 8 * j));
            }
          }
        }
        // Whole blocks are compared, so besides the value the hash address must have advanced by
        // steps, and the padding and length must be untouched.
        EXPECT_EQ(expected, got) << "n " << n << ", " << count << " streams, " << steps << " steps";
      }
    }
  }
}

TEST(Sha2Lanes, Avx2Sha256EightWayMatchesPortable) {
  if (!vesk::cpu::avx2_usable()) {
    GTEST_SKIP() << "processor lacks AVX2";
  }
  check_many<std::uint32_t>(sha256_many_avx2, sha256_many_portable, kAvx2Sha256Lanes, 64);
}

TEST(Sha2Lanes, Avx2Sha512FourWayMatchesPortable) {
  if (!vesk::cpu::avx2_usable()) {
    GTEST_SKIP() << "processor lacks AVX2";
  }
  // SHA-512 works on 64-bit words and 128-byte blocks, hence the other word type and block size.
  check_many<std::uint64_t>(sha512_many_avx2, sha512_many_portable, kAvx2Sha512Lanes, 128);
}

}  // namespace
}  // namespace vesk::slhdsa
