// The lane-major 4-way SHAKE256 steps of the SHAKE sets (slhdsa/engine/shake_x4.h) in the AVX2
// and AVX-512VL forms. Each step's first round reads its lanes from the template rows, the
// previous output and compile-time constants (the SHAKE suffix, the last padding bit, zeros), so
// the compiler drops the work on zero lanes there; the last round computes the output lanes only.
// The AVX-512VL form runs the shared round (fips202/keccak_round.inc) on 25 registers; the AVX2
// form, with 16 registers, streams the state through the stack a row at a time and interleaves
// two runs where it is given two (shake_x4_steps_pair).
#include <immintrin.h>

#include <cstdint>
#include <utility>

#include "common/cpu.h"
#include "common/impl.h"
#include "fips202/avx2/keccak_rol_avx2.h"
#include "fips202/keccak_constants.h"
#include "slhdsa/engine/shake_x4.h"

namespace vesk::slhdsa {

namespace {

using vesk::fips202::avx2::rol_avx2;
using vesk::fips202::avx2::rol_avx512vl;
constexpr auto kRho = vesk::fips202::keccak_rho_offsets;
constexpr auto kRoundConstants = vesk::fips202::keccak_round_constants;

constexpr std::size_t kRateLanes = 17;  // SHAKE256: 136 bytes
constexpr std::uint64_t kSuffix = 0x1F;
constexpr std::uint64_t kLastPadBit = std::uint64_t{1} << 63;  // byte 135 = 0x80

inline VESK_AVX2_FN __attribute__((always_inline)) __m256i load_row(const LaneRow &row) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row));
}

// Lane l of a step's input: PK.seed and address words 0 to 5 from the template, words 6 and 7,
// the input, the suffix, the last padding bit and zeros. Lanes past the suffix are constants.
template <std::size_t kL, std::size_t kN, std::size_t kIn>
inline VESK_AVX2_FN __attribute__((always_inline)) __m256i input_lane(const LaneRow *tmpl, const __m256i *v,
                                                                      __m256i words) {
  constexpr std::size_t kWords = words_row(kN), kValue = template_rows(kN), kSuffixLane = kValue + kIn;
  static_assert(kSuffixLane < kRateLanes, "PK.seed, ADRS, the input and the suffix fit one block");
  constexpr std::uint64_t kPad = kL == kRateLanes - 1 ? kLastPadBit : 0;
  if constexpr (kL < kWords) {
    return load_row(tmpl[kL]);
  } else if constexpr (kL == kWords) {
    return words;
  } else if constexpr (kL < kSuffixLane) {
    return v[kL - kValue];
  } else if constexpr (kL == kSuffixLane) {
    return _mm256_set1_epi64x(static_cast<long long>(kSuffix | kPad));
  } else if constexpr (kPad != 0) {
    return _mm256_set1_epi64x(static_cast<long long>(kPad));
  } else {
    return _mm256_setzero_si256();
  }
}

#define VESK_K_XOR(a, b) _mm256_xor_si256((a), (b))
#define VESK_K_ANDN(a, b) _mm256_andnot_si256((a), (b))
#define VESK_K_RC(i) _mm256_set1_epi64x(static_cast<long long>(kRoundConstants[(i)]))
#include "fips202/keccak_round.inc"

// The AVX2 form streams the state through stack buffers of 25 lanes. AVX2 has 16 vector
// registers, too few for a state, the next one and theta's temporaries, and left to itself the
// compiler stores and reloads lanes more than once a round. Here each round reads every lane once
// (in theta's xor), stores each output lane once, and sums the next round's column parities as
// chi makes the lanes: five parities, five d values and a row's five b values stay in registers.

// Where a round reads its lanes: theta's xor of lane kL with d[kL % 5].
struct StreamedLanes {
  const __m256i *a;
  template <std::size_t kL>
  VESK_AVX2_FN __attribute__((always_inline)) __m256i theta_avx2(__m256i d) const {
    return _mm256_xor_si256(_mm256_load_si256(a + kL), d);
  }
};

