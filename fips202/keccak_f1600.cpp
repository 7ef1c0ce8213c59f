// Single-state Keccak-f[1600] in two variants of one body: all 25 lanes held in local variables,
// each round fully unrolled over the lanes, rounds in pairs that alternate between two sets of
// lane variables (no lane copies).
//  - keccakf1600_permute_portable: plain x86-64 (or any target).
//  - keccakf1600_permute_bmi2: the same body compiled for BMI1 and BMI2, where chi's ~a & b is
//    one andn and every rotation one rorx that leaves its source intact (no copy before a
//    rotate); lane complementing, which saves NOTs, gains nothing once andn exists.
// In both the loop over the twelve pairs is kept rolled (about 2 KiB of code). Fully unrolled
// (about 20 KiB) the BMI2 form was 2% faster back to back on its own, but slower wherever other
// code runs between the calls, as in every sponge: on a Zen 5 core SHAKE256 absorbing took 5%
// longer, portable ML-KEM key generation 25% and with the AVX2 forms 13%, and its speed varied
// by a fifth with where the linker placed it (the unrolled body does not stay in the op cache
// beside its callers).
// keccakf1600_permute runs the one the implementation selector has in force (common/impl.h).
// keccakf1600_absorb_blocks is the same body with an outer loop over whole input blocks (the
// sponge's absorbing of a long message), which keeps the state in the lane variables from one
// block to the next, in the same two variants.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/impl.h"
#include "fips202/keccak.h"
#include "fips202/keccak_constants.h"

namespace vesk::fips202 {

namespace {

constexpr auto kRho = keccak_rho_offsets;

#define VESK_K_XOR(a, b) ((a) ^ (b))
#define VESK_K_ANDN(a, b) (~(a) & (b))
#define VESK_K_ROL(a, n) std::rotl(static_cast<std::uint64_t>(a), (n))
#define VESK_K_RC(i) mlk_KeccakF_RoundConstants[(i)]
#include "fips202/keccak_round.inc"

// The lane variables of a body, loaded from and stored to its state pointer s; the two rounds
// of each step of the rolled loop.
#define VESK_K_LOAD_LANES()                                                                \
  std::uint64_t A00 = s[0], A10 = s[1], A20 = s[2], A30 = s[3], A40 = s[4];                \
  std::uint64_t A01 = s[5], A11 = s[6], A21 = s[7], A31 = s[8], A41 = s[9];                \
  std::uint64_t A02 = s[10], A12 = s[11], A22 = s[12], A32 = s[13], A42 = s[14];           \
  std::uint64_t A03 = s[15], A13 = s[16], A23 = s[17], A33 = s[18], A43 = s[19];           \
  std::uint64_t A04 = s[20], A14 = s[21], A24 = s[22], A34 = s[23], A44 = s[24];           \
  std::uint64_t E00, E10, E20, E30, E40, E01, E11, E21, E31, E41, E02, E12, E22, E32, E42; \
  std::uint64_t E03, E13, E23, E33, E43, E04, E14, E24, E34, E44;                          \
  std::uint64_t c0, c1, c2, c3, c4, d0, d1, d2, d3, d4, b0, b1, b2, b3, b4

#define VESK_K_STORE_LANES()                                       \
  s[0] = A00, s[1] = A10, s[2] = A20, s[3] = A30, s[4] = A40;      \
  s[5] = A01, s[6] = A11, s[7] = A21, s[8] = A31, s[9] = A41;      \
  s[10] = A02, s[11] = A12, s[12] = A22, s[13] = A32, s[14] = A42; \
  s[15] = A03, s[16] = A13, s[17] = A23, s[18] = A33, s[19] = A43; \
  s[20] = A04, s[21] = A14, s[22] = A24, s[23] = A34, s[24] = A44

#define VESK_K_ROUNDS()                                                 \
  _Pragma("GCC unroll 1") for (int round = 0; round < 24; round += 2) { \
    VESK_KECCAK_ROUND(A, E, round);                                     \
    VESK_KECCAK_ROUND(E, A, round + 1);                                 \
  }

// The permutation body, inlined into each variant so that each is compiled for its own target.
inline __attribute__((always_inline)) void permute_lanes(std::uint64_t *s) noexcept {
  VESK_K_LOAD_LANES();
  VESK_K_ROUNDS();
  VESK_K_STORE_LANES();
}

// Lane i of an input block, as the state's byte order reads it (little-endian).
inline std::uint64_t block_lane(const std::uint8_t *block, int i) noexcept {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, block + 8 * i, 8);
  } else {
    for (int k = 7; k >= 0; --k) {
      w = (w << 8) | block[8 * i + k];
    }
  }
  return w;
}

