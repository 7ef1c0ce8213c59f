// Placeholder until the vector permutation lands: the portable 4-way permutation.
#include "fips202/avx2/keccak_x4_avx2.h"

#include "fips202/keccak.h"

namespace vesk::fips202::avx2 {

void keccakf1600x4_permute_avx2(std::uint64_t *states) noexcept { keccakf1600x4_permute_portable(states); }

}  // namespace vesk::fips202::avx2
