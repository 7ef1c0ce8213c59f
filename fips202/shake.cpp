// Single-state SHA-3 and SHAKE of the lattice engines (FIPS 202, Section 4 sponge with the
// pad10*1 rule and the SHA-3 / SHAKE domain bits of Section 6).
#include "fips202/shake.h"

#include <algorithm>
#include <cstdint>

#include "common/secure.h"
#include "fips202/keccak.h"

namespace vesk::fips202 {

// Whole blocks go through the absorbing permutation; the rest, possibly nothing, shares the last
// block with the padding. With rate 136 and inlen 300, two blocks take 272 bytes, the tail is 28,
// the domain byte lands at 28 and 0x80 at 135.
void mlk_keccak_absorb_once(std::uint64_t *state, unsigned rate, const std::uint8_t *input, std::size_t inlen,
                            std::uint8_t domain) noexcept {
  vesk::quick_wipe(state, 25 * sizeof(std::uint64_t));  // the zero state, without a rep stos
  const std::size_t blocks = inlen / rate;
  keccakf1600_absorb_blocks(state, input, blocks, rate);
  input += blocks * rate;
  inlen -= blocks * rate;
  const auto tail = static_cast<unsigned>(inlen);
  keccakf1600_xor_bytes(state, input, 0, tail);
  // The OR gives what two XORs would, since the domain bytes 0x1F and 0x06 leave bit 7 clear.
  if (tail == rate - 1) {
    const std::uint8_t last = domain | 0x80;
    keccakf1600_xor_bytes(state, &last, rate - 1, 1);
  } else {
    const std::uint8_t end = 0x80;
    keccakf1600_xor_bytes(state, &domain, tail, 1);
    keccakf1600_xor_bytes(state, &end, rate - 1, 1);
  }
}

// The state stays at the last block copied out, so a further call carries on with the next block.
void squeezeblocks(std::uint8_t *out, std::size_t nblocks, std::uint64_t *state, unsigned rate) noexcept {
  for (std::size_t i = 0; i < nblocks; ++i) {
    keccakf1600_permute(state);
    keccakf1600_extract_bytes(state, out, 0, rate);
    out += rate;
  }
}

void shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *input, std::size_t inlen) noexcept {
  std::uint64_t state[25];
  mlk_keccak_absorb_once(state, kShake256Rate, input, inlen, kShakeDomain);
  while (outlen > 0) {
    keccakf1600_permute(state);
    // The last block may be cut short: outlen 200 takes 136 bytes, then 64.
    const auto n = static_cast<unsigned>(std::min<std::size_t>(outlen, kShake256Rate));
    keccakf1600_extract_bytes(state, out, 0, n);
    out += n;
    outlen -= n;
  }
  vesk::quick_wipe(state, sizeof state);
}

namespace {
// One permutation is enough because the digest fits in one block: 32 of 136 bytes, or 64 of 72.
void sha3_oneshot(std::uint8_t *out, unsigned digest_len, unsigned rate, const std::uint8_t *input,
                  std::size_t inlen) noexcept {
  std::uint64_t state[25];
  mlk_keccak_absorb_once(state, rate, input, inlen, kSha3Domain);
  keccakf1600_permute(state);
  keccakf1600_extract_bytes(state, out, 0, digest_len);
  vesk::quick_wipe(state, sizeof state);
}
}  // namespace

void sha3_256(std::uint8_t *out, const std::uint8_t *input, std::size_t inlen) noexcept {
  sha3_oneshot(out, 32, kSha3_256Rate, input, inlen);
}

void sha3_512(std::uint8_t *out, const std::uint8_t *input, std::size_t inlen) noexcept {
  sha3_oneshot(out, 64, kSha3_512Rate, input, inlen);
}

void incremental_init(std::uint64_t *state, std::uint32_t *pos) noexcept {
  vesk::quick_wipe(state, 25 * sizeof(std::uint64_t));  // the zero state, without a rep stos
  *pos = 0;
}

// Needs *pos below rate on entry. At rate 136 with pos 100, 50 bytes of input split into 36 that
// fill the block, a permutation, and 14 that leave pos at 14.
void incremental_absorb(std::uint64_t *state, std::uint32_t *pos, unsigned rate, const std::uint8_t *input,
                        std::size_t inlen) noexcept {
  unsigned p = *pos;
  while (inlen >= rate - p) {
    keccakf1600_xor_bytes(state, input, p, rate - p);
    keccakf1600_permute(state);
    input += rate - p;
    inlen -= rate - p;
    p = 0;
  }
  // Fewer than rate - p bytes are left here, so the narrowing cast loses nothing.
  keccakf1600_xor_bytes(state, input, p, static_cast<unsigned>(inlen));
  *pos = p + static_cast<unsigned>(inlen);
}

void incremental_finalize(std::uint64_t *state, std::uint32_t *pos, unsigned rate) noexcept {
  const std::uint8_t domain = kShakeDomain, end = 0x80;
  // With *pos at rate - 1 both XORs hit the same byte and 0x1F becomes 0x9F, as in
  // mlk_keccak_absorb_once.
  keccakf1600_xor_bytes(state, &domain, *pos, 1);
  keccakf1600_xor_bytes(state, &end, rate - 1, 1);
  *pos = rate;
}

void incremental_squeeze(std::uint8_t *out, std::size_t outlen, std::uint64_t *state, std::uint32_t *pos,
                         unsigned rate) noexcept {
  unsigned p = *pos;
  while (outlen > 0) {
    // A used-up block is permuted only once more output is wanted, so split calls give the same
    // bytes as a single one. At rate 136, 100 bytes and then 100 more take 36 from the current
    // block and 64 from the next.
    if (p == rate) {
      keccakf1600_permute(state);
      p = 0;
    }
    const auto n = static_cast<unsigned>(std::min<std::size_t>(outlen, rate - p));
    keccakf1600_extract_bytes(state, out, p, n);
    out += n;
    outlen -= n;
    p += n;
  }
  *pos = p;
}

void mld_shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *input,
                  std::size_t inlen) noexcept {
  std::uint64_t state[25];
  std::uint32_t pos;
  incremental_init(state, &pos);
  incremental_absorb(state, &pos, kShake256Rate, input, inlen);
  incremental_finalize(state, &pos, kShake256Rate);
  incremental_squeeze(out, outlen, state, &pos, kShake256Rate);
  // pos depends only on lengths, so the state alone is wiped.
  vesk::quick_wipe(state, sizeof state);
}

}  // namespace vesk::fips202
