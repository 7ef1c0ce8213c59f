// The KEM family's active configuration, for the family's own code and its tests.
#pragma once

#include "vesk/kem.h"

namespace vesk::kem {

// The copy stored by the last successful VESK_KEM_config_apply, or null before the first one.
const VESK_KEM_CONFIG *active_config() noexcept;

}  // namespace vesk::kem
