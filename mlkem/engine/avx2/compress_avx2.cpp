// AVX2 compression and decompression (FIPS 203 Compress_d / Decompress_d with ByteEncode_d /
// ByteDecode_d) of natural-order polynomials, d = 4, 5, 10, 11. Compression uses 16-bit lane
// operations only; each formula equals the definition for every input in [0, q).
#include <immintrin.h>

#include <cstring>

#include "common/cpu.h"
#include "mlkem/engine/avx2/simd_avx2.h"
#include "vesk/engine/mlkem_avx2.h"

namespace vesk::mlkem::avx2 {
namespace {

// Compress_d(x) for x in [0, q), d in {4, 5}: t = x · 2^10 / q (high half of x · 20159), then a
// rounding high multiply by 2^(d + 5) gives round(x · 2^d / q); the mask takes it mod 2^d.
template <int D>
static inline VESK_AVX2_FN Vec compress_small_avx2(Vec x) {
  Vec t = _mm256_mulhi_epi16(x, _mm256_set1_epi16(20159));
  t = _mm256_mulhrs_epi16(t, _mm256_set1_epi16(1 << (D + 5)));
  return _mm256_and_si256(t, _mm256_set1_epi16((1 << D) - 1));
}

// Compress_d(x) for d in {10, 11}: t = 8x · 2^10 / q with a correction of -1 where the high
// product rounds up past the true quotient, then round(t · 2^(d - 13)).
template <int D>
static inline VESK_AVX2_FN Vec compress_large_avx2(Vec x) {
  constexpr int offset = D == 10 ? 15 : 36;
  Vec t = _mm256_mulhi_epi16(_mm256_slli_epi16(x, 3), _mm256_set1_epi16(20159));
  Vec lo = _mm256_sub_epi16(_mm256_mullo_epi16(x, _mm256_set1_epi16(30199)), _mm256_set1_epi16(offset));
  Vec c = _mm256_srai_epi16(_mm256_andnot_si256(_mm256_mullo_epi16(x, _mm256_set1_epi16(30200)), lo), 15);
  t = _mm256_add_epi16(t, c);
  t = _mm256_mulhrs_epi16(t, _mm256_set1_epi16(1 << (D + 2)));
  return _mm256_and_si256(t, _mm256_set1_epi16((1 << D) - 1));
}

// Packs the 16 d-bit values of a register into 2d bytes: 8 values per 128-bit lane become d
// bytes (pairs into 2d-bit words with a multiply-add, then into qwords and one 8d-bit string
// per lane), written lane by lane at out. Lanes before the end are stored with full 16-byte
// stores that the next lane overwrites; `last` marks the register that ends the output.
template <int D>
static inline VESK_AVX2_FN void pack_avx2(uint8_t *out, Vec v, bool last) {
  Vec w = _mm256_madd_epi16(v, _mm256_set1_epi32((1 << (16 + D)) | 1));  // 2d bits per dword
  const Vec low32 = _mm256_set1_epi64x(0xFFFFFFFF);
  w = _mm256_or_si256(_mm256_and_si256(w, low32),
                      _mm256_srli_epi64(_mm256_andnot_si256(low32, w), 32 - 2 * D));
  // 4d bits per qword; join the two qwords of each lane into 8d bits.
  Vec hi = _mm256_bsrli_epi128(w, 8);
  Vec lo = _mm256_and_si256(w, _mm256_setr_epi64x(-1, 0, -1, 0));
  w = _mm256_or_si256(lo, _mm256_slli_epi64(hi, 4 * D));
  if constexpr (8 * D > 64) {
    w = _mm256_or_si256(w, _mm256_bslli_epi128(_mm256_srli_epi64(hi, 64 - 4 * D), 8));
  }
  __m128i l0 = _mm256_castsi256_si128(w), l1 = _mm256_extracti128_si256(w, 1);
  if (!last) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), l0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + D), l1);
  } else {
    alignas(16) uint8_t tail[2][16];
    _mm_store_si128(reinterpret_cast<__m128i *>(tail[0]), l0);
    _mm_store_si128(reinterpret_cast<__m128i *>(tail[1]), l1);
    std::memcpy(out, tail[0], D);
    std::memcpy(out + D, tail[1], D);
  }
}

// Decompress_d(y) = (y · q + 2^(d - 1)) >> d as a rounding high multiply of y · 2^(15 - d) by q.
template <int D>
static inline VESK_AVX2_FN Vec decompress_avx2(Vec y) {
  return _mm256_mulhrs_epi16(_mm256_slli_epi16(y, 15 - D), q_avx2());
}

// Shuffle and scale controls of the d-bit field reader: lane i of each 128-bit half takes the
// two bytes that hold bit d·i and is scaled so that the field ends at bit 15.
template <int D>
struct FieldReader {
  alignas(32) std::int8_t pick[32];
  alignas(32) std::int16_t scale[16];
};
template <int D>
constexpr FieldReader<D> make_field_reader() {
  FieldReader<D> f{};
  for (int lane = 0; lane < 2; ++lane) {
    for (int i = 0; i < 8; ++i) {
      const int bit = D * i;
      f.pick[16 * lane + 2 * i] = static_cast<std::int8_t>(bit / 8);
      f.pick[16 * lane + 2 * i + 1] = static_cast<std::int8_t>(bit / 8 + 1);
      f.scale[8 * lane + i] = static_cast<std::int16_t>(1 << (16 - D - bit % 8));
    }
  }
  return f;
}
template <int D>
inline constexpr FieldReader<D> kFieldReader = make_field_reader<D>();

