// Linked into a test program that runs another program's cases once more with the 4-way
// permutation in its AVX2 form even where the processor has AVX-512VL, so that the known-answer
// vectors check both forms on such a processor (elsewhere the AVX2 form runs anyway).
#include "common/impl.h"

namespace {

[[maybe_unused]] const bool x4_avx2_form_forced = [] {
  // Refused (and the processor's own form kept) where AVX2 is not usable.
  return vesk::impl::select(vesk::impl::Family::kKeccakX4, vesk::impl::Variant::kAvx2);
}();

}  // namespace
