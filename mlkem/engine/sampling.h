// Portable uniform sampling of NTT-domain polynomials (FIPS 203 Algorithm 7, SampleNTT) with
// SHAKE128, one lane or four lanes at a time. The number of SHAKE blocks drawn depends on the
// public seed only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mlkem/engine/poly.h"

namespace vesk::mlkem::ref {

inline constexpr std::size_t kShake128Rate = 168;
inline constexpr std::size_t kRejFirstBlocks = 3;  // 504 bytes give 256 values for ~99% of seeds
inline constexpr std::size_t kRejBufBytes = kRejFirstBlocks * kShake128Rate;
inline constexpr std::size_t kRejLaneBytes = 512;   // 504 used; slack for vector parsers
inline constexpr std::size_t kMatrixSeedSlot = 64;  // 4-way seeds: 34 bytes at 64 j

// Continues SampleNTT's parse of buf into r from count `count`: 12-bit candidates below q are
// accepted until 256 are taken; returns the new count. buflen is a multiple of 3.
unsigned rej_uniform(std::int16_t *r, unsigned count, const std::uint8_t *buf, std::size_t buflen);

// r = SampleNTT(seed), seed = rho || x || y (34 bytes); standard slot order, values in [0, q).
void poly_rej_uniform(Poly &r, const std::uint8_t seed[34]);
// r = SampleNTT(seed) from the first three SHAKE128 blocks of the seed's stream, already squeezed
// into blocks (kRejLaneBytes, kRejBufBytes used); when they do not give 256 values, r is drawn
// again with poly_rej_uniform, which continues the same stream.
void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t blocks[kRejLaneBytes],
                                  const std::uint8_t seed[34]);
// r_j = SampleNTT(first 34 bytes of seeds + 64 j), with one 4-way SHAKE128.
void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3,
                         const std::uint8_t seeds[4 * kMatrixSeedSlot]);

}  // namespace vesk::mlkem::ref
