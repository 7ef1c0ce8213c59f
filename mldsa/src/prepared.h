// The ML-DSA prepared keys' internal queries.
#pragma once

#include "vesk/prepared.h"

namespace vesk::mldsa_prepared {

// The engine build that serves keys prepared now, as the selector's prepared-key point chooses
// it: 1 (AVX2) wherever AVX2 is usable, else 0 (portable), whether or not the byte-oriented
// functions dispatch (mld_cpu_has_extension answers 1 only with run-time dispatch built in).
int preparing_build() noexcept;

// The build that prepared the key (and runs its operations).
int build_of(const VESK_MLDSA_PREPARED *key) noexcept;

}  // namespace vesk::mldsa_prepared