// The first round reads the step's input (template rows, address words, input, constants).
template <std::size_t kN, std::size_t kIn>
struct InputLanes {
  const LaneRow *tmpl;
  const __m256i *v;
  __m256i words;
  template <std::size_t kL>
  VESK_AVX2_FN __attribute__((always_inline)) __m256i theta_avx2(__m256i d) const {
    return _mm256_xor_si256(input_lane<kL, kN, kIn>(tmpl, v, words), d);
  }
};

// Where a round puts its lanes: all of them; only those the last round reads (the diagonal, which
// pi moves to row 0); or the output lanes, into registers.
struct StoreAll {
  __m256i *e;
  template <std::size_t kL>
  VESK_AVX2_FN __attribute__((always_inline)) void put_avx2(__m256i x) const {
    _mm256_store_si256(e + kL, x);
  }
};
struct StoreDiagonal {
  __m256i *e;
  template <std::size_t kL>
  VESK_AVX2_FN __attribute__((always_inline)) void put_avx2(__m256i x) const {
    if constexpr (kL % 6 == 0) {
      _mm256_store_si256(e + kL, x);
    }
  }
};
struct KeepOutput {
  __m256i *v;
  template <std::size_t kL>
  VESK_AVX2_FN __attribute__((always_inline)) void put_avx2(__m256i x) const {
    v[kL] = x;
  }
};

// Column x's parity of the lanes.
template <std::size_t kX, class Lanes>
inline VESK_AVX2_FN __attribute__((always_inline)) __m256i column_parity_avx2(const Lanes &lanes) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_xor_si256(
      _mm256_xor_si256(
          _mm256_xor_si256(lanes.template theta_avx2<kX>(z), lanes.template theta_avx2<kX + 5>(z)),
          _mm256_xor_si256(lanes.template theta_avx2<kX + 10>(z), lanes.template theta_avx2<kX + 15>(z))),
      lanes.template theta_avx2<kX + 20>(z));
}

// Row y of the output takes B[x, y] = rho(A[(x + 3y) mod 5, x]) after theta (pi).
template <std::size_t kY, std::size_t kX>
constexpr std::size_t kPiSource = (kX + 3 * kY) % 5 + 5 * kX;

template <std::size_t kL, class Lanes>
inline VESK_AVX2_FN __attribute__((always_inline)) __m256i theta_rho_avx2(const Lanes &lanes,
                                                                          const __m256i *d) {
  return rol_avx2<kRho[kL]>(lanes.template theta_avx2<kL>(d[kL % 5]));
}

// Row y of a round (theta, rho, pi, chi and, in row 0, iota): lanes 0 .. kLanes - 1 of the row to
// `out` and into the next round's column parities c (set by row 0, summed by the others).
template <std::size_t kY, std::size_t kLanes, class Lanes, class Out>
inline VESK_AVX2_FN __attribute__((always_inline)) void row_avx2(const Lanes &lanes, const __m256i *d,
                                                                 __m256i *c, const Out &out, __m256i rc) {
  const __m256i b[5] = {
      theta_rho_avx2<kPiSource<kY, 0>>(lanes, d), theta_rho_avx2<kPiSource<kY, 1>>(lanes, d),
      theta_rho_avx2<kPiSource<kY, 2>>(lanes, d), theta_rho_avx2<kPiSource<kY, 3>>(lanes, d),
      theta_rho_avx2<kPiSource<kY, 4>>(lanes, d)};
  __m256i e[5];
  for (std::size_t x = 0; x < kLanes; ++x) {
    e[x] = _mm256_xor_si256(b[x], _mm256_andnot_si256(b[(x + 1) % 5], b[(x + 2) % 5]));
    c[x] = kY == 0 ? e[x] : _mm256_xor_si256(c[x], e[x]);
  }
  if constexpr (kY == 0) {
    e[0] = _mm256_xor_si256(e[0], rc);
    c[0] = _mm256_xor_si256(c[0], rc);
  }
  out.template put_avx2<5 * kY>(e[0]);
  out.template put_avx2<5 * kY + 1>(e[1]);
  if constexpr (kLanes > 2) {
    out.template put_avx2<5 * kY + 2>(e[2]);
  }
  if constexpr (kLanes > 3) {
    out.template put_avx2<5 * kY + 3>(e[3]);
  }
  if constexpr (kLanes > 4) {
    out.template put_avx2<5 * kY + 4>(e[4]);
  }
}

