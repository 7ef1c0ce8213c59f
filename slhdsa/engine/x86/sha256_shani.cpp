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

namespace slhdsa {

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

VESK_SHANI_INLINE void store_state_shani(std::uint32_t *state, __m128i abef, __m128i cdgh) {
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  const __m128i abcd = _mm_blend_epi16(feba, dchg, 0xF0);
  const __m128i efgh = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state), abcd);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), efgh);
}

// Four big-endian message words.
VESK_SHANI_INLINE __m128i load_words_shani(const std::uint8_t *p) {
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), byte_swap);
}

// One compression of kStreams independent (state, block) pairs, interleaved.
template <std::size_t kStreams>
VESK_SHANI_INLINE void compress_streams_shani(__m128i (&abef)[kStreams], __m128i (&cdgh)[kStreams],
                                              const std::uint8_t *const *blocks) {
  __m128i w[kStreams][4];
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
      if (g < 4) {
        w[s][g] = load_words_shani(blocks[s] + 16 * g);
      } else {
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
  for (std::size_t s = 0; s < kStreams; ++s) store_state_shani(out[s], abef[s], cdgh[s]);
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

VESK_SHANI_FN void sha256_many_shani(const std::uint32_t *iv, const std::uint8_t *const *blocks,
                                     std::uint32_t (*out)[8], std::size_t count) noexcept {
  switch (count) {
    case 1:
      many_shani<1>(iv, blocks, out);
      break;
    case 2:
      many_shani<2>(iv, blocks, out);
      break;
    case 3:
      many_shani<3>(iv, blocks, out);
      break;
    case 4:
      many_shani<4>(iv, blocks, out);
      break;
    default:
      break;
  }
}

}  // namespace slhdsa
