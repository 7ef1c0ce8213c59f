// The ML-DSA prepared keys' internal queries.
#pragma once

#include "vesk/prepared.h"

namespace vesk::mldsa_prepared {

// The engine build that serves keys prepared now: 1 (AVX2) where mld_cpu_has_extension(1)
// answers 1, else 0 (portable).
int preparing_build() noexcept;

// The build that prepared the key (and runs its operations).
int build_of(const VESK_MLDSA_PREPARED *key) noexcept;

}  // namespace vesk::mldsa_prepared
