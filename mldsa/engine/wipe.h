// Wiping of the engine's intermediate values. Signing wipes up to about 120 KB per signature
// (the matrix, the secret vectors and every attempt's values), so the engine uses the wide bulk
// wipe (stores the compiler cannot remove) rather than the byte-wise loop of vesk::secure_zero:
// 32-byte AVX2 stores while the selector lets the engine's AVX2 build run (through the slots or
// for prepared keys; the processor then has AVX2), 16-byte baseline stores otherwise.
#pragma once

#include "common/impl.h"
#include "common/secure.h"

namespace vesk::mldsa {

inline void wipe(void *ptr, std::size_t len) noexcept {
  using vesk::impl::chosen, vesk::impl::Family, vesk::impl::Variant;
  if (chosen(Family::kMlDsa) == Variant::kAvx2 || chosen(Family::kPrepared) == Variant::kAvx2) {
    vesk::bulk_wipe_avx2(ptr, len);
  } else {
    vesk::bulk_wipe(ptr, len);
  }
}
using WipeGuard = vesk::BasicWipeGuard<wipe>;

}  // namespace vesk::mldsa
