// The ML-DSA family's active configuration, for the family's own code and its tests.
#pragma once

#include "vesk/mldsa.h"

namespace vesk::mldsa_front {

// Copies the record stored by the last successful VESK_MLDSA_config_apply into out (under the
// lock that apply takes, so safe while other threads apply); false, out unwritten, before the
// first one.
bool active_config(VESK_MLDSA_CONFIG &out) noexcept;

}  // namespace vesk::mldsa_front
