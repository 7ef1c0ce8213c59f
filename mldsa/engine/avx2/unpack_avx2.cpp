// FIPS 204 BitUnpack of the masking and signature polynomial z in vector form: eight
// coefficients per step, each read from three bytes, shifted and masked, then subtracted from
// gamma1 (the stored value is gamma1 - z).
#include <cstring>

#include "common/secure.h"
#include "mldsa/engine/avx2/simd_avx2.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::mldsa::avx2 {
namespace {

// Bits = 18 (gamma1 = 2^17) or 20 (gamma1 = 2^19). A step decodes one group of 8 coefficients
// (Bits bytes): the low 128-bit lane holds the bytes of coefficients 0..3, the high lane those
// of 4..7, and a byte shuffle puts the three bytes of each coefficient into its 32-bit lane.
template <int Bits>
static inline VESK_AVX2_FN void polyz_unpack_avx2(std::int32_t *z, const std::uint8_t *bytes) {
  constexpr int kGroupBytes = Bits;       // 8 coefficients of Bits bits
  constexpr int kHalf = kGroupBytes / 2;  // the bytes of four coefficients
  constexpr std::int32_t gamma1 = std::int32_t{1} << (Bits - 1);
  const __m256i shuffle = Bits == 18 ? _mm256_setr_epi8(0, 1, 2, -1, 2, 3, 4, -1, 4, 5, 6, -1, 6, 7, 8, -1, 0,
                                                        1, 2, -1, 2, 3, 4, -1, 4, 5, 6, -1, 6, 7, 8, -1)
                                     : _mm256_setr_epi8(0, 1, 2, -1, 2, 3, 4, -1, 5, 6, 7, -1, 7, 8, 9, -1, 0,
                                                        1, 2, -1, 2, 3, 4, -1, 5, 6, 7, -1, 7, 8, 9, -1);
  const __m256i shifts =
      Bits == 18 ? _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6) : _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4);
  const __m256i mask = _mm256_set1_epi32((std::int32_t{1} << Bits) - 1);
  const __m256i g1 = _mm256_set1_epi32(gamma1);
  auto decode_group = [&](int group, const std::uint8_t *in) VESK_AVX2_FN {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + kHalf));
    __m256i x = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    x = _mm256_shuffle_epi8(x, shuffle);
    x = _mm256_and_si256(_mm256_srlv_epi32(x, shifts), mask);
    store_avx2(z + 8 * group, _mm256_sub_epi32(g1, x));
  };
  for (int group = 0; group < 31; ++group) {
    decode_group(group, bytes + kGroupBytes * group);
  }
  // The last group cannot be read with 16-byte loads without passing the end of the input: it
  // is copied into a local block, which is wiped afterwards (z of a mask is secret).
  alignas(32) std::uint8_t tail[32] = {};
  std::memcpy(tail, bytes + kGroupBytes * 31, kGroupBytes);
  decode_group(31, tail);
  vesk::secure_zero(tail, sizeof tail);
}

}  // namespace
}  // namespace vesk::mldsa::avx2

extern "C" {

VESK_AVX2_FN void mldsa_avx2_mld_polyz_unpack_17_avx2(int32_t z[256], const uint8_t *bytes) {
  vesk::mldsa::avx2::polyz_unpack_avx2<18>(z, bytes);
}
VESK_AVX2_FN void mldsa_avx2_mld_polyz_unpack_19_avx2(int32_t z[256], const uint8_t *bytes) {
  vesk::mldsa::avx2::polyz_unpack_avx2<20>(z, bytes);
}

}  // extern "C"
