// The ML-KEM prepared keys' internal queries.
#pragma once

#include <cstdint>

#include "vesk/prepared.h"

namespace vesk::mlkem_prepared {

// The engine build that serves keys prepared now: 1 (AVX2) where mlk_cpu_has_extension(1)
// answers 1, else 0 (portable).
int preparing_build() noexcept;

// The build that prepared the key (and runs its operations).
int build_of(const VESK_KEM_PREPARED *key) noexcept;

}  // namespace vesk::mlkem_prepared
