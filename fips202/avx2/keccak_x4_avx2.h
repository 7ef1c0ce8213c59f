// The AVX2 4-way Keccak-f[1600]: four states at lanes 25j .. 25j + 24 permuted together with
// 256-bit vectors, each vector holding one lane of all four states.
#pragma once

#include <cstdint>

namespace vesk::fips202::avx2 {

// Same result as the portable 4-way permutation. Runs only where the processor has AVX2.
void keccakf1600x4_permute_avx2(std::uint64_t *states) noexcept;

// The same with AVX-512VL. Runs only where cpu::avx512vl_usable().
void keccakf1600x4_permute_avx512vl(std::uint64_t *states) noexcept;

// The 4-way permutation of the AVX2 builds and the lane layer: the form the selector chose
// (vesk::impl, Family::kKeccakX4: AVX-512VL where the processor has it, AVX2 otherwise; a test
// or benchmark may select the AVX2 form on any processor). Runs only where the processor has AVX2.
void keccakf1600x4_permute_wide(std::uint64_t *states) noexcept;

struct Avx2X4 {
  static void permute(std::uint64_t *states) noexcept { keccakf1600x4_permute_wide(states); }
};

}  // namespace vesk::fips202::avx2
