// SHA3-224/256/384/512 and SHAKE128/256 (FIPS 202, Sections 6.1, 6.2) as a byte-oriented sponge
// over the 200-byte state of a sha3_ctx, plus the lane-wise block absorb and squeeze routines.
#include "hash/sha3.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/secure.h"
#include "fips202/keccak.h"
#include "fips202/keccak_constants.h"
#include "vesk/hash.h"

namespace vesk::hash {

// The round constants of iota; the permutation is the portable Keccak-f[1600] of fips202/.
inline constexpr const auto &iotas = fips202::keccak_round_constants;
static_assert(iotas[0] == 0x0000000000000001 && iotas[23] == 0x8000000080008008);

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr std::uint8_t kSha3Suffix = 0x06;
constexpr std::uint8_t kShakeSuffix = 0x1F;

// Byte i of the FIPS 202 state string: byte i mod 8 of lane i / 8, little-endian.
inline void xor_byte(std::uint64_t *state, std::size_t i, std::uint8_t b) noexcept {
  if constexpr (kLittleEndian) {
    reinterpret_cast<std::uint8_t *>(state)[i] ^= b;
  } else {
    state[i / 8] ^= static_cast<std::uint64_t>(b) << (8 * (i % 8));
  }
}

inline std::uint8_t state_byte(const std::uint64_t *state, std::size_t i) noexcept {
  if constexpr (kLittleEndian) {
    return reinterpret_cast<const std::uint8_t *>(state)[i];
  } else {
    return static_cast<std::uint8_t>(state[i / 8] >> (8 * (i % 8)));
  }
}

inline std::uint64_t load_le64(const std::uint8_t *p) noexcept {
  std::uint64_t w = 0;
  for (int i = 7; i >= 0; --i) {
    w = (w << 8) | p[i];
  }
  return w;
}

// The domain suffix at pos and the final bit of pad10*1 at rate - 1 (one byte suffix | 0x80 when
// they coincide), then the permutation.
inline void pad_and_permute(sha3_ctx *ctx, std::uint8_t suffix) noexcept {
  xor_byte(ctx->state, ctx->pos, suffix);
  xor_byte(ctx->state, ctx->rate - 1, 0x80);
  keccak_permute(ctx->state);
}

}  // namespace

void keccak_permute(std::uint64_t *state) noexcept { fips202::keccakf1600_permute(state); }

void sha3_init(sha3_ctx *ctx, std::size_t digest_len) noexcept {
  for (auto &lane : ctx->state) {
    lane = 0;
  }
  ctx->pos = 0;
  ctx->digest_len = digest_len;
  ctx->rate = 200 - 2 * digest_len;
}

void sha3_update(sha3_ctx *ctx, const std::uint8_t *in, std::size_t len) noexcept {
  std::size_t pos = ctx->pos;
  const std::size_t rate = ctx->rate;
  for (std::size_t i = 0; i < len; ++i) {
    // Whole aligned lanes at once where the result is the same as eight byte steps.
    if (kLittleEndian && (pos & 7) == 0 && len - i >= 8 && pos + 8 <= rate) {
      ctx->state[pos / 8] ^= load_le64(in + i);
      pos += 8;
      i += 7;
    } else {
      xor_byte(ctx->state, pos++, in[i]);
    }
    if (pos >= rate) {
      keccak_permute(ctx->state);
      pos = 0;
    }
  }
  ctx->pos = pos;
}

void sha3_final(sha3_ctx *ctx, std::uint8_t *out) noexcept {
  pad_and_permute(ctx, kSha3Suffix);
  for (std::size_t i = 0; i < ctx->digest_len; ++i) {
    out[i] = state_byte(ctx->state, i);
  }
}

void shake_out(sha3_ctx *ctx, std::uint8_t *out, std::size_t len) noexcept {
  if (ctx->digest_len != 0) {
    pad_and_permute(ctx, kShakeSuffix);
    ctx->pos = 0;
    ctx->digest_len = 0;
  }
  std::size_t pos = ctx->pos;
  for (std::size_t i = 0; i < len; ++i) {
    if (pos >= ctx->rate) {
      keccak_permute(ctx->state);
      pos = 0;
    }
    out[i] = state_byte(ctx->state, pos++);
  }
  ctx->pos = pos;
}

void sha3(std::uint8_t *out, std::size_t digest_len, const std::uint8_t *in, std::size_t len) noexcept {
  sha3_ctx ctx;
  vesk::hash::sha3_init(&ctx, digest_len);
  vesk::hash::sha3_update(&ctx, in, len);
  vesk::hash::sha3_final(&ctx, out);
  vesk::quick_wipe(&ctx, sizeof ctx);
}

void shake(std::uint8_t *out, std::size_t out_len, const std::uint8_t *in, std::size_t len,
           std::size_t strength) noexcept {
  sha3_ctx ctx;
  vesk::hash::sha3_init(&ctx, strength);
  vesk::hash::sha3_update(&ctx, in, len);
  vesk::hash::shake_out(&ctx, out, out_len);
  vesk::quick_wipe(&ctx, sizeof ctx);
}

std::size_t sha3_absorb_blocks(std::uint64_t *state, const std::uint8_t *in, std::size_t len,
                               std::size_t rate) noexcept {
  const std::size_t lanes = rate / 8;
  while (len >= rate) {
    for (std::size_t i = 0; i < lanes; ++i) {
      state[i] ^= load_le64(in + 8 * i);
    }
    keccak_permute(state);
    in += rate;
    len -= rate;
  }
  return len;
}

void sha3_squeeze_lanes(std::uint64_t *state, std::uint8_t *out, std::size_t len, std::size_t rate,
                        int next) noexcept {
  const std::size_t lanes = rate / 8;
  if (next & 1) {
    keccak_permute(state);
  }
  std::size_t lane = 0;
  while (len > 0) {
    if (lane == lanes) {
      keccak_permute(state);
      lane = 0;
    }
    const std::uint64_t w = state[lane++];
    const std::size_t n = len < 8 ? len : 8;
    for (std::size_t b = 0; b < n; ++b) {
      out[b] = static_cast<std::uint8_t>(w >> (8 * b));
    }
    out += n;
    len -= n;
  }
}

}  // namespace vesk::hash
