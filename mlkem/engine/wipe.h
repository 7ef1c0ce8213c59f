// Wiping of the engine's secret working areas. The engine wipes several kilobytes per operation
// (matrix, noise, products, hash buffers), so it uses the wide bulk wipe (16-byte stores the
// compiler cannot remove) rather than the byte-at-a-time loop of the public wipe service.
#pragma once

#include "common/secure.h"

namespace vesk::mlkem {

inline void wipe(void *ptr, std::size_t len) noexcept { vesk::bulk_wipe(ptr, len); }
using WipeGuard = vesk::BulkWipeGuard;

}  // namespace vesk::mlkem
