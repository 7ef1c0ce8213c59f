// The exported constant tables of the AVX2 ML-KEM build, copied word by word from their
// compile-time definitions in tables_avx2.h.
#include "mlkem/engine/avx2/tables_avx2.h"

#include "vesk/engine/mlkem_avx2.h"

namespace {
using vesk::mlkem::avx2::qdata;
using vesk::mlkem::avx2::rej_uniform_table;
}  // namespace

// Element lists of 4, 16, 64 and 256 consecutive entries of a constexpr table T.
#define VESK_E4(T, i) T(i), T((i) + 1), T((i) + 2), T((i) + 3)
// Each argument is wrapped in parentheses because nested expansions pass sums such as (512) + 48
// down to the next level.
#define VESK_E16(T, i) VESK_E4(T, i), VESK_E4(T, (i) + 4), VESK_E4(T, (i) + 8), VESK_E4(T, (i) + 12)
#define VESK_E64(T, i) VESK_E16(T, i), VESK_E16(T, (i) + 16), VESK_E16(T, (i) + 32), VESK_E16(T, (i) + 48)
#define VESK_E256(T, i) VESK_E64(T, i), VESK_E64(T, (i) + 64), VESK_E64(T, (i) + 128), VESK_E64(T, (i) + 192)
// Gives the constexpr array the call form T(i) that the list macros expect; the bare macro name
// travels through them unexpanded until VESK_E4 puts parentheses after it.
#define VESK_QDATA(i) qdata[i]
// The extra braces make one expansion one row of the two-dimensional C array, which a std::array
// row could not initialise directly.
#define VESK_REJ_ROW(m)                                                                                     \
  {                                                                                                         \
    rej_uniform_table[m][0], rej_uniform_table[m][1], rej_uniform_table[m][2], rej_uniform_table[m][3],     \
        rej_uniform_table[m][4], rej_uniform_table[m][5], rej_uniform_table[m][6], rej_uniform_table[m][7], \
        rej_uniform_table[m][8], rej_uniform_table[m][9], rej_uniform_table[m][10],                         \
        rej_uniform_table[m][11], rej_uniform_table[m][12], rej_uniform_table[m][13],                       \
        rej_uniform_table[m][14], rej_uniform_table[m][15]                                                  \
  }

extern "C" {

// The pieces must add up to qoff::kSize: 256 + 256 + 64 + 3 · 16 = 624. A shorter list would still
// compile and leave zeros at the end.
alignas(32) const int16_t mlkem_avx2_qdata[624] = {VESK_E256(VESK_QDATA, 0),  VESK_E256(VESK_QDATA, 256),
                                                   VESK_E64(VESK_QDATA, 512), VESK_E16(VESK_QDATA, 576),
                                                   VESK_E16(VESK_QDATA, 592), VESK_E16(VESK_QDATA, 608)};

// Row m starts at byte 16m, so code holding only the address of the first byte can index by mask.
alignas(32) const uint8_t mlkem_avx2_rej_uniform_table[256][16] = {VESK_E256(VESK_REJ_ROW, 0)};

}  // extern "C"
