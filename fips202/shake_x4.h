// 4-way SHAKE of the lattice engines: four Keccak states side by side (lanes 25j .. 25j + 24 for
// state j) advancing in lock step with one shared input length and one shared output length, so
// that the AVX2 builds can permute all four with one pass of vector code. Written once over the
// 4-way permutation X4::permute, which is the only difference between the builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/secure.h"
#include "fips202/keccak.h"

namespace vesk::fips202 {

// The portable 4-way permutation: the single permutation on states 0, 1, 2, 3.
struct PortableX4 {
  static void permute(std::uint64_t *states) noexcept { keccakf1600x4_permute_portable(states); }
};

// 4-way absorb-once of the ML-KEM builds: the caller has zeroed all 100 lanes. Full blocks go into all four
// states, then one 4-way permutation; the padding lands at the same offsets in all four states. No final
// permutation.
template <class X4>
void mlk_keccak_absorb_once_x4(std::uint64_t *states, unsigned rate, const std::uint8_t *in0,
                               const std::uint8_t *in1, const std::uint8_t *in2, const std::uint8_t *in3,
                               std::size_t inlen, std::uint8_t domain) noexcept {
  while (inlen >= rate) {
    keccakf1600x4_xor_bytes(states, in0, in1, in2, in3, 0, rate);
    X4::permute(states);
    in0 += rate, in1 += rate, in2 += rate, in3 += rate;
    inlen -= rate;
  }
  const auto tail = static_cast<unsigned>(inlen);
  keccakf1600x4_xor_bytes(states, in0, in1, in2, in3, 0, tail);
  if (tail == rate - 1) {
    const std::uint8_t last = domain | 0x80;
    keccakf1600x4_xor_bytes(states, &last, &last, &last, &last, rate - 1, 1);
  } else {
    const std::uint8_t end = 0x80;
    keccakf1600x4_xor_bytes(states, &domain, &domain, &domain, &domain, tail, 1);
    keccakf1600x4_xor_bytes(states, &end, &end, &end, &end, rate - 1, 1);
  }
}

// The ML-DSA builds' 4-way absorb-once: the same procedure.
template <class X4>
inline void mld_keccak_absorb_once_x4(std::uint64_t *states, unsigned rate, const std::uint8_t *in0,
                                      const std::uint8_t *in1, const std::uint8_t *in2,
                                      const std::uint8_t *in3, std::size_t inlen,
                                      std::uint8_t domain) noexcept {
  mlk_keccak_absorb_once_x4<X4>(states, rate, in0, in1, in2, in3, inlen, domain);
}

// 4-way SHAKE absorb-once of each family: zero all 800 bytes, then absorb-once.
template <class X4>
void mlk_shake_x4_absorb_once(std::uint64_t *states, unsigned rate, const std::uint8_t *in0,
                              const std::uint8_t *in1, const std::uint8_t *in2, const std::uint8_t *in3,
                              std::size_t inlen) noexcept {
  for (int i = 0; i < 100; ++i) {
    states[i] = 0;
  }
  mlk_keccak_absorb_once_x4<X4>(states, rate, in0, in1, in2, in3, inlen, kShakeDomain);
}

template <class X4>
void mld_shake_x4_absorb_once(std::uint64_t *states, unsigned rate, const std::uint8_t *in0,
                              const std::uint8_t *in1, const std::uint8_t *in2, const std::uint8_t *in3,
                              std::size_t inlen) noexcept {
  for (int i = 0; i < 100; ++i) {
    states[i] = 0;
  }
  mld_keccak_absorb_once_x4<X4>(states, rate, in0, in1, in2, in3, inlen, kShakeDomain);
}

// Per block: one 4-way permutation, then one rate-sized block from state j to output j.
template <class X4>
void shake_x4_squeezeblocks(std::uint8_t *out0, std::uint8_t *out1, std::uint8_t *out2, std::uint8_t *out3,
                            std::size_t nblocks, std::uint64_t *states, unsigned rate) noexcept {
  for (std::size_t i = 0; i < nblocks; ++i) {
    X4::permute(states);
    keccakf1600x4_extract_bytes(states, out0, out1, out2, out3, 0, rate);
    out0 += rate, out1 += rate, out2 += rate, out3 += rate;
  }
}

// Four one-shot SHAKE256 computations. Whole blocks go straight to the outputs; a partial last
// block is squeezed into local blocks and its head copied. Every local is wiped.
template <class X4>
void shake256_x4(std::uint8_t *out0, std::uint8_t *out1, std::uint8_t *out2, std::uint8_t *out3,
                 std::size_t outlen, const std::uint8_t *in0, const std::uint8_t *in1,
                 const std::uint8_t *in2, const std::uint8_t *in3, std::size_t inlen) noexcept {
  alignas(32) std::uint64_t states[100];
  std::uint8_t tail[4][kShake256Rate];
  mlk_shake_x4_absorb_once<X4>(states, kShake256Rate, in0, in1, in2, in3, inlen);
  const std::size_t blocks = outlen / kShake256Rate;
  shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, blocks, states, kShake256Rate);
  const std::size_t rest = outlen % kShake256Rate;
  if (rest != 0) {
    const std::size_t done = blocks * kShake256Rate;
    shake_x4_squeezeblocks<X4>(tail[0], tail[1], tail[2], tail[3], 1, states, kShake256Rate);
    std::memcpy(out0 + done, tail[0], rest);
    std::memcpy(out1 + done, tail[1], rest);
    std::memcpy(out2 + done, tail[2], rest);
    std::memcpy(out3 + done, tail[3], rest);
  }
  vesk::quick_wipe(states, sizeof states);
  vesk::quick_wipe(tail, sizeof tail);
}

}  // namespace vesk::fips202
