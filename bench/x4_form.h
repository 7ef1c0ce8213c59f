// The 4-way permutation form the AVX2 builds run in this benchmark program: with
// VESK_BENCH_X4_FORM=avx2 in the environment the AVX2 form even where the processor has
// AVX-512VL (so both forms are measured on such a processor), the processor's widest form
// otherwise (through the selector). The portable code is measured by the ref builds and by
// selecting the portable variants (vesk::impl::ScopedSelection).
#pragma once

#include <cstdlib>
#include <cstring>

#include "common/impl.h"

namespace vesk_bench {

inline const bool x4_form_set = [] {
  const char *form = std::getenv("VESK_BENCH_X4_FORM");
  const bool avx2 = form != nullptr && std::strcmp(form, "avx2") == 0;
  return avx2 && vesk::impl::select(vesk::impl::Family::kKeccakX4, vesk::impl::Variant::kAvx2);
}();

}  // namespace vesk_bench