// The absorbing body: the state stays in the lane variables from one block to the next, each
// block's lanes XORed into them before its permutation. rate in bytes: 72, 104, 136 or 168.
inline __attribute__((always_inline)) void absorb_lanes(std::uint64_t *s, const std::uint8_t *in,
                                                        std::size_t nblocks, unsigned rate) noexcept {
  VESK_K_LOAD_LANES();
  for (std::size_t block = 0; block < nblocks; ++block, in += rate) {
    A00 ^= block_lane(in, 0), A10 ^= block_lane(in, 1), A20 ^= block_lane(in, 2);
    A30 ^= block_lane(in, 3), A40 ^= block_lane(in, 4), A01 ^= block_lane(in, 5);
    A11 ^= block_lane(in, 6), A21 ^= block_lane(in, 7), A31 ^= block_lane(in, 8);
    if (rate >= 104) {
      A41 ^= block_lane(in, 9), A02 ^= block_lane(in, 10), A12 ^= block_lane(in, 11);
      A22 ^= block_lane(in, 12);
    }
    if (rate >= 136) {
      A32 ^= block_lane(in, 13), A42 ^= block_lane(in, 14), A03 ^= block_lane(in, 15);
      A13 ^= block_lane(in, 16);
    }
    if (rate >= 168) {
      A23 ^= block_lane(in, 17), A33 ^= block_lane(in, 18), A43 ^= block_lane(in, 19);
      A04 ^= block_lane(in, 20);
    }
    VESK_K_ROUNDS();
  }
  VESK_K_STORE_LANES();
}

}  // namespace

void keccakf1600_permute_portable(std::uint64_t *s) noexcept { permute_lanes(s); }

__attribute__((target("bmi,bmi2"))) void keccakf1600_permute_bmi2(std::uint64_t *s) noexcept {
  permute_lanes(s);
}

void keccakf1600_absorb_blocks_portable(std::uint64_t *s, const std::uint8_t *in, std::size_t nblocks,
                                        unsigned rate) noexcept {
  absorb_lanes(s, in, nblocks, rate);
}
__attribute__((target("bmi,bmi2"))) void keccakf1600_absorb_blocks_bmi2(std::uint64_t *s,
                                                                        const std::uint8_t *in,
                                                                        std::size_t nblocks,
                                                                        unsigned rate) noexcept {
  absorb_lanes(s, in, nblocks, rate);
}

// The variant the selector has in force (BMI2 where the processor has BMI1 and BMI2).
void keccakf1600_permute(std::uint64_t *s) noexcept {
  using impl::Family, impl::Variant;
  if (impl::chosen(Family::kKeccak) == Variant::kBmi2) {
    impl::record(Family::kKeccak, Variant::kBmi2);
    keccakf1600_permute_bmi2(s);
  } else {
    impl::record(Family::kKeccak, Variant::kPortable);
    keccakf1600_permute_portable(s);
  }
}

void keccakf1600_absorb_blocks(std::uint64_t *s, const std::uint8_t *in, std::size_t nblocks,
                               unsigned rate) noexcept {
  using impl::Family, impl::Variant;
  if (nblocks == 0) {
    return;
  }
  if (rate != 72 && rate != 104 && rate != 136 && rate != 168) {  // not a rate of the body above
    for (std::size_t block = 0; block < nblocks; ++block, in += rate) {
      keccakf1600_xor_bytes(s, in, 0, rate);
      keccakf1600_permute(s);
    }
    return;
  }
  if (impl::chosen(Family::kKeccak) == Variant::kBmi2) {
    impl::record(Family::kKeccak, Variant::kBmi2);
    keccakf1600_absorb_blocks_bmi2(s, in, nblocks, rate);
  } else {
    impl::record(Family::kKeccak, Variant::kPortable);
    keccakf1600_absorb_blocks_portable(s, in, nblocks, rate);
  }
}

void keccakf1600x4_permute_portable(std::uint64_t *states) noexcept {
  for (int j = 0; j < 4; ++j) {
    keccakf1600_permute(states + 25 * j);
  }
}

}  // namespace vesk::fips202
