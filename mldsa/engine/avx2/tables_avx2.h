// The constant tables of the ML-DSA AVX2 back-end, computed at compile time from their
// definitions: the transform table `mldsa_avx2_qdata` and the lane-compaction table of the
// vectorised rejection samplers.
#pragma once

#include <array>
#include <cstdint>

#include "mldsa/engine/params.h"
#include "mldsa/engine/reduce.h"
#include "mldsa/engine/zetas.h"

namespace vesk::mldsa::avx2 {

// Offsets inside mldsa_avx2_qdata (in 32-bit values).
inline constexpr int kQdataQ = 0;           // q, eight lanes
inline constexpr int kQdataQinv = 8;        // q^-1 mod 2^32, eight lanes
inline constexpr int kQdataFQinv = 16;      // f * q^-1 mod 2^32, eight lanes
inline constexpr int kQdataF = 24;          // f, eight lanes
inline constexpr int kQdataZetasQinv = 32;  // twiddles times q^-1 mod 2^32
inline constexpr int kQdataZetas = 328;     // the twiddles themselves
inline constexpr int kTwiddleCount = 296;
inline constexpr int kQdataSize = kQdataZetas + kTwiddleCount;  // 624

// Twiddle arrangement (offsets inside each 296-value half):
//   0..31    mld_zetas[0..31]: the broadcast twiddles of the five layers len = 128 .. 8
//            (entry k at offset k; entry 0 is the unused 0 of the table)
//   32 + 56b the per-lane twiddles of 64-coefficient block b (b = 0..3), seven vectors of eight:
//            len 4: mld_zetas[32 + 8b + r]; len 2: mld_zetas[64 + 16b + 2r + m] for m = 0, 1;
//            len 1: mld_zetas[128 + 32b + 4r + m] for m = 0..3 (r is the lane)
//   256..295 zero padding, which keeps the table at its documented size of 624 values
inline constexpr int kTwiddleBlockBase = 32;
inline constexpr int kTwiddleBlockStride = 56;

namespace detail {

// Low 32 bits of a * b, read as a signed value.
constexpr std::int32_t mul_lo32(std::int32_t a, std::int32_t b) {
  const std::uint32_t p = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b);
  return static_cast<std::int32_t>(p);
}

}  // namespace detail

// mld_zetas, the twiddles of the portable transform.
inline constexpr const std::array<std::int32_t, 256> &kZetas = zetas;

// The 296 twiddles in the order the vector transforms read them (see the arrangement above).
constexpr std::array<std::int32_t, kTwiddleCount> make_twiddles() {
  std::array<std::int32_t, kTwiddleCount> t{};
  for (int k = 0; k < 32; ++k) {
    t[k] = kZetas[k];
  }
  for (int b = 0; b < 4; ++b) {
    const int base = kTwiddleBlockBase + kTwiddleBlockStride * b;
    for (int r = 0; r < 8; ++r) {
      t[base + r] = kZetas[32 + 8 * b + r];
      for (int m = 0; m < 2; ++m) {
        t[base + 8 + 8 * m + r] = kZetas[64 + 16 * b + 2 * r + m];
      }
      for (int m = 0; m < 4; ++m) {
        t[base + 24 + 8 * m + r] = kZetas[128 + 32 * b + 4 * r + m];
      }
    }
  }
  return t;
}

constexpr std::array<std::int32_t, kQdataSize> make_qdata() {
  std::array<std::int32_t, kQdataSize> d{};
  for (int i = 0; i < 8; ++i) {
    d[kQdataQ + i] = kQ;
    d[kQdataQinv + i] = kQinv;
    d[kQdataFQinv + i] = detail::mul_lo32(kInvNttF, kQinv);
    d[kQdataF + i] = kInvNttF;
  }
  const auto twiddles = make_twiddles();
  for (int i = 0; i < kTwiddleCount; ++i) {
    d[kQdataZetasQinv + i] = detail::mul_lo32(twiddles[i], kQinv);
    d[kQdataZetas + i] = twiddles[i];
  }
  return d;
}
inline constexpr std::array<std::int32_t, kQdataSize> kQdata = make_qdata();

static_assert(detail::mul_lo32(kQ, kQinv) == 1, "q * q^-1 = 1 mod 2^32");
static_assert(kQdata[kQdataQ] == 8380417 && kQdata[kQdataQinv] == 58728449);
static_assert(kQdata[kQdataFQinv] == -8395782 && kQdata[kQdataF] == 41978);
static_assert(kQdata[kQdataZetas + 1] == 25847 && kQdata[kQdataZetas + 3] == -518909);
static_assert(kQdata[kQdataZetasQinv + 1] == detail::mul_lo32(25847, kQinv));

// The per-lane twiddles of the transforms in the order and layout they are consumed: for each
// 64-coefficient block b, seven twiddle vectors, each stored as three vectors of eight values
// (zeta * q^-1, zeta, and zeta with its odd lanes moved to the even positions), so that no
// twiddle is shuffled at run time. The moved copy holds the odd lane's value in both positions
// of each 64-bit pair (only the even one is read).
inline constexpr int kLaneTwiddleVectors = 7;
inline constexpr int kLaneTwiddleValues = 24;  // three vectors of eight per twiddle vector
using LaneTwiddleTable = std::array<std::int32_t, 4 * kLaneTwiddleVectors * kLaneTwiddleValues>;  // 4 blocks

