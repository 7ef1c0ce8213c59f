// The ML-DSA prepared keys' internal queries.
#pragma once

#include "vesk/prepared.h"

namespace vesk::mldsa_prepared {

// The engine build that serves keys prepared now: 1 (AVX2) where AVX2 is usable and the
// portable-only switch is off (the AVX2 query of the lattice families, which
// mld_cpu_has_extension answers only with run-time dispatch built in), else 0 (portable).
int preparing_build() noexcept;

// The build that prepared the key (and runs its operations).
int build_of(const VESK_MLDSA_PREPARED *key) noexcept;

}  // namespace vesk::mldsa_prepared
