// The message codec of K-PKE (FIPS 203 Algorithm 14 line 20 and Algorithm 15 line 7) with 256-bit
// vectors: Decompress_1(ByteDecode_1(m)) and ByteEncode_1(Compress_1(w)), the same values as the
// portable routines (mlkem/engine/serialize.cpp). The message is secret: every operation is
// independent of its bits and of the coefficients' values.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "common/cpu.h"
#include "mlkem/engine/avx2/backend_avx2.h"
#include "mlkem/engine/params.h"

namespace vesk::mlkem::avx2 {

// Coefficient 8i + j is (q + 1) / 2 when bit j of byte i is set, else 0: sixteen coefficients
// per step from one 16-bit word of the message, each lane testing its own bit.
VESK_AVX2_FN void poly_frommsg_avx2(std::int16_t *r, const std::uint8_t msg[kMsgBytes]) {
  const __m256i bits = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384,
                                         static_cast<short>(0x8000));
  const __m256i half_q = _mm256_set1_epi16((kQ + 1) / 2);
  for (int i = 0; i < 16; ++i) {
    std::uint16_t word;
    std::memcpy(&word, msg + 2 * i, 2);  // little-endian: byte 2i in the low half
    const __m256i v = _mm256_and_si256(_mm256_set1_epi16(static_cast<short>(word)), bits);
    const __m256i set = _mm256_cmpeq_epi16(v, bits);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 16 * i), _mm256_and_si256(set, half_q));
  }
}

// Compress_1 of a coefficient x in [0, q) is 1 exactly when 833 <= x <= 2496 (round(2x / q) is
// 1 there and 0 or 2 elsewhere). Thirty-two comparisons per step, packed to bytes in order and
// gathered into four message bytes by the byte sign mask.
VESK_AVX2_FN void poly_tomsg_avx2(std::uint8_t msg[kMsgBytes], const std::int16_t *a) {
  const __m256i low = _mm256_set1_epi16(832), high = _mm256_set1_epi16(2497);
  for (int i = 0; i < 8; ++i) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 32 * i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + 32 * i + 16));
    const __m256i b0 = _mm256_and_si256(_mm256_cmpgt_epi16(x0, low), _mm256_cmpgt_epi16(high, x0));
    const __m256i b1 = _mm256_and_si256(_mm256_cmpgt_epi16(x1, low), _mm256_cmpgt_epi16(high, x1));
    // packs interleaves the 128-bit halves (b0 low, b1 low, b0 high, b1 high); the permutation
    // restores coefficient order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(b0, b1), 0xD8);
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    std::memcpy(msg + 4 * i, &mask, 4);  // little-endian: coefficient 32i + k is bit k
  }
}

}  // namespace vesk::mlkem::avx2
