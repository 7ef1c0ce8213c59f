// The constants of Keccak-f[1600] (FIPS 202, Section 3.2), derived at compile time from their
// definitions and checked against the published tables.
#pragma once

#include <array>
#include <cstdint>

namespace vesk::fips202 {

// Round constants of iota (FIPS 202, Algorithm 5 and 6): bit 2^j - 1 of RC[i] is rc(j + 7i),
// the output of the LFSR with feedback polynomial x^8 + x^6 + x^5 + x^4 + 1 started at 1.
constexpr std::array<std::uint64_t, 24> make_round_constants() {
  std::array<std::uint64_t, 24> rc{};
  std::uint8_t lfsr = 1;
  for (int round = 0; round < 24; ++round) {
    for (int j = 0; j < 7; ++j) {
      if (lfsr & 1) {
        rc[round] ^= std::uint64_t{1} << ((1 << j) - 1);
      }
      lfsr = (lfsr & 0x80) ? static_cast<std::uint8_t>((lfsr << 1) ^ 0x71)
                           : static_cast<std::uint8_t>(lfsr << 1);
    }
  }
  return rc;
}

// Rotation offsets of rho (FIPS 202, Algorithm 2), indexed by lane x + 5y: starting at (1, 0),
// step t receives (t + 1)(t + 2) / 2 mod 64 and moves to (y, 2x + 3y mod 5).
constexpr std::array<int, 25> make_rho_offsets() {
  std::array<int, 25> rho{};
  int x = 1, y = 0;
  for (int t = 0; t < 24; ++t) {
    rho[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
    const int next_y = (2 * x + 3 * y) % 5;
    x = y;
    y = next_y;
  }
  return rho;
}

inline constexpr std::array<std::uint64_t, 24> keccak_round_constants = make_round_constants();
inline constexpr std::array<int, 25> keccak_rho_offsets = make_rho_offsets();

// The per-build round-constant tables of the lattice engines' hashing are this one table.
inline constexpr const std::array<std::uint64_t, 24> &mlk_KeccakF_RoundConstants = keccak_round_constants;
inline constexpr const std::array<std::uint64_t, 24> &mld_KeccakF_RoundConstants = keccak_round_constants;

constexpr bool round_constants_match_fips202() {
  constexpr std::uint64_t published[24] = {
      0x0000000000000001, 0x0000000000008082, 0x800000000000808A, 0x8000000080008000, 0x000000000000808B,
      0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008A, 0x0000000000000088,
      0x0000000080008009, 0x000000008000000A, 0x000000008000808B, 0x800000000000008B, 0x8000000000008089,
      0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800A, 0x800000008000000A,
      0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};
  for (int i = 0; i < 24; ++i) {
    if (keccak_round_constants[i] != published[i]) {
      return false;
    }
  }
  return true;
}
static_assert(round_constants_match_fips202(), "Keccak round constants differ from FIPS 202");

constexpr bool rho_offsets_match_fips202() {
  // FIPS 202, Table 2, rows y = 0..4, columns x = 0..4.
  constexpr int published[25] = {0,  1,  62, 28, 27, 36, 44, 6,  55, 20, 3,  10, 43,
                                 25, 39, 41, 45, 15, 21, 8,  18, 2,  61, 56, 14};
  for (int i = 0; i < 25; ++i) {
    if (keccak_rho_offsets[i] != published[i]) {
      return false;
    }
  }
  return true;
}
static_assert(rho_offsets_match_fips202(), "Keccak rotation offsets differ from FIPS 202");

}  // namespace vesk::fips202
