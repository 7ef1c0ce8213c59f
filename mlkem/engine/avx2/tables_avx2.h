// Constant tables of the AVX2 ML-KEM arithmetic: the twiddle table in the layout the vector
// transforms read (`mlkem_avx2_qdata`) and the byte-shuffle controls of rejection sampling
// (`mlkem_avx2_rej_uniform_table`), both computed at compile time from their definitions.
#pragma once

#include <array>
#include <cstdint>

#include "mlkem/engine/arith.h"

namespace vesk::mlkem::avx2 {

// The twiddle table and the twisted constants are those of the portable arithmetic.
using mlkem::twisted;
using mlkem::zetas;

// Word offsets of the roles inside the table.
namespace qoff {
inline constexpr int kWordReverse = 0;    // byte-shuffle reversing the 16-bit words of a 128-bit lane
inline constexpr int kDwordReverse = 16;  // 32-bit indices 7, 6, ..., 0
inline constexpr int kLevel1 = 32;        // 4x twisted ζ-entry 1, 4x plain, 8 zeros
inline constexpr int kHalf0 = 48;         // levels 2-7 of the first half
inline constexpr int kHalf1 = 272;        // levels 2-7 of the second half
inline constexpr int kHalfSize = 224;
inline constexpr int kCachePlain = 496;  // ζ-entries 64..127 for the multiplication cache
inline constexpr int kCacheTwisted = 560;
inline constexpr int kSize = 624;
// Inside a half: level L (2..6) at 32·(L-2) (twisted vector, then plain vector); level 7 at
// 160: twisted even, plain even, twisted odd, plain odd.
constexpr int level(int half, int l) { return (half ? kHalf1 : kHalf0) + 32 * (l - 2); }
}  // namespace qoff

constexpr std::array<std::int16_t, qoff::kSize> make_qdata() {
  std::array<std::int16_t, qoff::kSize> t{};
  for (int w = 0; w < 16; ++w) {  // bytes 14, 15, 12, 13, ..., 0, 1 in each 128-bit lane
    int lo = 14 - 2 * (w % 8);
    t[qoff::kWordReverse + w] = static_cast<std::int16_t>(lo | ((lo + 1) << 8));
  }
  for (int d = 0; d < 8; ++d) {
    t[qoff::kDwordReverse + 2 * d] = static_cast<std::int16_t>(7 - d);
  }
  for (int i = 0; i < 4; ++i) {
    t[qoff::kLevel1 + i] = twisted(zetas[1]);
    t[qoff::kLevel1 + 4 + i] = zetas[1];
  }
  for (int half = 0; half < 2; ++half) {
    // Levels 2..6: 2^(L-2) twiddles per half, each filling 16 / 2^(L-2) consecutive lanes.
    for (int l = 2; l <= 6; ++l) {
      int blocks = 1 << (l - 2);
      for (int lane = 0; lane < 16; ++lane) {
        int z = zetas[(1 << (l - 1)) + half * blocks + lane / (16 / blocks)];
        t[qoff::level(half, l) + lane] = twisted(z);
        t[qoff::level(half, l) + 16 + lane] = static_cast<std::int16_t>(z);
      }
    }
    // Level 7: 32 twiddles per half, the even-indexed sixteen then the odd-indexed sixteen.
    for (int parity = 0; parity < 2; ++parity) {
      for (int lane = 0; lane < 16; ++lane) {
        int z = zetas[64 + 32 * half + 2 * lane + parity];
        t[qoff::level(half, 7) + 32 * parity + lane] = twisted(z);
        t[qoff::level(half, 7) + 32 * parity + 16 + lane] = static_cast<std::int16_t>(z);
      }
    }
  }
  // ζ-entries 64..127 grouped as even 64..94, odd 65..95, even 96..126, odd 97..127.
  for (int g = 0; g < 4; ++g) {
    for (int lane = 0; lane < 16; ++lane) {
      int z = zetas[64 + 32 * (g / 2) + 2 * lane + (g % 2)];
      t[qoff::kCachePlain + 16 * g + lane] = static_cast<std::int16_t>(z);
      t[qoff::kCacheTwisted + 16 * g + lane] = twisted(z);
    }
  }
  return t;
}
inline constexpr auto qdata = make_qdata();

// The roles of the table, entry by entry where the layout names them.
static_assert(qdata[0] == 0x0F0E && qdata[7] == 0x0100 && qdata[8] == 0x0F0E && qdata[15] == 0x0100);
static_assert(qdata[16] == 7 && qdata[17] == 0 && qdata[30] == 0 && qdata[31] == 0);
static_assert(qdata[32] == 31498 && qdata[35] == 31498 && qdata[36] == -758 && qdata[39] == -758 &&
              qdata[40] == 0 && qdata[47] == 0);
static_assert(qdata[48] == twisted(zetas[2]) && qdata[64] == zetas[2] && qdata[79] == zetas[2]);
static_assert(qdata[96] == zetas[4] && qdata[103] == zetas[4] && qdata[104] == zetas[5]);
static_assert(qdata[48 + 160 + 16] == zetas[64] && qdata[48 + 160 + 17] == zetas[66] &&
              qdata[48 + 160 + 48] == zetas[65] && qdata[271] == zetas[95]);
static_assert(qdata[272 + 16] == zetas[3] && qdata[272 + 48] == zetas[6] && qdata[272 + 56] == zetas[7] &&
              qdata[495] == zetas[127]);
static_assert(qdata[496] == zetas[64] && qdata[511] == zetas[94] && qdata[512] == zetas[65] &&
              qdata[528] == zetas[96] && qdata[544] == zetas[97] && qdata[559] == zetas[127]);
static_assert(qdata[560] == twisted(zetas[64]) && qdata[623] == twisted(zetas[127]));

// Entry m lists the byte pairs (2b, 2b + 1) of the set bits b of m, lowest first, then 0xFF.
constexpr std::array<std::array<std::uint8_t, 16>, 256> make_rej_uniform_table() {
  std::array<std::array<std::uint8_t, 16>, 256> t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int b = 0; b < 8; ++b) {
      if ((m >> b) & 1) {
        t[m][n++] = static_cast<std::uint8_t>(2 * b);
        t[m][n++] = static_cast<std::uint8_t>(2 * b + 1);
      }
    }
    while (n < 16) {
      t[m][n++] = 0xFF;
    }
  }
  return t;
}
inline constexpr auto rej_uniform_table = make_rej_uniform_table();
static_assert(rej_uniform_table[0][0] == 0xFF && rej_uniform_table[0][15] == 0xFF);
static_assert(rej_uniform_table[1][0] == 0 && rej_uniform_table[1][1] == 1 &&
              rej_uniform_table[1][2] == 0xFF);
static_assert(rej_uniform_table[0x82][0] == 2 && rej_uniform_table[0x82][1] == 3 &&
              rej_uniform_table[0x82][2] == 14 && rej_uniform_table[0x82][3] == 15 &&
              rej_uniform_table[0x82][4] == 0xFF);
static_assert(rej_uniform_table[255][14] == 14 && rej_uniform_table[255][15] == 15);

}  // namespace vesk::mlkem::avx2
