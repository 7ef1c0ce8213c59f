// The portable SHA-2 compressions on native-word chaining values, on the same round code as the
// exported SHA-2 functions, and the conversions to and from digest byte order.
#include "slhdsa/engine/sha2_lanes.h"

#include <array>
#include <bit>
#include <cstring>

#include "hash/sha2_constants.h"
#include "hash/sha2_core.h"

namespace vesk::slhdsa {

namespace {

template <class Word>
Word load_be(const std::uint8_t *p) noexcept {
  Word w = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i) {
    w = static_cast<Word>((w << 8) | p[i]);
  }
  return w;
}

template <class Word>
void words_from_bytes(Word *words, const std::uint8_t *bytes) noexcept {
  for (int i = 0; i < 8; ++i) {
    words[i] = load_be<Word>(bytes + sizeof(Word) * i);
  }
}

// The first len bytes of the big-endian encoding of the eight words: whole words by byte swap
// (this runs once per hash of a batch), then the bytes of a partial word.
template <class Word>
void words_to_bytes(std::uint8_t *bytes, const Word *words, std::size_t len) noexcept {
  const std::size_t whole = len / sizeof(Word);
  for (std::size_t i = 0; i < whole; ++i) {
    Word w = words[i];
    if constexpr (std::endian::native == std::endian::little) {
      if constexpr (sizeof(Word) == 4) {
        w = __builtin_bswap32(w);
      } else {
        w = __builtin_bswap64(w);
      }
    }
    std::memcpy(bytes + sizeof(Word) * i, &w, sizeof w);
  }
  for (std::size_t i = whole * sizeof(Word); i < len; ++i) {
    bytes[i] =
        static_cast<std::uint8_t>(words[i / sizeof(Word)] >> (8 * (sizeof(Word) - 1 - i % sizeof(Word))));
  }
}

template <class Traits, class Word, std::size_t kBlock, std::size_t kRounds>
void blocks_portable(Word *state, const std::uint8_t *blocks, std::size_t nblocks,
                     const std::array<Word, kRounds> &k) noexcept {
  for (std::size_t b = 0; b < nblocks; ++b) {
    Word w[16];
    for (int i = 0; i < 16; ++i) {
      w[i] = load_be<Word>(blocks + b * kBlock + sizeof(Word) * i);
    }
    vesk::hash::compress_words<Traits>(state, w, k.data());
  }
}

}  // namespace

void sha256_state_from_bytes(std::uint32_t *words, const std::uint8_t *bytes) noexcept {
  words_from_bytes(words, bytes);
}
void sha256_state_to_bytes(std::uint8_t *bytes, const std::uint32_t *words, std::size_t len) noexcept {
  words_to_bytes(bytes, words, len);
}
void sha512_state_from_bytes(std::uint64_t *words, const std::uint8_t *bytes) noexcept {
  words_from_bytes(words, bytes);
}
void sha512_state_to_bytes(std::uint8_t *bytes, const std::uint64_t *words, std::size_t len) noexcept {
  words_to_bytes(bytes, words, len);
}

void sha256_blocks_portable(std::uint32_t *state, const std::uint8_t *blocks, std::size_t nblocks) noexcept {
  blocks_portable<vesk::hash::Sha256Traits, std::uint32_t, kSha256BlockBytes>(
      state, blocks, nblocks, vesk::hash::sha256_round_constants);
}

void sha512_blocks_portable(std::uint64_t *state, const std::uint8_t *blocks, std::size_t nblocks) noexcept {
  blocks_portable<vesk::hash::Sha512Traits, std::uint64_t, kSha512BlockBytes>(
      state, blocks, nblocks, vesk::hash::sha512_round_constants);
}

void sha256_many_portable(const std::uint32_t *iv, const std::uint8_t *const *blocks, std::uint32_t (*out)[8],
                          std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    for (int j = 0; j < 8; ++j) {
      out[i][j] = iv[j];
    }
    sha256_blocks_portable(out[i], blocks[i], 1);
  }
}

// Aligned to a cache line (the SHA-512 compression is inlined here), so that where the linker
// happens to place it does not move its round loop across fetch boundaries.
__attribute__((aligned(64))) void sha512_many_portable(const std::uint64_t *iv,
                                                       const std::uint8_t *const *blocks,
                                                       std::uint64_t (*out)[8], std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    for (int j = 0; j < 8; ++j) {
      out[i][j] = iv[j];
    }
    sha512_blocks_portable(out[i], blocks[i], 1);
  }
}

}  // namespace vesk::slhdsa
