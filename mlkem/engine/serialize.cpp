// Portable byte encodings and compression of ML-KEM polynomials.
#include "mlkem/engine/serialize.h"

#include <cstddef>
#include <cstdint>

namespace vesk::mlkem::ref {
namespace {

// ByteEncode_d in groups of eight values (8 d bits = d bytes), d <= 16: value k of a group fills
// bits d k ... d k + d - 1 of a 128-bit word held as two 64-bit halves. All shifts are constants
// once the fixed-count loops are unrolled.
template <int D, class Value>
void pack_bits(std::uint8_t *out, Value value) {
  static_assert(D >= 1 && D <= 16);
  for (int g = 0; g < kN / 8; ++g) {
    std::uint64_t lo = 0, hi = 0;
    for (int k = 0; k < 8; ++k) {
      const std::uint64_t v = value(8 * g + k);
      const int shift = D * k;
      if (shift < 64) {
        lo |= v << shift;
        if (shift + D > 64) {
          hi |= v >> (64 - shift);
        }
      } else {
        hi |= v << (shift - 64);
      }
    }
    for (int b = 0; b < D; ++b) {
      out[D * g + b] = static_cast<std::uint8_t>(b < 8 ? lo >> (8 * b) : hi >> (8 * (b - 8)));
    }
  }
}

// ByteDecode_d: calls store(i, value) for the 256 d-bit values.
template <int D, class Store>
void unpack_bits(const std::uint8_t *in, Store store) {
  static_assert(D >= 1 && D <= 16);
  constexpr std::uint64_t mask = (1u << D) - 1;
  for (int g = 0; g < kN / 8; ++g) {
    std::uint64_t lo = 0, hi = 0;
    for (int b = 0; b < D; ++b) {
      const std::uint64_t byte = in[D * g + b];
      if (b < 8) {
        lo |= byte << (8 * b);
      } else {
        hi |= byte << (8 * (b - 8));
      }
    }
    for (int k = 0; k < 8; ++k) {
      const int shift = D * k;
      std::uint64_t v;
      if (shift < 64) {
        v = lo >> shift;
        if (shift + D > 64) {
          v |= hi << (64 - shift);
        }
      } else {
        v = hi >> (shift - 64);
      }
      store(8 * g + k, static_cast<std::uint32_t>(v & mask));
    }
  }
}

}  // namespace

void poly_tobytes(std::uint8_t out[kPolyBytes], const Poly &a) {
  for (int i = 0; i < kN / 2; ++i) {
    const std::uint16_t c0 = static_cast<std::uint16_t>(a.coeffs[2 * i]);
    const std::uint16_t c1 = static_cast<std::uint16_t>(a.coeffs[2 * i + 1]);
    out[3 * i] = static_cast<std::uint8_t>(c0);
    out[3 * i + 1] = static_cast<std::uint8_t>((c0 >> 8) | ((c1 & 0xF) << 4));
    out[3 * i + 2] = static_cast<std::uint8_t>(c1 >> 4);
  }
}

void poly_frombytes(Poly &a, const std::uint8_t in[kPolyBytes]) {
  for (int i = 0; i < kN / 2; ++i) {
    const std::uint16_t b0 = in[3 * i], b1 = in[3 * i + 1], b2 = in[3 * i + 2];
    a.coeffs[2 * i] = static_cast<std::int16_t>(b0 | ((b1 & 0x0F) << 8));
    a.coeffs[2 * i + 1] = static_cast<std::int16_t>((b1 >> 4) | (b2 << 4));
  }
}

// The multipliers are ceil(2^(32+d) / q)-style constants chosen so that the rounded quotient
// falls out of the high bits; the wrap-around of the 32-bit sum gives the reduction mod 2^d.
std::uint32_t compress_d1(std::uint32_t x) { return (x * 1290168u + (1u << 30)) >> 31; }
std::uint32_t compress_d4(std::uint32_t x) { return (x * 1290160u + (1u << 27)) >> 28; }
std::uint32_t compress_d5(std::uint32_t x) { return (x * 1290176u + (1u << 26)) >> 27; }
std::uint32_t compress_d10(std::uint32_t x) {
  return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(x) * 2642263040ull + (1ull << 32)) >> 33) &
                                    0x3FF);
}
std::uint32_t compress_d11(std::uint32_t x) {
  return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(x) * 5284526080ull + (1ull << 32)) >> 33) &
                                    0x7FF);
}

namespace {
template <int D>
std::uint32_t compress_one(std::uint32_t x) {
  if constexpr (D == 4) {
    return compress_d4(x);
  }
  if constexpr (D == 5) {
    return compress_d5(x);
  }
  if constexpr (D == 10) {
    return compress_d10(x);
  }
  if constexpr (D == 11) {
    return compress_d11(x);
  }
}
}  // namespace

template <int D>
void poly_compress(std::uint8_t *out, const Poly &a) {
  static_assert(D == 4 || D == 5 || D == 10 || D == 11);
  pack_bits<D>(out, [&a](int i) { return compress_one<D>(static_cast<std::uint32_t>(a.coeffs[i])); });
}

template <int D>
void poly_decompress(Poly &a, const std::uint8_t *in) {
  static_assert(D == 4 || D == 5 || D == 10 || D == 11);
  unpack_bits<D>(in, [&a](int i, std::uint32_t y) { a.coeffs[i] = decompress(y, D); });
}

template void poly_compress<4>(std::uint8_t *, const Poly &);
template void poly_compress<5>(std::uint8_t *, const Poly &);
template void poly_compress<10>(std::uint8_t *, const Poly &);
template void poly_compress<11>(std::uint8_t *, const Poly &);
template void poly_decompress<4>(Poly &, const std::uint8_t *);
template void poly_decompress<5>(Poly &, const std::uint8_t *);
template void poly_decompress<10>(Poly &, const std::uint8_t *);
template void poly_decompress<11>(Poly &, const std::uint8_t *);

void poly_frommsg(Poly &a, const std::uint8_t msg[kMsgBytes]) {
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 8; ++j) {
      const std::uint32_t bit = (msg[i] >> j) & 1u;
      // -bit is all ones or zero; its high half masks (q + 1) / 2.
      a.coeffs[8 * i + j] = static_cast<std::int16_t>(((0u - bit) >> 16) & ((kQ + 1) / 2));
    }
  }
}

void poly_tomsg(std::uint8_t msg[kMsgBytes], const Poly &a) {
  for (int i = 0; i < 32; ++i) {
    std::uint8_t byte = 0;
    for (int j = 0; j < 8; ++j) {
      byte = static_cast<std::uint8_t>(byte |
                                       (compress_d1(static_cast<std::uint32_t>(a.coeffs[8 * i + j])) << j));
    }
    msg[i] = byte;
  }
}

}  // namespace vesk::mlkem::ref
