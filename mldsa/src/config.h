// The ML-DSA family's active configuration, for the family's own code and its tests.
#pragma once

#include "vesk/mldsa.h"

namespace vesk::mldsa {

// The copy stored by the last successful VESK_MLDSA_config_apply, or null before the first one.
const VESK_MLDSA_CONFIG *active_config() noexcept;

}  // namespace vesk::mldsa
