// Status texts of the three families.
#pragma once

#include <cstdint>

#include "common/version.h"

namespace vesk {

// The KEM family's table, 0 to -8; every other code reads "Unknown error".
const char *kem_status_text(std::int32_t code) noexcept;
// The table that the two signature families share, 0 to -14.
const char *signature_status_text(std::int32_t code) noexcept;

// The version text every family reports.
inline constexpr const char kLibraryVersion[] = VESK_PQC_VERSION_TEXT;

}  // namespace vesk
