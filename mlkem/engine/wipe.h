// Wiping of the engine's secret working areas. The engine wipes several kilobytes per operation
// (matrix, noise, products, hash buffers), so it uses the wide bulk wipe (stores the compiler
// cannot remove) rather than the byte-at-a-time loop of the public wipe service: 32-byte AVX2
// stores while the selector has the AVX2 build of the engine in force (the processor has AVX2),
// 16-byte baseline stores otherwise.
#pragma once

#include "common/impl.h"
#include "common/secure.h"

namespace vesk::mlkem {

inline void wipe(void *ptr, std::size_t len) noexcept {
  if (vesk::impl::chosen(vesk::impl::Family::kMlKem) == vesk::impl::Variant::kAvx2) {
    vesk::bulk_wipe_avx2(ptr, len);
  } else {
    vesk::bulk_wipe(ptr, len);
  }
}
using WipeGuard = vesk::BasicWipeGuard<wipe>;

}  // namespace vesk::mlkem
