// The AVX2 4-way Keccak-f[1600]: four states at lanes 25j .. 25j + 24 permuted together with
// 256-bit vectors, each vector holding one lane of all four states.
#pragma once

#include <cstdint>

namespace vesk::fips202::avx2 {

// Same result as the portable 4-way permutation. Runs only where the processor has AVX2.
void keccakf1600x4_permute_avx2(std::uint64_t *states) noexcept;

// The same with AVX-512VL. Runs only where cpu::avx512vl_usable().
void keccakf1600x4_permute_avx512vl(std::uint64_t *states) noexcept;

// The 4-way permutation of the AVX2 builds and the lane layer: the AVX-512VL form where the
// processor has it (asked once), the AVX2 form otherwise. Runs only where the processor has AVX2.
void keccakf1600x4_permute_wide(std::uint64_t *states) noexcept;

// Test-only: while on, keccakf1600x4_permute_wide takes the AVX2 form even where AVX-512VL is
// usable, so that tests and benchmarks measure and check both forms on such a processor. Off by
// default; nothing in the library sets it and no environment variable is read; a relaxed atomic
// load. Not exported from the shared library.
void set_x4_avx2_form_for_testing(bool on) noexcept;

struct Avx2X4 {
  static void permute(std::uint64_t *states) noexcept { keccakf1600x4_permute_wide(states); }
};

}  // namespace vesk::fips202::avx2
