// SHA-224/256 and SHA-384/512/512-224/512-256 (FIPS 180-4): streaming update, the final padding
// (Section 5.1), the compression functions (Sections 6.2.2, 6.4.2) and the one-shot digests.
#include "hash/sha2.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/secure.h"
#include "hash/sha2_constants.h"
#include "hash/sha2_core.h"
#include "vesk/hash.h"

namespace vesk::hash {

namespace {

// Builds the word from its most significant byte down, so the result does not depend on the host's
// byte order or on the alignment of p: bytes 01 02 03 04 give 0x01020304 for a 32-bit Word. Reads
// exactly sizeof(Word) bytes.
template <class Word>
inline Word load_be(const std::uint8_t *p) noexcept {
  Word w = 0;
  for (std::size_t i = 0; i < sizeof(Word); ++i) {
    w = static_cast<Word>((w << 8) | p[i]);
  }
  return w;
}

// The inverse of load_be. For a 32-bit Word the shifts run 24, 16, 8, 0, so p[0] gets the top
// byte.
template <class Word>
inline void store_be(std::uint8_t *p, Word w) noexcept {
  for (std::size_t i = 0; i < sizeof(Word); ++i) {
    p[i] = static_cast<std::uint8_t>(w >> (8 * (sizeof(Word) - 1 - i)));
  }
}

// The operations common to both context types, over the word size.
template <class T, class Ctx>
struct Sha2 {
  using Word = typename T::Word;
  static constexpr std::size_t kBlock = 16 * sizeof(Word);             // 64 or 128 bytes
  static constexpr std::size_t kLengthAt = kBlock - 8;                 // the 64-bit bit count
  static constexpr std::size_t kPadLimit = kBlock - 2 * sizeof(Word);  // 56 or 112

  // Loads the starting chaining value, the only thing besides the output length that separates
  // variants of one word size. The block buffer is left as it is, since block_len = 0 marks all of
  // it as unused.
  static void init(Ctx *ctx, const std::array<Word, 8> &iv) noexcept {
    for (int i = 0; i < 8; ++i) {
      store_be(ctx->state + sizeof(Word) * i, iv[i]);
    }
    ctx->block_len = 0;
    ctx->total_len = 0;
  }

  // Kept out of line: one copy of the unrolled rounds per word size, called from everywhere.
  __attribute__((noinline)) static void compress(Ctx *ctx, const Word *k) noexcept {
    // The chaining value lives in the context as big-endian bytes and becomes native words only
    // for the rounds. Nothing is added to h afterwards, so compress_words has to leave the
    // complete new chaining value in it.
    Word h[8], w[16];
    for (int i = 0; i < 8; ++i) {
      h[i] = load_be<Word>(ctx->state + sizeof(Word) * i);
    }
    for (int i = 0; i < 16; ++i) {
      w[i] = load_be<Word>(ctx->block + sizeof(Word) * i);
    }
    compress_words<T>(h, w, k);
    for (int i = 0; i < 8; ++i) {
      store_be(ctx->state + sizeof(Word) * i, h[i]);
    }
  }

  // Keeps block_len below kBlock on return: a block is compressed as soon as it is full, so
  // final_pad has room for at least one byte. With 64-byte blocks, 60 bytes buffered and 200
  // arriving, 4 complete the block, 192 go through as three blocks and 4 stay buffered.
  static void update(Ctx *ctx, const std::uint8_t *in, std::uint64_t len, const Word *k) noexcept {
    ctx->total_len += len;
    if (len < kBlock - ctx->block_len) {
      // Skips memcpy for an empty update, where in may be null.
      if (len > 0) {
        std::memcpy(ctx->block + ctx->block_len, in, len);
      }
      ctx->block_len += len;
      return;
    }
    if (ctx->block_len > 0) {
      const std::size_t fill = kBlock - ctx->block_len;
      std::memcpy(ctx->block + ctx->block_len, in, fill);
      compress(ctx, k);
      in += fill;
      len -= fill;
      ctx->block_len = 0;
    }
    while (len >= kBlock) {
      // compress reads its message only from ctx->block, so whole input blocks are copied there
      // too.
      std::memcpy(ctx->block, in, kBlock);
      compress(ctx, k);
      in += kBlock;
      len -= kBlock;
    }
    if (len > 0) {
      std::memcpy(ctx->block, in, len);
    }
    ctx->block_len = len;
  }

  // FIPS 180-4, Section 5.1: 0x80, zeros, and the message length in bits in the last 8 bytes
  // (for SHA-512 the upper half of its 128-bit length field stays zero). The last block is left
  // in `block`, not compressed.
  static void final_pad(Ctx *ctx, const Word *k) noexcept {
    // For SHA-256, 55 buffered bytes put pos at 56, which still leaves room for the length; 56
    // bytes put it at 57, so this block is zero-filled and compressed and the length goes into a
    // second one.
    std::size_t pos = ctx->block_len;
    ctx->block[pos++] = 0x80;
    if (pos > kPadLimit) {
      std::memset(ctx->block + pos, 0, kBlock - pos);
      compress(ctx, k);
      pos = 0;
    }
    std::memset(ctx->block + pos, 0, kLengthAt - pos);
    // total_len counts bytes, hence the factor 8: a 3-byte message stores 24. The explicit 64-bit
    // type writes 8 bytes even when Word is 32 bits wide.
    store_be<std::uint64_t>(ctx->block + kLengthAt, ctx->total_len * 8);
  }

