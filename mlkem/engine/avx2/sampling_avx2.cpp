// Sampling of the AVX2 build: SampleNTT (FIPS 203 Algorithm 7) with the vector parser and the
// 4-way PRF of the noise (FIPS 203 section 4.1, PRF_eta) with one 4-way SHAKE256 call.
#include <cstring>

#include "mlkem/engine/avx2/backend_avx2.h"
#include "mlkem/engine/sampling.h"
#include "mlkem/engine/wipe.h"

namespace vesk::mlkem::avx2 {
namespace {

constexpr unsigned kFull = kN;
constexpr unsigned kFirstBytes = ref::kRejBufBytes;  // three SHAKE128 blocks
constexpr unsigned kRate = ref::kShake128Rate;

}  // namespace

void poly_rej_uniform(Poly &r, const std::uint8_t seed[34]) {
  alignas(32) keccak_state state;
  alignas(32) std::uint8_t buf[ref::kRejLaneBytes];  // 504 used; the slack keeps vector loads inside
  mlkem_avx2_shake128_init(&state);
  mlkem_avx2_shake128_absorb_once(&state, seed, 34);
  mlkem_avx2_shake128_squeezeblocks(buf, ref::kRejFirstBlocks, &state);
  unsigned count =
      mlkem_avx2_rej_uniform_asm(r.coeffs, buf, kFirstBytes, &mlkem_avx2_rej_uniform_table[0][0]);
  while (count < kFull) {
    mlkem_avx2_shake128_squeezeblocks(buf, 1, &state);
    count = mlk_rej_uniform(r.coeffs, count, buf, kRate);
  }
  mlkem_avx2_shake128_release(&state);
  mlkem::wipe(buf, sizeof buf);
}

void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t blocks[ref::kRejLaneBytes],
                                  const std::uint8_t seed[34]) {
  if (mlkem_avx2_rej_uniform_asm(r.coeffs, blocks, kFirstBytes, &mlkem_avx2_rej_uniform_table[0][0]) <
      kFull) {
    poly_rej_uniform(r, seed);
  }
}

void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3, const std::uint8_t seeds[4 * 64]) {
  constexpr std::size_t slot = ref::kMatrixSeedSlot;
  alignas(32) keccak_state_x4 state;
  alignas(32) std::uint8_t buf[4][ref::kRejLaneBytes];
  std::int16_t *const out[4] = {r0.coeffs, r1.coeffs, r2.coeffs, r3.coeffs};
  mlkem_avx2_shake128x4_init(&state);
  mlkem_avx2_shake128x4_absorb_once(&state, seeds, seeds + slot, seeds + 2 * slot, seeds + 3 * slot, 34);
  mlkem_avx2_shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], ref::kRejFirstBlocks, &state);
  unsigned count[4];
  for (int j = 0; j < 4; ++j) {
    count[j] = mlkem_avx2_rej_uniform_asm(out[j], buf[j], kFirstBytes, &mlkem_avx2_rej_uniform_table[0][0]);
  }
  // Top-up: the four states advance together; full lanes leave their output unchanged.
  while (count[0] < kFull || count[1] < kFull || count[2] < kFull || count[3] < kFull) {
    mlkem_avx2_shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], 1, &state);
    for (int j = 0; j < 4; ++j) {
      count[j] = mlk_rej_uniform(out[j], count[j], buf[j], kRate);
    }
  }
  mlkem_avx2_shake128x4_release(&state);
  mlkem::wipe(buf, sizeof buf);
}

void prf_x4(std::uint8_t *const out[4], std::size_t outlen01, std::size_t outlen23,
            const std::uint8_t *const in[4]) {
  // One output length for all four lanes: every out[j] has room for the longer one. The mixed
  // sampler of ML-KEM-512 squeezes 192 bytes everywhere and its eta2 lanes use the first 128.
  const std::size_t outlen = outlen01 > outlen23 ? outlen01 : outlen23;
  mlkem_avx2_shake256x4(out[0], out[1], out[2], out[3], outlen, in[0], in[1], in[2], in[3], kSymBytes + 1);
}

}  // namespace vesk::mlkem::avx2
