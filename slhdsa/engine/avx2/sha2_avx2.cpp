// Multi-buffer SHA-2 with AVX2: eight SHA-256 compressions (one per 32-bit element) or four
// SHA-512 compressions (one per 64-bit element) run the FIPS 180-4 rounds side by side. The
// message words of the lanes are transposed into vectors on entry and the chaining values back
// on exit; lanes beyond count compress a zero block and are discarded.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/cpu.h"
#include "common/secure.h"
#include "hash/sha2_constants.h"
#include "slhdsa/engine/sha2_lanes.h"

namespace vesk::slhdsa {

namespace {

#define VESK_AVX2_INLINE VESK_AVX2_FN __attribute__((always_inline)) inline

template <class Word>
Word load_be_word(const std::uint8_t *p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (sizeof(Word) == 4) {
    return __builtin_bswap32(w);
  } else {
    return __builtin_bswap64(w);
  }
}

// Vector operations on 32-bit or 64-bit elements, so that the rounds are written once.
template <class Word>
struct Avx2Words {
  static constexpr int kBits = 8 * sizeof(Word);
  template <int n>
  static VESK_AVX2_INLINE __m256i shr_avx2(__m256i x) {
    if constexpr (kBits == 32) {
      return _mm256_srli_epi32(x, n);
    } else {
      return _mm256_srli_epi64(x, n);
    }
  }
  template <int n>
  static VESK_AVX2_INLINE __m256i rotr_avx2(__m256i x) {
    if constexpr (kBits == 32) {
      return _mm256_or_si256(_mm256_srli_epi32(x, n), _mm256_slli_epi32(x, kBits - n));
    } else {
      return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, kBits - n));
    }
  }
  static VESK_AVX2_INLINE __m256i add_avx2(__m256i a, __m256i b) {
    if constexpr (kBits == 32) {
      return _mm256_add_epi32(a, b);
    } else {
      return _mm256_add_epi64(a, b);
    }
  }
  static VESK_AVX2_INLINE __m256i broadcast_avx2(Word w) {
    if constexpr (kBits == 32) {
      return _mm256_set1_epi32(static_cast<int>(w));
    } else {
      return _mm256_set1_epi64x(static_cast<long long>(w));
    }
  }
  // FIPS 180-4 4.1.2 / 4.1.3: the big sigmas XOR three rotations, the small ones two rotations
  // and a shift.
  template <const int (&r)[3]>
  static VESK_AVX2_INLINE __m256i big_sigma_avx2(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotr_avx2<r[0]>(x), rotr_avx2<r[1]>(x)), rotr_avx2<r[2]>(x));
  }
  template <const int (&r)[3]>
  static VESK_AVX2_INLINE __m256i small_sigma_avx2(__m256i x) {
    return _mm256_xor_si256(_mm256_xor_si256(rotr_avx2<r[0]>(x), rotr_avx2<r[1]>(x)), shr_avx2<r[2]>(x));
  }
};

// The two functions: word size, rounds, lanes per vector, block size, round constants and the
// rotation amounts of the sigmas (Section 4.1.2 for SHA-256, 4.1.3 for SHA-512).
struct Sha256Avx2 {
  using Word = std::uint32_t;
  static constexpr int kRounds = 64;
  static constexpr std::size_t kLanes = kAvx2Sha256Lanes;
  static constexpr std::size_t kBlock = kSha256BlockBytes;
  static constexpr const auto &kK = vesk::hash::sha256_round_constants;
  static constexpr int kBig0[3] = {2, 13, 22}, kBig1[3] = {6, 11, 25};
  static constexpr int kSmall0[3] = {7, 18, 3}, kSmall1[3] = {17, 19, 10};
};

struct Sha512Avx2 {
  using Word = std::uint64_t;
  static constexpr int kRounds = 80;
  static constexpr std::size_t kLanes = kAvx2Sha512Lanes;
  static constexpr std::size_t kBlock = kSha512BlockBytes;
  static constexpr const auto &kK = vesk::hash::sha512_round_constants;
  static constexpr int kBig0[3] = {28, 34, 39}, kBig1[3] = {14, 18, 41};
  static constexpr int kSmall0[3] = {1, 8, 7}, kSmall1[3] = {19, 61, 6};
};

