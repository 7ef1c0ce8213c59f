// The exported constant tables of the ML-DSA AVX2 back-end. The values come from the
// compile-time definitions in tables_avx2.h; the macros only spell out the element list of
// the C arrays.
#include "mldsa/engine/avx2/tables_avx2.h"

#include "vesk/engine/mldsa_avx2.h"

namespace {
// Binding constexpr references to the compile-time arrays keeps every element a constant
// expression, so the exported C arrays are constant-initialised and hold their values before any
// start-up code runs.
constexpr auto &kQd = vesk::mldsa::avx2::kQdata;
constexpr auto &kRej = vesk::mldsa::avx2::kRejUniformTable;
}  // namespace

#define VESK_QD8(i) \
  kQd[(i)], kQd[(i) + 1], kQd[(i) + 2], kQd[(i) + 3], kQd[(i) + 4], kQd[(i) + 5], kQd[(i) + 6], kQd[(i) + 7]
// Covers i to i + 63, so VESK_QD64(512) ends at 575 and the next piece must start at 576; a
// skipped or repeated index would still compile.
#define VESK_QD64(i)                                                                          \
  VESK_QD8(i), VESK_QD8((i) + 8), VESK_QD8((i) + 16), VESK_QD8((i) + 24), VESK_QD8((i) + 32), \
      VESK_QD8((i) + 40), VESK_QD8((i) + 48), VESK_QD8((i) + 56)
// The inner braces make each row its own aggregate, as a C array row cannot be initialised from a
// std::array.
#define VESK_REJ_ROW(m)                                                                               \
  {                                                                                                   \
    kRej[(m)][0], kRej[(m)][1], kRej[(m)][2], kRej[(m)][3], kRej[(m)][4], kRej[(m)][5], kRej[(m)][6], \
        kRej[(m)][7]                                                                                  \
  }
#define VESK_REJ_ROW8(m)                                                                \
  VESK_REJ_ROW(m), VESK_REJ_ROW((m) + 1), VESK_REJ_ROW((m) + 2), VESK_REJ_ROW((m) + 3), \
      VESK_REJ_ROW((m) + 4), VESK_REJ_ROW((m) + 5), VESK_REJ_ROW((m) + 6), VESK_REJ_ROW((m) + 7)
#define VESK_REJ_ROW64(m)                                                                     \
  VESK_REJ_ROW8(m), VESK_REJ_ROW8((m) + 8), VESK_REJ_ROW8((m) + 16), VESK_REJ_ROW8((m) + 24), \
      VESK_REJ_ROW8((m) + 32), VESK_REJ_ROW8((m) + 40), VESK_REJ_ROW8((m) + 48), VESK_REJ_ROW8((m) + 56)

extern "C" {

// 624 = 9 * 64 + 6 * 8 values.
alignas(32) const int32_t mldsa_avx2_qdata[624] = {
    VESK_QD64(0),   VESK_QD64(64),  VESK_QD64(128), VESK_QD64(192), VESK_QD64(256),
    VESK_QD64(320), VESK_QD64(384), VESK_QD64(448), VESK_QD64(512), VESK_QD8(576),
    VESK_QD8(584),  VESK_QD8(592),  VESK_QD8(600),  VESK_QD8(608),  VESK_QD8(616)};

// The row index is an 8-bit mask: row 0x05 is 0, 2, then zeros. Padding looks like position 0, so
// only the mask's bit count tells how many entries count.
alignas(32) const uint8_t mldsa_avx2_mld_rej_uniform_table[256][8] = {
    VESK_REJ_ROW64(0), VESK_REJ_ROW64(64), VESK_REJ_ROW64(128), VESK_REJ_ROW64(192)};

}  // extern "C"

// Ties the literal 624 to kQdataSize (2496 bytes each); it checks size, not element order.
static_assert(sizeof(mldsa_avx2_qdata) == sizeof(vesk::mldsa::avx2::kQdata));
