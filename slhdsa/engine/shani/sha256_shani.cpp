// SHA-256 compression with the SHA extensions. The chaining value lives in two registers, ABEF and
// CDGH, as sha256rnds2 wants it; each sha256rnds2 performs two rounds with the message words plus
// round constants of the low half of its third operand, and sha256msg1 / sha256msg2 extend the
// message schedule four words at a time. Independent streams are interleaved round by round, so
// that the latency of one stream's rounds is hidden behind the others.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "hash/sha2_constants.h"
#include "slhdsa/engine/sha2_lanes.h"

namespace vesk::slhdsa {

namespace {

constexpr auto &kK = vesk::hash::sha256_round_constants;

#define VESK_SHANI_INLINE VESK_SHANI_FN __attribute__((always_inline)) inline

// a b c d / e f g h (native words, a in element 0) to ABEF / CDGH (A in element 3).
VESK_SHANI_INLINE void load_state_shani(const std::uint32_t *state, __m128i &abef, __m128i &cdgh) {
  const __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
  const __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
  const __m128i cdab = _mm_shuffle_epi32(abcd, 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(efgh, 0x1B);
  abef = _mm_alignr_epi8(cdab, hgfe, 8);
  cdgh = _mm_blend_epi16(hgfe, cdab, 0xF0);
}

// ABEF / CDGH back to a b c d and e f g h.
VESK_SHANI_INLINE void state_words_shani(__m128i abef, __m128i cdgh, __m128i &abcd, __m128i &efgh) {
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  abcd = _mm_blend_epi16(feba, dchg, 0xF0);
  efgh = _mm_alignr_epi8(dchg, feba, 8);
}

VESK_SHANI_INLINE void store_state_shani(std::uint32_t *state, __m128i abef, __m128i cdgh) {
  __m128i abcd, efgh;
  state_words_shani(abef, cdgh, abcd, efgh);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state), abcd);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), efgh);
}

// Four big-endian message words.
VESK_SHANI_INLINE __m128i load_words_shani(const std::uint8_t *p) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), byte_swap);
}

// One compression of kStreams independent (state, message) pairs, interleaved; w holds the
// sixteen message words of each stream (four per vector, word order as load_words_shani gives
// them) and is used up.
template <std::size_t kStreams>
VESK_SHANI_INLINE void compress_words_shani(__m128i (&abef)[kStreams], __m128i (&cdgh)[kStreams],
                                            __m128i (&w)[kStreams][4]) {
  __m128i abef_in[kStreams], cdgh_in[kStreams];
#pragma GCC unroll 4
  for (std::size_t s = 0; s < kStreams; ++s) {
    abef_in[s] = abef[s];
    cdgh_in[s] = cdgh[s];
  }
#pragma GCC unroll 16
  for (int g = 0; g < 16; ++g) {  // rounds 4g .. 4g + 3
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kK.data() + 4 * g));
#pragma GCC unroll 4
    for (std::size_t s = 0; s < kStreams; ++s) {
      if (g >= 4) {
        // W[t..t+3] from W[t-16..t-13] (w[g&3]), W[t-12..] (w[(g+1)&3]), W[t-8..] and W[t-4..].
        __m128i x = _mm_sha256msg1_epu32(w[s][g & 3], w[s][(g + 1) & 3]);
        x = _mm_add_epi32(x, _mm_alignr_epi8(w[s][(g + 3) & 3], w[s][(g + 2) & 3], 4));
        w[s][g & 3] = _mm_sha256msg2_epu32(x, w[s][(g + 3) & 3]);
      }
      const __m128i wk = _mm_add_epi32(w[s][g & 3], k);
      cdgh[s] = _mm_sha256rnds2_epu32(cdgh[s], abef[s], wk);
      // The first call leaves the new ABEF in cdgh (the old ABEF is now CDGH); the second reads
      // them crosswise, so ABEF and CDGH are back in their registers after four rounds.
      abef[s] = _mm_sha256rnds2_epu32(abef[s], cdgh[s], _mm_shuffle_epi32(wk, 0x0E));
    }
  }