// ByteDecode_d of 16 values (the 2d bytes at in) into 16-bit lanes. Half j of the register needs
// bytes d·j .. d·j + d - 1 at its start, loaded straight from the input (no stack copy, whose
// stores would stall the wide load) and never outside the 32d bytes of the polynomial: for
// d = 10 half 0 loads forward from in and half 1 loads the 16 bytes that end with the group;
// for d = 4, 5 the first group of a polynomial loads forward and the others load the 16 bytes
// that end with the group, shifted into place. Bytes past a field are shifted out by the scaling.
template <int D>
static inline VESK_AVX2_FN Vec unpack_avx2(const uint8_t *in, bool first_group) {
  static_assert(D == 4 || D == 5 || D == 10, "fields must fit in two bytes");
  auto load16 = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
  __m128i half0, half1;
  if constexpr (D == 10) {
    half0 = load16(in);
    half1 = _mm_bsrli_si128(load16(in + 2 * D - 16), 16 - D);
  } else if (first_group) {
    half0 = load16(in);
    half1 = load16(in + D);
  } else {
    const __m128i tail = load16(in + 2 * D - 16);
    half0 = _mm_bsrli_si128(tail, 16 - 2 * D);
    half1 = _mm_bsrli_si128(tail, 16 - D);
  }
  Vec v = _mm256_inserti128_si256(_mm256_castsi128_si256(half0), half1, 1);
  v = _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i *>(kFieldReader<D>.pick)));
  v = _mm256_mullo_epi16(v, _mm256_load_si256(reinterpret_cast<const __m256i *>(kFieldReader<D>.scale)));
  return _mm256_srli_epi16(v, 16 - D);
}

}  // namespace
}  // namespace vesk::mlkem::avx2

using namespace vesk::mlkem::avx2;

extern "C" {

// d = 4: 64 coefficients per step into 32 bytes with two byte packs and a nibble multiply-add.
VESK_AVX2_FN void mlkem_avx2_poly_compress_d4_avx2(uint8_t *r, const int16_t *a) {
  const Vec nibbles = _mm256_set1_epi16(0x1001);
  const Vec order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (int i = 0; i < 4; ++i) {
    Vec c0 = compress_small_avx2<4>(load_avx2(a + 64 * i));
    Vec c1 = compress_small_avx2<4>(load_avx2(a + 64 * i + 16));
    Vec c2 = compress_small_avx2<4>(load_avx2(a + 64 * i + 32));
    Vec c3 = compress_small_avx2<4>(load_avx2(a + 64 * i + 48));
    Vec p0 = _mm256_maddubs_epi16(_mm256_packus_epi16(c0, c1), nibbles);
    Vec p1 = _mm256_maddubs_epi16(_mm256_packus_epi16(c2, c3), nibbles);
    Vec out = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p0, p1), order);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(r + 32 * i), out);
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_compress_d5_avx2(uint8_t *r, const int16_t *a) {
  for (int i = 0; i < 16; ++i) {
    pack_avx2<5>(r + 10 * i, compress_small_avx2<5>(load_avx2(a + 16 * i)), i >= 14);
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_compress10_avx2(uint8_t *r, const int16_t *a) {
  for (int i = 0; i < 16; ++i) {
    pack_avx2<10>(r + 20 * i, compress_large_avx2<10>(load_avx2(a + 16 * i)), i == 15);
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_compress11_avx2(uint8_t *r, const int16_t *a) {
  for (int i = 0; i < 16; ++i) {
    pack_avx2<11>(r + 22 * i, compress_large_avx2<11>(load_avx2(a + 16 * i)), i == 15);
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_decompress_d4_avx2(int16_t *r, const uint8_t *a) {
  for (int i = 0; i < 16; ++i) {
    store_avx2(r + 16 * i, decompress_avx2<4>(unpack_avx2<4>(a + 8 * i, i == 0)));
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_decompress_d5_avx2(int16_t *r, const uint8_t *a) {
  for (int i = 0; i < 16; ++i) {
    store_avx2(r + 16 * i, decompress_avx2<5>(unpack_avx2<5>(a + 10 * i, i == 0)));
  }
}

VESK_AVX2_FN void mlkem_avx2_poly_decompress10_avx2(int16_t *r, const uint8_t *a) {
  for (int i = 0; i < 16; ++i) {
    store_avx2(r + 16 * i, decompress_avx2<10>(unpack_avx2<10>(a + 20 * i, i == 0)));
  }
}

// d = 11 fields span up to three bytes: they are read with scalar shifts, then decompressed
// sixteen at a time.
VESK_AVX2_FN void mlkem_avx2_poly_decompress11_avx2(int16_t *r, const uint8_t *a) {
  alignas(32) int16_t fields[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t *in = a + 22 * i;
    for (int j = 0; j < 16; ++j) {
      const int bit = 11 * j, k = bit / 8;
      uint32_t w = in[k] | (static_cast<uint32_t>(in[k + 1]) << 8);
      if (k + 2 < 22) {
        w |= static_cast<uint32_t>(in[k + 2]) << 16;
      }
      fields[j] = static_cast<int16_t>((w >> (bit % 8)) & 0x7FF);
    }
    store_avx2(r + 16 * i, decompress_avx2<11>(load_avx2(fields)));
  }
}

}  // extern "C"
