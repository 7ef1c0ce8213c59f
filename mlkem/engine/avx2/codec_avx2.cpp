// AVX2 12-bit codecs (FIPS 203 ByteEncode_12 / ByteDecode_12) between the standard byte string
// and the transposed NTT-domain order.
#include <immintrin.h>

#include "common/cpu.h"
#include "mlkem/engine/avx2/simd_avx2.h"
#include "vesk/engine/mlkem_avx2.h"

namespace vesk::mlkem::avx2 {
namespace {

// 16 coefficients (12 bits each) to 24 bytes: pairs become 24-bit words c0 + 4096·c1, the top
// byte of each word is dropped and the two 12-byte halves are joined.
static inline VESK_AVX2_FN void encode12_avx2(uint8_t *out, Vec x) {
  Vec w = _mm256_madd_epi16(x, _mm256_set1_epi32(0x10000001));
  const Vec drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  w = _mm256_shuffle_epi8(w, drop);
  w = _mm256_permutevar8x32_epi32(w, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm256_castsi256_si128(w));
  _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 16), _mm256_extracti128_si256(w, 1));
}

// 24 bytes to 16 coefficients. Reads exactly bytes 0 .. 23 (two overlapping 16-byte loads).
static inline VESK_AVX2_FN Vec decode12_avx2(const uint8_t *in) {
  __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
  __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
  Vec v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  // Word 2m takes bytes (3m, 3m + 1), word 2m + 1 bytes (3m + 1, 3m + 2); the upper lane starts
  // at byte 12, which is byte 4 of the second load.
  const Vec pick = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11,  //
                                    4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11, 12, 13, 14, 14, 15);
  v = _mm256_shuffle_epi8(v, pick);
  Vec even = _mm256_and_si256(v, _mm256_set1_epi16(0x0FFF));
  Vec odd = _mm256_srli_epi16(v, 4);
  return _mm256_blend_epi16(even, odd, 0xAA);
}

}  // namespace
}  // namespace vesk::mlkem::avx2

using namespace vesk::mlkem::avx2;

extern "C" {

VESK_AVX2_FN void mlkem_avx2_nttfrombytes_avx2(int16_t *p, const uint8_t *bytes) {
  for (int half = 0; half < 2; ++half) {
    Vec x[8];
    for (int i = 0; i < 8; ++i) {
      x[i] = decode12_avx2(bytes + 192 * half + 24 * i);
    }
    natural_to_ntt_order_avx2(x);
    for (int i = 0; i < 8; ++i) {
      store_avx2(p + 128 * half + 16 * kOrderRow[i], x[i]);
    }
  }
}

VESK_AVX2_FN void mlkem_avx2_ntttobytes_avx2(uint8_t *bytes, const int16_t *p) {
  for (int half = 0; half < 2; ++half) {
    Vec x[8];
    for (int i = 0; i < 8; ++i) {
      x[i] = load_avx2(p + 128 * half + 16 * kOrderRow[i]);
    }
    ntt_order_to_natural_avx2(x);
    for (int i = 0; i < 8; ++i) {
      encode12_avx2(bytes + 192 * half + 24 * i, _mm256_and_si256(x[i], _mm256_set1_epi16(0x0FFF)));
    }
  }
}

}  // extern "C"