// One round on lanes whose column parities are c; c becomes those of the output. kRows: 5, or 1
// with the first kLanes lanes for the last round.
template <std::size_t kRows, std::size_t kLanes, class Lanes, class Out>
inline VESK_AVX2_FN __attribute__((always_inline)) void round_avx2(const Lanes &lanes, __m256i *c,
                                                                   const Out &out, __m256i rc) {
  __m256i d[5];
  for (std::size_t x = 0; x < 5; ++x) {
    d[x] = _mm256_xor_si256(c[(x + 4) % 5], rol_avx2<1>(c[(x + 1) % 5]));
  }
  row_avx2<0, kLanes>(lanes, d, c, out, rc);
  if constexpr (kRows == 5) {
    row_avx2<1, kLanes>(lanes, d, c, out, rc);
    row_avx2<2, kLanes>(lanes, d, c, out, rc);
    row_avx2<3, kLanes>(lanes, d, c, out, rc);
    row_avx2<4, kLanes>(lanes, d, c, out, rc);
  }
}

// In both forms word 7 is kept in native order in the high half of each word of `words`
// (byte-swapped on the way in and out of the big-endian address), so a step adds 2^32.

// kGroups independent runs of the same number of steps, each four states (tmpl[g], value[g]). With
// two, one run's rounds fill the units while the other's wait at a round's start for its column
// parities (every lane of a round depends on all of the previous one). The runs share one spare
// buffer: each round writes its output there, and the buffer it read becomes the spare, so the
// states of kGroups runs take kGroups + 1 buffers.
template <std::size_t kN, std::size_t kIn, std::size_t kGroups>
VESK_AVX2_FN void shake_x4_groups_avx2(const LaneRow *const *tmpl, LaneRow *const *value,
                                       std::uint32_t steps) noexcept {
  constexpr std::size_t kOut = kN / 8;
  static_assert(kIn == kOut || kIn == 2 * kOut);
  alignas(32) __m256i lanes[kGroups + 1][25];
  __m256i v[kGroups][kIn], words[kGroups];
  const __m256i swap32 = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7,
                                          6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m256i next_hash = _mm256_set1_epi64x(1LL << 32);
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (std::size_t k = 0; k < kIn; ++k) {
      v[g][k] = load_row(value[g][k]);
    }
    words[g] = _mm256_shuffle_epi8(load_row(tmpl[g][words_row(kN)]), swap32);
  }
  for (std::uint32_t step = 0;;) {
    __m256i c[kGroups][5], *state[kGroups], *spare = lanes[kGroups];
    for (std::size_t g = 0; g < kGroups; ++g) {
      const InputLanes<kN, kIn> input{tmpl[g], v[g], _mm256_shuffle_epi8(words[g], swap32)};
      c[g][0] = column_parity_avx2<0>(input);
      c[g][1] = column_parity_avx2<1>(input);
      c[g][2] = column_parity_avx2<2>(input);
      c[g][3] = column_parity_avx2<3>(input);
      c[g][4] = column_parity_avx2<4>(input);
      state[g] = lanes[g];
      round_avx2<5, 5>(input, c[g], StoreAll{state[g]}, VESK_K_RC(0));
    }
    _Pragma("GCC unroll 1") for (std::size_t round = 1; round < 22; ++round) {
      for (std::size_t g = 0; g < kGroups; ++g) {
        round_avx2<5, 5>(StreamedLanes{state[g]}, c[g], StoreAll{spare}, VESK_K_RC(round));
        std::swap(state[g], spare);
      }
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      round_avx2<5, 5>(StreamedLanes{state[g]}, c[g], StoreDiagonal{spare}, VESK_K_RC(22));
      round_avx2<1, kOut>(StreamedLanes{spare}, c[g], KeepOutput{v[g]}, VESK_K_RC(23));
    }
    if (++step == steps) {
      break;
    }
    for (std::size_t g = 0; g < kGroups; ++g) {
      words[g] = _mm256_add_epi64(words[g], next_hash);
    }
  }
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (std::size_t k = 0; k < kOut; ++k) {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(value[g][k]), v[g][k]);
    }
  }
  // The round buffers held every intermediate state, whose inputs include secret chain values:
  // cleared with vector stores, which the barrier keeps although the buffers die here.
  const __m256i zero = _mm256_setzero_si256();
  for (auto &buffer : lanes) {
    for (__m256i &lane : buffer) {
      _mm256_store_si256(&lane, zero);
    }
  }
  __asm__ volatile("" : : "r"(lanes) : "memory");
}