#pragma GCC unroll 4
  for (std::size_t s = 0; s < kStreams; ++s) {
    abef[s] = _mm_add_epi32(abef[s], abef_in[s]);
    cdgh[s] = _mm_add_epi32(cdgh[s], cdgh_in[s]);
  }
}

// One compression of kStreams independent (state, block) pairs, interleaved.
template <std::size_t kStreams>
VESK_SHANI_INLINE void compress_streams_shani(__m128i (&abef)[kStreams], __m128i (&cdgh)[kStreams],
                                              const std::uint8_t *const *blocks) {
  __m128i w[kStreams][4];
#pragma GCC unroll 4
  for (std::size_t s = 0; s < kStreams; ++s) {
    for (int g = 0; g < 4; ++g) {
      w[s][g] = load_words_shani(blocks[s] + 16 * g);
    }
  }
  compress_words_shani<kStreams>(abef, cdgh, w);
}

template <std::size_t kStreams>
VESK_SHANI_FN void many_shani(const std::uint32_t *iv, const std::uint8_t *const *blocks,
                              std::uint32_t (*out)[8]) {
  __m128i abef[kStreams], cdgh[kStreams];
  __m128i abef0, cdgh0;
  load_state_shani(iv, abef0, cdgh0);
  for (std::size_t s = 0; s < kStreams; ++s) {
    abef[s] = abef0;
    cdgh[s] = cdgh0;
  }
  compress_streams_shani<kStreams>(abef, cdgh, blocks);
  for (std::size_t s = 0; s < kStreams; ++s) {
    store_state_shani(out[s], abef[s], cdgh[s]);
  }
}

// Chain steps on kStreams blocks, the whole run in registers. The block is ADRSc (bytes 0..21,
// the hash address in 18..21), the value (from byte 22) and the padding; as 16-byte pieces:
//   bytes  0..15  fixed
//   bytes 16..31  x[10..15] || v0[0..9]      x = bytes 6..21 (the hash address in element 3)
//   bytes 32..47  v0[10..15] || v1[0..9]     v0 = bytes 22..37, v1 = bytes 38..53
//   bytes 48..63  v1[10..15] || tail[0..9]   tail = bytes 54..63, fixed
// Each step compresses, then puts the first n bytes of the digest into v0 || v1 (v0 takes
// bytes 0..15, v1 the bytes 16..n-1 where value_mask selects them) and the next hash address
// into x.
static_assert(kChainHashAt == 18 && kChainValueAt == 22, "the pieces above");