  // The state is already in big-endian byte order, so a shorter digest is just its first len
  // bytes; len must not exceed the state's size. The padding has then been absorbed, so the
  // context needs an init before it hashes another message.
  static void final_len(Ctx *ctx, std::uint8_t *out, std::uint64_t len, const Word *k) noexcept {
    final_pad(ctx, k);
    compress(ctx, k);
    if (len > 0) {
      std::memcpy(out, ctx->state, len);
    }
  }

  // Copies only the buffered part of the block. The bytes of dst->block past block_len keep their
  // old values, which update and final_pad overwrite before they compress.
  static void copy(Ctx *dst, const Ctx *src) noexcept {
    dst->block_len = src->block_len;
    dst->total_len = src->total_len;
    std::memcpy(dst->state, src->state, sizeof dst->state);
    if (src->block_len > 0) {
      std::memcpy(dst->block, src->block, src->block_len);
    }
  }

  // One-shot on a local context, wiped afterwards (the message may be secret).
  static void digest(std::uint8_t *out, std::size_t out_len, const std::array<Word, 8> &iv,
                     const std::uint8_t *in, std::uint64_t len, const Word *k) noexcept {
    Ctx ctx;
    init(&ctx, iv);
    update(&ctx, in, len, k);
    final_len(&ctx, out, out_len, k);
    vesk::quick_wipe(&ctx, sizeof ctx);
  }
};

using Sha256 = Sha2<Sha256Traits, sha2_256_ctx>;
using Sha512 = Sha2<Sha512Traits, sha2_512_ctx>;
const std::uint32_t *const k256 = sha256_round_constants.data();
const std::uint64_t *const k512 = sha512_round_constants.data();

}  // namespace

void sha256_init(sha2_256_ctx *ctx) noexcept { Sha256::init(ctx, sha256_initial_value); }
void sha224_init(sha2_256_ctx *ctx) noexcept { Sha256::init(ctx, sha224_initial_value); }
void sha256_update(sha2_256_ctx *ctx, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha256::update(ctx, in, len, k256);
}
void sha256_compress(sha2_256_ctx *ctx) noexcept { Sha256::compress(ctx, k256); }
// Leaves the last padded block pending: sha256_compress must follow before ctx->state holds the
// digest, as final_len does internally.
void sha256_final_pad(sha2_256_ctx *ctx) noexcept { Sha256::final_pad(ctx, k256); }
void sha256_final_len(sha2_256_ctx *ctx, std::uint8_t *out, std::uint64_t len) noexcept {
  Sha256::final_len(ctx, out, len, k256);
}
void sha256_copy(sha2_256_ctx *dst, const sha2_256_ctx *src) noexcept { Sha256::copy(dst, src); }

void sha512_init(sha2_512_ctx *ctx) noexcept { Sha512::init(ctx, sha512_initial_value); }
void sha384_init(sha2_512_ctx *ctx) noexcept { Sha512::init(ctx, sha384_initial_value); }
void sha512_224_init(sha2_512_ctx *ctx) noexcept { Sha512::init(ctx, sha512_224_initial_value); }
void sha512_256_init(sha2_512_ctx *ctx) noexcept { Sha512::init(ctx, sha512_256_initial_value); }
void sha512_update(sha2_512_ctx *ctx, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha512::update(ctx, in, len, k512);
}
void sha512_compress(sha2_512_ctx *ctx) noexcept { Sha512::compress(ctx, k512); }
void sha512_final_pad(sha2_512_ctx *ctx) noexcept { Sha512::final_pad(ctx, k512); }
void sha512_final_len(sha2_512_ctx *ctx, std::uint8_t *out, std::uint64_t len) noexcept {
  Sha512::final_len(ctx, out, len, k512);
}
void sha512_copy(sha2_512_ctx *dst, const sha2_512_ctx *src) noexcept { Sha512::copy(dst, src); }

void sha256(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha256::digest(out, 32, sha256_initial_value, in, len, k256);
}
void sha224(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha256::digest(out, 28, sha224_initial_value, in, len, k256);
}
void sha512(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha512::digest(out, 64, sha512_initial_value, in, len, k512);
}
void sha384(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha512::digest(out, 48, sha384_initial_value, in, len, k512);
}
// 28 bytes are three and a half 64-bit words, so the cut takes the upper half of the fourth word,
// which comes first in the big-endian state.
void sha512_224(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha512::digest(out, 28, sha512_224_initial_value, in, len, k512);
}
void sha512_256(std::uint8_t *out, const std::uint8_t *in, std::uint64_t len) noexcept {
  Sha512::digest(out, 32, sha512_256_initial_value, in, len, k512);
}

}  // namespace vesk::hash