template <std::size_t kN, std::size_t kIn>
VESK_AVX2_FN void shake_x4_steps_avx2(const LaneRow *tmpl, LaneRow *value, std::uint32_t steps) noexcept {
  shake_x4_groups_avx2<kN, kIn, 1>(&tmpl, &value, steps);
}

template <std::size_t kN, std::size_t kIn>
VESK_AVX2_FN void shake_x4_pair_avx2(const LaneRow *const *tmpl, LaneRow *const *value,
                                     std::uint32_t steps) noexcept {
  shake_x4_groups_avx2<kN, kIn, 2>(tmpl, value, steps);
}

// The AVX-512VL form: its 32 registers hold a state and the next, so the shared round (with
// vprolq) runs on 25 named vectors the compiler keeps in registers.
#define VESK_K_ROL(a, n) rol_avx512vl<(n)>(a)
template <std::size_t kN, std::size_t kIn>
VESK_AVX512VL_FN void shake_x4_steps_avx512vl(const LaneRow *tmpl, LaneRow *value,
                                              std::uint32_t steps) noexcept {
  constexpr std::size_t kOut = kN / 8;
  static_assert(kIn == kOut || kIn == 2 * kOut);
  __m256i A00, A10, A20, A30, A40, A01, A11, A21, A31, A41, A02, A12, A22, A32, A42;
  __m256i A03, A13, A23, A33, A43, A04, A14, A24, A34, A44;
  __m256i E00, E10, E20, E30, E40, E01, E11, E21, E31, E41, E02, E12, E22, E32, E42;
  __m256i E03, E13, E23, E33, E43, E04, E14, E24, E34, E44;
  __m256i c0, c1, c2, c3, c4, d0, d1, d2, d3, d4, b0, b1, b2, b3, b4;
  __m256i v[kIn];
  for (std::size_t k = 0; k < kIn; ++k) {
    v[k] = load_row(value[k]);
  }
  const __m256i swap32 = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7,
                                          6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  const __m256i next_hash = _mm256_set1_epi64x(1LL << 32);
  __m256i words = _mm256_shuffle_epi8(load_row(tmpl[words_row(kN)]), swap32);
  for (std::uint32_t step = 0;;) {
    const __m256i w = _mm256_shuffle_epi8(words, swap32);
    A00 = input_lane<0, kN, kIn>(tmpl, v, w);
    A10 = input_lane<1, kN, kIn>(tmpl, v, w);
    A20 = input_lane<2, kN, kIn>(tmpl, v, w);
    A30 = input_lane<3, kN, kIn>(tmpl, v, w);
    A40 = input_lane<4, kN, kIn>(tmpl, v, w);
    A01 = input_lane<5, kN, kIn>(tmpl, v, w);
    A11 = input_lane<6, kN, kIn>(tmpl, v, w);
    A21 = input_lane<7, kN, kIn>(tmpl, v, w);
    A31 = input_lane<8, kN, kIn>(tmpl, v, w);
    A41 = input_lane<9, kN, kIn>(tmpl, v, w);
    A02 = input_lane<10, kN, kIn>(tmpl, v, w);
    A12 = input_lane<11, kN, kIn>(tmpl, v, w);
    A22 = input_lane<12, kN, kIn>(tmpl, v, w);
    A32 = input_lane<13, kN, kIn>(tmpl, v, w);
    A42 = input_lane<14, kN, kIn>(tmpl, v, w);
    A03 = input_lane<15, kN, kIn>(tmpl, v, w);
    A13 = input_lane<16, kN, kIn>(tmpl, v, w);
    A23 = input_lane<17, kN, kIn>(tmpl, v, w);
    A33 = input_lane<18, kN, kIn>(tmpl, v, w);
    A43 = input_lane<19, kN, kIn>(tmpl, v, w);
    A04 = input_lane<20, kN, kIn>(tmpl, v, w);
    A14 = input_lane<21, kN, kIn>(tmpl, v, w);
    A24 = input_lane<22, kN, kIn>(tmpl, v, w);
    A34 = input_lane<23, kN, kIn>(tmpl, v, w);
    A44 = input_lane<24, kN, kIn>(tmpl, v, w);
    VESK_KECCAK_ROUND(A, E, 0);
    _Pragma("GCC unroll 1") for (int round = 1; round < 23; round += 2) {
      VESK_KECCAK_ROUND(E, A, round);
      VESK_KECCAK_ROUND(A, E, round + 1);
    }
    VESK_KECCAK_ROUND(E, A, 23);
    // The output: lanes 0 .. n/8 - 1, the first row.
    v[0] = A00;
    v[1] = A10;
    if constexpr (kOut > 2) {
      v[2] = A20;
    }
    if constexpr (kOut > 3) {
      v[3] = A30;
    }
    if (++step == steps) {
      break;
    }
    words = _mm256_add_epi64(words, next_hash);
  }
  for (std::size_t k = 0; k < kOut; ++k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(value[k]), v[k]);
  }
}
#undef VESK_K_ROL

