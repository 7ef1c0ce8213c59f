// The ML-KEM prepared keys' internal queries.
#pragma once

#include <cstdint>

#include "vesk/prepared.h"

namespace vesk::mlkem_prepared {

// The engine build that serves keys prepared now, as the selector's prepared-key point chooses
// it: 1 (AVX2) wherever AVX2 is usable, else 0 (portable), whatever mlk_cpu_has_extension
// answers for the byte-oriented functions.
int preparing_build() noexcept;

// The build that prepared the key (and runs its operations).
int build_of(const VESK_KEM_PREPARED *key) noexcept;

}  // namespace vesk::mlkem_prepared
