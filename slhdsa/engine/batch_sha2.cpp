// The batched operations of the SHA2 sets on multi-buffer SHA-2. Every F, PRF and chain step is
// one SHA-256 compression from the PK.seed prefix state, and every H one compression (SHA-256 for
// n = 16, SHA-512 otherwise), of the block ADRSc || input || padding; a batch builds those blocks
// and hands them to a compression that runs several at a time. WOTS+ chains keep one lane per
// chain (chain_lanes.h): after each step the lane's block gets the new value and hash address.
#include <algorithm>
#include <cstring>

#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/chain_lanes.h"
#include "slhdsa/engine/params.h"
#include "slhdsa/engine/sha2_lanes.h"

namespace vesk::slhdsa {

namespace {

// A processor class: its SHA-256 and SHA-512 compressions and how many each runs at once.
struct Sha2Engine {
  std::size_t width256;
  void (*many256)(const std::uint32_t *, const std::uint8_t *const *, std::uint32_t (*)[8],
                  std::size_t) noexcept;
  void (*blocks256)(std::uint32_t *, const std::uint8_t *, std::size_t) noexcept;
  // WOTS+ chain steps in place on the lanes' blocks (sha256_chain_steps_shani), or null: one
  // many256 per step.
  void (*chain_steps256)(const std::uint32_t *, std::uint8_t *const *, std::size_t, std::size_t,
                         std::uint32_t) noexcept;
  std::size_t width512;
  void (*many512)(const std::uint64_t *, const std::uint8_t *const *, std::uint64_t (*)[8],
                  std::size_t) noexcept;
};

constexpr std::size_t kMaxWidth = kMaxChainLanes;
constexpr std::size_t kAdrscBytes = kCompressedAddressBytes;
constexpr std::uint8_t kPadFirstBit = 0x80;  // the 1 bit that opens FIPS 180-4 padding

// The padded single block ADRSc || input || 0x80 || zeros || bit length of a message that follows
// one prefix block, for SHA-256 (64-byte blocks, 8-byte length) or SHA-512 (128, 16).
template <std::size_t kBlock>
void pad_block(std::uint8_t *block, std::size_t used) {
  block[used] = kPadFirstBit;
  std::memset(block + used + 1, 0, kBlock - used - 1);
  const std::uint64_t bits = 8 * (kBlock + used);
  for (int i = 0; i < 8; ++i) {
    block[kBlock - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// SHA-256 (32-bit words) or SHA-512 (64-bit words) of an engine: its width, its compressions and
// the prefix state of the context.
template <class Word>
struct Lanes {
  static constexpr bool kSha256 = sizeof(Word) == 4;
  static constexpr std::size_t kBlock = kSha256 ? kSha256BlockBytes : kSha512BlockBytes;
  static std::size_t width(const Sha2Engine &e) { return kSha256 ? e.width256 : e.width512; }
  static void many(const Sha2Engine &e, const Word *iv, const std::uint8_t *const *b, Word (*out)[8],
                   std::size_t count) {
    // A lone SHA-512 block (the top of a tree level, a merge) costs less in one portable
    // compression than in the AVX2 4-way one with three idle lanes.
    if constexpr (kSha256) {
      e.many256(iv, b, out, count);
    } else if (count == 1) {
      sha512_many_portable(iv, b, out, count);
    } else {
      e.many512(iv, b, out, count);
    }
  }
  static void iv(const slh_var *var, Word *words) {
    if constexpr (kSha256) {
      sha256_state_from_bytes(words, var->sha256_prefix.state);
    } else {
      sha512_state_from_bytes(words, var->sha512_prefix.state);
    }
  }
  static void value(std::uint8_t *out, const Word *words, std::size_t n) {
    if constexpr (kSha256) {
      sha256_state_to_bytes(out, words, n);
    } else {
      sha512_state_to_bytes(out, words, n);
    }
  }
};

// Jobs in groups of the engine's width: blocks built from every input of the group first, then
// compressed, then the outputs written (so an output may overlap inputs of its own or earlier
// jobs). The blocks and states are wiped when an input may be secret (F and PRF).
template <class Word, Tweak kKind>
void tweak_batch(const Sha2Engine &e, slh_var *var, const HashJob *jobs, std::size_t count) {
  using L = Lanes<Word>;
  constexpr std::size_t kBlock = L::kBlock;
  const std::size_t n = var->prm->n;
  const std::size_t width = L::width(e);
  Word iv[8];
  L::iv(var, iv);
  std::uint8_t adrsc[kAdrscBytes];
  compress_address(adrsc, var->adrs);
  alignas(32) std::uint8_t blocks[kMaxWidth][kBlock];
  Word states[kMaxWidth][8];
  const std::uint8_t *ptrs[kMaxWidth];
  for (std::size_t i = 0; i < kMaxWidth; ++i) {
    ptrs[i] = blocks[i];
  }
  for (std::size_t first = 0; first < count; first += width) {
    const std::size_t group = std::min(width, count - first);
    for (std::size_t i = 0; i < group; ++i) {
      const HashJob &job = jobs[first + i];
      std::uint8_t *b = blocks[i];
      std::memcpy(b, adrsc, kAdrscBytes);
      const std::size_t data_len =
          put_job<kKind>(var, job, b + kCompressedWord6At, b + kCompressedWord7At, b + kAdrscBytes);
      pad_block<kBlock>(b, kAdrscBytes + data_len);
    }
    L::many(e, iv, ptrs, states, group);
    for (std::size_t i = 0; i < group; ++i) {
      L::value(jobs[first + i].out, states[i], n);
    }
  }
  if constexpr (kKind != Tweak::kH) {
    // Only the first min(count, width) lanes were written.
    const std::size_t used = std::min(width, count);
    vesk::quick_wipe(blocks, used * sizeof blocks[0]);
    vesk::quick_wipe(states, used * sizeof states[0]);
  }
}

template <const Sha2Engine &E>
void sha2_f(slh_var *var, const HashJob *jobs, std::size_t count) {
  tweak_batch<std::uint32_t, Tweak::kF>(E, var, jobs, count);
}

template <const Sha2Engine &E>
void sha2_prf(slh_var *var, const HashJob *jobs, std::size_t count) {
  tweak_batch<std::uint32_t, Tweak::kPrf>(E, var, jobs, count);
}

// H is SHA-256 for n = 16 and SHA-512 for categories 3 and 5.
template <const Sha2Engine &E>
void sha2_h(slh_var *var, const HashJob *jobs, std::size_t count) {
  if (sha2_uses_sha512(*var->prm)) {
    tweak_batch<std::uint64_t, Tweak::kH>(E, var, jobs, count);
  } else {
    tweak_batch<std::uint32_t, Tweak::kH>(E, var, jobs, count);
  }
}

// The lanes of the WOTS+ chains: a block per lane (ADRSc with type WOTS_HASH and the caller's
// key pair, the value, the padding), and the chaining values of a step where the engine has no
// in-place chain steps.
template <const Sha2Engine &E>
struct Sha2ChainLanes : ChainInputs<kSha256BlockBytes> {
  static constexpr bool kLongestFirst = false;
  std::uint32_t iv[8];
  std::uint32_t states[kMaxChainLanes][8];
  std::uint8_t *ptrs[kMaxChainLanes];

  explicit Sha2ChainLanes(const slh_var *var)
      : ChainInputs(var->prm->n, kCompressedTypeByteAt, kCompressedWord6At, kCompressedWord7At, kAdrscBytes) {
    sha256_state_from_bytes(iv, var->sha256_prefix.state);
    compress_address(tmpl, var->adrs);
    pad_block<kSha256BlockBytes>(tmpl, kAdrscBytes + n);
    for (std::size_t i = 0; i < kMaxChainLanes; ++i) {
      ptrs[i] = inputs[i];
    }
  }
  ~Sha2ChainLanes() { vesk::quick_wipe(states, sizeof states); }
  Sha2ChainLanes(const Sha2ChainLanes &) = delete;
  Sha2ChainLanes &operator=(const Sha2ChainLanes &) = delete;

  void run(std::size_t count, std::uint32_t steps) {
    if (E.chain_steps256 != nullptr) {
      E.chain_steps256(iv, ptrs, count, n, steps);
    } else {
      for (std::uint32_t step = 0; step < steps; ++step) {
        E.many256(iv, ptrs, states, count);
        for (std::size_t i = 0; i < count; ++i) {
          sha256_state_to_bytes(inputs[i] + value_at, states[i], n);
          next_hash(i);
        }
      }
    }
  }
};

template <const Sha2Engine &E>
void sha2_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in, const std::uint32_t *start,
                      const std::uint32_t *steps) {
  set_type(var->adrs, kWotsHash);
  Sha2ChainLanes<E> lanes(var);
  run_chain_lanes(lanes, E.width256, var, out, in, start, steps);
}

// T_l: SHA-256 of the prefix block, ADRSc and in_len bytes through the engine's single-stream
// compression (n = 16); SHA-512 (categories 3 and 5) through the record's slot.
template <const Sha2Engine &E>
void sha2_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  const std::size_t n = var->prm->n;
  if (sha2_uses_sha512(*var->prm)) {
    var->prm->tl(var, out, in, in_len);
    return;
  }
  const std::uint64_t bits = 8 * (kSha256BlockBytes + kAdrscBytes + in_len);
  std::uint32_t state[8];
  sha256_state_from_bytes(state, var->sha256_prefix.state);
  alignas(16) std::uint8_t block[kSha256BlockBytes];
  compress_address(block, var->adrs);
  std::size_t used = kAdrscBytes;
  const std::size_t take = std::min(in_len, kSha256BlockBytes - used);
  std::memcpy(block + used, in, take);
  used += take;
  in += take;
  in_len -= take;
  if (used == kSha256BlockBytes) {
    E.blocks256(state, block, 1);
    const std::size_t whole = in_len / kSha256BlockBytes;
    E.blocks256(state, in, whole);
    in += whole * kSha256BlockBytes;
    in_len -= whole * kSha256BlockBytes;
    std::memcpy(block, in, in_len);
    used = in_len;
  }
  // 0x80, zeros and the bit length, in one or two blocks.
  block[used++] = kPadFirstBit;
  if (used > kSha256BlockBytes - 8) {
    std::memset(block + used, 0, kSha256BlockBytes - used);
    E.blocks256(state, block, 1);
    used = 0;
  }
  std::memset(block + used, 0, kSha256BlockBytes - 8 - used);
  store_be32(block + 56, static_cast<std::uint32_t>(bits >> 32));
  store_be32(block + 60, static_cast<std::uint32_t>(bits));
  E.blocks256(state, block, 1);
  sha256_state_to_bytes(out, state, n);
}

constexpr Sha2Engine kShaNi = {
    kShaNiMaxStreams,    sha256_many_shani, sha256_blocks_shani, sha256_chain_steps_shani, 4,
    sha512_many_portable};
constexpr Sha2Engine kShaNiAvx2 = {kShaNiMaxStreams,         sha256_many_shani, sha256_blocks_shani,
                                   sha256_chain_steps_shani, kAvx2Sha512Lanes,  sha512_many_avx2};
constexpr Sha2Engine kAvx2 = {kAvx2Sha256Lanes, sha256_many_avx2, sha256_blocks_portable,
                              nullptr,          kAvx2Sha512Lanes, sha512_many_avx2};
static_assert(kChainValueAt == kAdrscBytes && kChainHashAt == kCompressedWord7At,
              "the chain block of the SHA-NI steps");

template <const Sha2Engine &E>
constexpr BatchOps make_sha2_ops(const char *path) {
  return {path, sha2_f<E>, sha2_h<E>, sha2_prf<E>, sha2_wots_chains<E>, sha2_tl<E>, nullptr};
}

}  // namespace

const BatchOps kSha2ShaNiBatch = make_sha2_ops<kShaNi>("SHA-NI");
const BatchOps kSha2ShaNiAvx2Batch = make_sha2_ops<kShaNiAvx2>("SHA-NI, AVX2 SHA-512");
const BatchOps kSha2Avx2Batch = make_sha2_ops<kAvx2>("AVX2");

}  // namespace vesk::slhdsa