using StepsFn = void (*)(const LaneRow *, LaneRow *, std::uint32_t) noexcept;

template <std::size_t kN>
StepsFn steps_for(bool avx512vl, bool two_inputs) {
  if (avx512vl) {
    return two_inputs ? shake_x4_steps_avx512vl<kN, kN / 4> : shake_x4_steps_avx512vl<kN, kN / 8>;
  }
  return two_inputs ? shake_x4_steps_avx2<kN, kN / 4> : shake_x4_steps_avx2<kN, kN / 8>;
}

}  // namespace

void shake_x4_steps(const LaneRow *tmpl, LaneRow *value, std::size_t n, std::size_t in_rows,
                    std::uint32_t steps) noexcept {
  using vesk::impl::Family, vesk::impl::Variant;
  const Variant form =
      vesk::impl::chosen(Family::kKeccakX4) == Variant::kAvx512vl ? Variant::kAvx512vl : Variant::kAvx2;
  vesk::impl::record(Family::kKeccakX4, form);
  const bool avx512vl = form == Variant::kAvx512vl, two_inputs = in_rows != n / 8;
  const StepsFn fn = n == 16   ? steps_for<16>(avx512vl, two_inputs)
                     : n == 24 ? steps_for<24>(avx512vl, two_inputs)
                               : steps_for<32>(avx512vl, two_inputs);
  fn(tmpl, value, steps);
}

bool shake_x4_pairs_gain() noexcept {
  return vesk::impl::chosen(vesk::impl::Family::kKeccakX4) != vesk::impl::Variant::kAvx512vl;
}

using PairFn = void (*)(const LaneRow *const *, LaneRow *const *, std::uint32_t) noexcept;

template <std::size_t kN>
PairFn pair_for(bool two_inputs) {
  return two_inputs ? shake_x4_pair_avx2<kN, kN / 4> : shake_x4_pair_avx2<kN, kN / 8>;
}

void shake_x4_steps_pair(const LaneRow *tmpl0, LaneRow *value0, const LaneRow *tmpl1, LaneRow *value1,
                         std::size_t n, std::size_t in_rows, std::uint32_t steps) noexcept {
  if (!shake_x4_pairs_gain()) {
    // AVX-512VL: enough registers for a state, and one run leaves few units idle.
    shake_x4_steps(tmpl0, value0, n, in_rows, steps);
    shake_x4_steps(tmpl1, value1, n, in_rows, steps);
    return;
  }
  vesk::impl::record(vesk::impl::Family::kKeccakX4, vesk::impl::Variant::kAvx2);
  const LaneRow *const tmpl[2] = {tmpl0, tmpl1};
  LaneRow *const value[2] = {value0, value1};
  const bool two_inputs = in_rows != n / 8;
  const PairFn fn = n == 16   ? pair_for<16>(two_inputs)
                    : n == 24 ? pair_for<24>(two_inputs)
                              : pair_for<32>(two_inputs);
  fn(tmpl, value, steps);
}

}  // namespace vesk::slhdsa