namespace detail {

// index(b, v, r): the mld_zetas entry of lane r of twiddle vector v of block b.
template <typename Index>
constexpr LaneTwiddleTable make_lane_twiddles(Index index) {
  LaneTwiddleTable t{};
  for (int b = 0; b < 4; ++b) {
    for (int v = 0; v < kLaneTwiddleVectors; ++v) {
      const int base = (kLaneTwiddleVectors * b + v) * kLaneTwiddleValues;
      for (int r = 0; r < 8; ++r) {
        const std::int32_t z = kZetas[index(b, v, r)], z_moved = kZetas[index(b, v, r | 1)];
        t[base + r] = mul_lo32(z, kQinv);
        t[base + 8 + r] = z;
        t[base + 16 + r] = z_moved;
      }
    }
  }
  return t;
}

}  // namespace detail

// Forward, after the transposition: vector 0 for len 4 (mld_zetas[32 + 8b + r]), vectors 1, 2
// for len 2 (mld_zetas[64 + 16b + 2r + m]), vectors 3..6 for len 1 (mld_zetas[128 + 32b + 4r + m]).
alignas(32) inline constexpr LaneTwiddleTable kNttLaneTwiddles = detail::make_lane_twiddles([](int b, int v,
                                                                                               int r) {
  return v == 0 ? 32 + 8 * b + r : v < 3 ? 64 + 16 * b + 2 * r + (v - 1) : 128 + 32 * b + 4 * r + (v - 3);
});

// Inverse, before the transposition, in the order it runs: vectors 0..3 for len 1
// (mld_zetas[255 - (32b + 4r + m)]), vectors 4, 5 for len 2 (mld_zetas[127 - (16b + 2r + m)]),
// vector 6 for len 4 (mld_zetas[63 - (8b + r)]).
alignas(32) inline constexpr LaneTwiddleTable kInvNttLaneTwiddles = detail::make_lane_twiddles([](int b,
                                                                                                  int v,
                                                                                                  int r) {
  return v < 4 ? 255 - (32 * b + 4 * r + v) : v < 6 ? 127 - (16 * b + 2 * r + (v - 4)) : 63 - (8 * b + r);
});

// Both tables hold each per-lane twiddle of their transform exactly once, with its partner.
static_assert([] {
  for (const auto *table : {&kNttLaneTwiddles, &kInvNttLaneTwiddles}) {
    std::array<int, 256> seen{};
    for (int i = 0; i < 4 * kLaneTwiddleVectors; ++i) {
      for (int r = 0; r < 8; ++r) {
        const std::int32_t z = (*table)[i * kLaneTwiddleValues + 8 + r];
        if ((*table)[i * kLaneTwiddleValues + r] != detail::mul_lo32(z, kQinv)) {
          return false;
        }
        if ((*table)[i * kLaneTwiddleValues + 16 + r] != (*table)[i * kLaneTwiddleValues + 8 + (r | 1)]) {
          return false;
        }
        for (int k = 32; k < 256; ++k) {
          if (kZetas[k] == z) {
            ++seen[k];
          }
        }
      }
    }
    for (int k = 32; k < 256; ++k) {
      if (seen[k] != 1) {
        return false;
      }
    }
  }
  return true;
}());
static_assert(kNttLaneTwiddles[8] == kZetas[32] && kNttLaneTwiddles[3 * 24 + 8 + 1] == kZetas[132]);
static_assert(kInvNttLaneTwiddles[8] == kZetas[255] && kInvNttLaneTwiddles[6 * 24 + 8 + 7] == kZetas[56]);

// The last inverse layer (len = 128) folds in the final factor f as the portable transform
// does: a_j := f * (a_j + a_j+128), a_j+128 := zf * (a_j - a_j+128) with zf = -zeta_1 * f * 2^-32,
// one Montgomery product per coefficient.
inline constexpr std::int32_t kInvNttLastZeta =
    montgomery_reduce(-static_cast<std::int64_t>(kZetas[1]) * kInvNttF);
inline constexpr std::int32_t kInvNttLastZetaQinv = detail::mul_lo32(kInvNttLastZeta, kQinv);

// Entry m lists the positions of the bits set in m, ascending, padded with zeros.
constexpr std::array<std::array<std::uint8_t, 8>, 256> make_rej_uniform_table() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((m >> bit) & 1) {
        table[m][n++] = static_cast<std::uint8_t>(bit);
      }
    }
  }
  return table;
}
inline constexpr std::array<std::array<std::uint8_t, 8>, 256> kRejUniformTable = make_rej_uniform_table();
static_assert(kRejUniformTable[0xFF][7] == 7 && kRejUniformTable[0x80][0] == 7 &&
              kRejUniformTable[0x80][1] == 0);
static_assert(kRejUniformTable[0x05][0] == 0 && kRejUniformTable[0x05][1] == 2 &&
              kRejUniformTable[0x05][2] == 0);

}  // namespace vesk::mldsa::avx2
