// Portable byte encodings of ML-KEM polynomials (FIPS 203 Algorithms 5 and 6, and the
// compression of section 4.2.1): the 12-bit key encoding, ciphertext compression and the
// 32-byte message encoding. Compression and message coding touch secret values, so they are
// branch-free and division-free.
#pragma once

#include <cstdint>

#include "mlkem/engine/poly.h"

namespace vesk::mlkem::ref {

// ByteEncode_12; coefficients in [0, 4096).
void poly_tobytes(std::uint8_t out[kPolyBytes], const Poly &a);
// ByteDecode_12 without reduction: coefficients in [0, 4096).
void poly_frombytes(Poly &a, const std::uint8_t in[kPolyBytes]);

// Compress_d of one coefficient in [0, q), computed without division.
std::uint32_t compress_d1(std::uint32_t x);
std::uint32_t compress_d4(std::uint32_t x);
std::uint32_t compress_d5(std::uint32_t x);
std::uint32_t compress_d10(std::uint32_t x);
std::uint32_t compress_d11(std::uint32_t x);
// Decompress_d: (y * q + 2^(d-1)) >> d.
constexpr std::int16_t decompress(std::uint32_t y, int d) {
  return static_cast<std::int16_t>((y * static_cast<std::uint32_t>(kQ) + (1u << (d - 1))) >> d);
}

// ByteEncode_d(Compress_d(a)) into 32*d bytes, coefficients in [0, q); and
// Decompress_d(ByteDecode_d(in)). d is 4, 5, 10 or 11.
template <int D>
void poly_compress(std::uint8_t *out, const Poly &a);
template <int D>
void poly_decompress(Poly &a, const std::uint8_t *in);

// Decompress_1(ByteDecode_1(msg)): bit set -> 1665, clear -> 0 (branch-free). Shared by every build.
void poly_frommsg(Poly &a, const std::uint8_t msg[kMsgBytes]);
// ByteEncode_1(Compress_1(a)); coefficients in [0, q).
void poly_tomsg(std::uint8_t msg[kMsgBytes], const Poly &a);

}  // namespace vesk::mlkem::ref