// Aligned to a cache line, so that where the linker happens to place it does not move its step
// loop across fetch boundaries (a few percent of SHA2 signing either way).
template <std::size_t kStreams>
VESK_SHANI_FN __attribute__((aligned(64))) void chain_steps_shani(const std::uint32_t *iv,
                                                                  std::uint8_t *const *blocks, std::size_t n,
                                                                  std::uint32_t steps) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  alignas(16) std::uint8_t mask_bytes[16] = {};
  for (std::size_t i = 16; i < n; ++i) {
    mask_bytes[i - 16] = 0xFF;
  }
  const __m128i value_mask = _mm_load_si128(reinterpret_cast<const __m128i *>(mask_bytes));
  __m128i abef0, cdgh0;
  load_state_shani(iv, abef0, cdgh0);
  __m128i fixed[kStreams], x[kStreams], v0[kStreams], v1[kStreams], tail[kStreams];
  std::uint32_t hash[kStreams];
  for (std::size_t s = 0; s < kStreams; ++s) {
    const std::uint8_t *b = blocks[s];
    fixed[s] = load_words_shani(b);
    x[s] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + kChainValueAt - 16));
    v0[s] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + kChainValueAt));
    v1[s] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + kChainValueAt + 16));
    tail[s] = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 48)), 6);
    const std::uint8_t *h = b + kChainHashAt;
    hash[s] = (std::uint32_t{h[0]} << 24) | (std::uint32_t{h[1]} << 16) | (std::uint32_t{h[2]} << 8) | h[3];
  }
  for (std::uint32_t step = 0; step < steps; ++step) {
    __m128i abef[kStreams], cdgh[kStreams], w[kStreams][4];
#pragma GCC unroll 4
    for (std::size_t s = 0; s < kStreams; ++s) {
      abef[s] = abef0;
      cdgh[s] = cdgh0;
      x[s] = _mm_insert_epi32(x[s], static_cast<int>(__builtin_bswap32(hash[s] + step)), 3);
      w[s][0] = fixed[s];
      w[s][1] = _mm_shuffle_epi8(_mm_alignr_epi8(v0[s], x[s], 10), byte_swap);
      w[s][2] = _mm_shuffle_epi8(_mm_alignr_epi8(v1[s], v0[s], 10), byte_swap);
      w[s][3] = _mm_shuffle_epi8(_mm_alignr_epi8(tail[s], v1[s], 10), byte_swap);
    }
    compress_words_shani<kStreams>(abef, cdgh, w);
#pragma GCC unroll 4
    for (std::size_t s = 0; s < kStreams; ++s) {
      __m128i abcd, efgh;
      state_words_shani(abef[s], cdgh[s], abcd, efgh);
      v0[s] = _mm_shuffle_epi8(abcd, byte_swap);
      v1[s] = _mm_blendv_epi8(v1[s], _mm_shuffle_epi8(efgh, byte_swap), value_mask);
    }
  }
  for (std::size_t s = 0; s < kStreams; ++s) {
    std::uint8_t *b = blocks[s];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(b + kChainValueAt), v0[s]);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(b + kChainValueAt + 16), v1[s]);
    const std::uint32_t next = hash[s] + steps;
    for (int i = 0; i < 4; ++i) {
      b[kChainHashAt + i] = static_cast<std::uint8_t>(next >> (24 - 8 * i));
    }
  }
}

}  // namespace

VESK_SHANI_FN void sha256_blocks_shani(std::uint32_t *state, const std::uint8_t *blocks,
                                       std::size_t nblocks) noexcept {
  __m128i abef[1], cdgh[1];
  load_state_shani(state, abef[0], cdgh[0]);
  for (std::size_t b = 0; b < nblocks; ++b) {
    const std::uint8_t *block = blocks + b * kSha256BlockBytes;
    compress_streams_shani<1>(abef, cdgh, &block);
  }
  store_state_shani(state, abef[0], cdgh[0]);
}

// The interleaved forms by stream count (entry s - 1 runs s streams).
constexpr void (*kManyShani[kShaNiMaxStreams])(const std::uint32_t *, const std::uint8_t *const *,
                                               std::uint32_t (*)[8]) = {many_shani<1>, many_shani<2>,
                                                                        many_shani<3>, many_shani<4>};
constexpr void (*kChainStepsShani[kShaNiMaxStreams])(const std::uint32_t *, std::uint8_t *const *,
                                                     std::size_t, std::uint32_t) = {
    chain_steps_shani<1>, chain_steps_shani<2>, chain_steps_shani<3>, chain_steps_shani<4>};

VESK_SHANI_FN void sha256_many_shani(const std::uint32_t *iv, const std::uint8_t *const *blocks,
                                     std::uint32_t (*out)[8], std::size_t count) noexcept {
  if (count - 1 < kShaNiMaxStreams) {
    kManyShani[count - 1](iv, blocks, out);
  }
}

VESK_SHANI_FN void sha256_chain_steps_shani(const std::uint32_t *iv, std::uint8_t *const *blocks,
                                            std::size_t count, std::size_t n, std::uint32_t steps) noexcept {
  if (count - 1 < kShaNiMaxStreams) {
    kChainStepsShani[count - 1](iv, blocks, n, steps);
  }
}

}  // namespace vesk::slhdsa