template <class T>
VESK_AVX2_FN void many_avx2(const typename T::Word *iv, const std::uint8_t *const *blocks,
                            typename T::Word (*out)[8], std::size_t count) {
  using Word = typename T::Word;
  using V = Avx2Words<Word>;
  static const std::uint8_t kZeroBlock[T::kBlock] = {};
  // Transpose: words[t][lane] is message word t of the lane's block.
  alignas(32) Word words[16][T::kLanes];
  for (std::size_t lane = 0; lane < T::kLanes; ++lane) {
    const std::uint8_t *b = lane < count ? blocks[lane] : kZeroBlock;
    for (int t = 0; t < 16; ++t) {
      words[t][lane] = load_be_word<Word>(b + sizeof(Word) * t);
    }
  }
  __m256i w[16];
#pragma GCC unroll 16
  for (int t = 0; t < 16; ++t) {
    w[t] = _mm256_load_si256(reinterpret_cast<const __m256i *>(words[t]));
  }
  __m256i s[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    s[i] = V::broadcast_avx2(iv[i]);
  }
  __m256i a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
#pragma GCC unroll 80
  for (int t = 0; t < T::kRounds; ++t) {
    if (t >= 16) {
      w[t & 15] = V::add_avx2(
          V::add_avx2(w[t & 15], V::template small_sigma_avx2<T::kSmall1>(w[(t - 2) & 15])),
          V::add_avx2(w[(t - 7) & 15], V::template small_sigma_avx2<T::kSmall0>(w[(t - 15) & 15])));
    }
    const __m256i choose = _mm256_xor_si256(g, _mm256_and_si256(e, _mm256_xor_si256(f, g)));
    const __m256i majority =
        _mm256_xor_si256(b, _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(b, c)));
    const __m256i t1 =
        V::add_avx2(V::add_avx2(V::add_avx2(h, V::template big_sigma_avx2<T::kBig1>(e)), choose),
                    V::add_avx2(V::broadcast_avx2(T::kK[t]), w[t & 15]));
    const __m256i t2 = V::add_avx2(V::template big_sigma_avx2<T::kBig0>(a), majority);
    h = g;
    g = f;
    f = e;
    e = V::add_avx2(d, t1);
    d = c;
    c = b;
    b = a;
    a = V::add_avx2(t1, t2);
  }
  const __m256i result[8] = {V::add_avx2(a, s[0]), V::add_avx2(b, s[1]), V::add_avx2(c, s[2]),
                             V::add_avx2(d, s[3]), V::add_avx2(e, s[4]), V::add_avx2(f, s[5]),
                             V::add_avx2(g, s[6]), V::add_avx2(h, s[7])};
  alignas(32) Word state[8][T::kLanes];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(state[i]), result[i]);
  }
  for (std::size_t lane = 0; lane < count; ++lane) {
    for (int i = 0; i < 8; ++i) {
      out[lane][i] = state[i][lane];
    }
  }
  // The blocks may carry secrets (PRF inputs, chain values): clear the transposed copies.
  vesk::quick_wipe(words, sizeof words);
  vesk::quick_wipe(state, sizeof state);
}

}  // namespace

VESK_AVX2_FN void sha256_many_avx2(const std::uint32_t *iv, const std::uint8_t *const *blocks,
                                   std::uint32_t (*out)[8], std::size_t count) noexcept {
  many_avx2<Sha256Avx2>(iv, blocks, out, count);
}

VESK_AVX2_FN void sha512_many_avx2(const std::uint64_t *iv, const std::uint8_t *const *blocks,
                                   std::uint64_t (*out)[8], std::size_t count) noexcept {
  many_avx2<Sha512Avx2>(iv, blocks, out, count);
}

}  // namespace vesk::slhdsa
