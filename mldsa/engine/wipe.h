// Wiping of the engine's intermediate values. Signing wipes up to about 120 KB per signature
// (the matrix, the secret vectors and every attempt's values), so the engine uses the wide bulk
// wipe (16-byte stores the compiler cannot remove) rather than the byte-wise loop of
// vesk::secure_zero.
#pragma once

#include "common/secure.h"

namespace vesk::mldsa {

inline void wipe(void *ptr, std::size_t len) noexcept { vesk::bulk_wipe(ptr, len); }
using WipeGuard = vesk::BulkWipeGuard;

}  // namespace vesk::mldsa
