// Linked into a test program that runs another program's cases once more with the 4-way
// permutation in its AVX2 form even where the processor has AVX-512VL, so that the known-answer
// vectors check both forms on such a processor (elsewhere the AVX2 form runs anyway).
#include "fips202/avx2/keccak_x4_avx2.h"

namespace {

[[maybe_unused]] const bool x4_avx2_form_forced = [] {
  vesk::fips202::avx2::set_x4_avx2_form_for_testing(true);
  return true;
}();

}  // namespace
