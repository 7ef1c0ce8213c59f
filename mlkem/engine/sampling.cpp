// Rejection sampling of the public matrix entries with SHAKE128.
#include "mlkem/engine/sampling.h"

#include "mlkem/engine/params.h"
#include "mlkem/engine/wipe.h"
#include "vesk/hash.h"

namespace vesk::mlkem::ref {

// Turns SHAKE128 output into the 256 coefficients of a matrix entry by keeping the 12-bit
// candidates below q. rej_uniform is the shared parser: it resumes at a given count and returns
// the new one, so the samplers parse a first batch of three blocks and then single blocks until
// the count is full. The one-lane and four-lane samplers each own a SHAKE state (init, absorb
// once, squeeze, release), while the from-blocks form parses ready output and falls back on the
// one-lane sampler.
unsigned rej_uniform(std::int16_t *r, unsigned count, const std::uint8_t *buf, std::size_t buflen) {
  std::size_t pos = 0;
  // While two more values fit, store both candidates and advance by the accept bits (no
  // unpredictable branches); a rejected candidate is overwritten by the next store.
  while (count + 2 <= static_cast<unsigned>(kN) && pos + 3 <= buflen) {
    // Three bytes carry two candidates, low bits first: FF 2F 45 gives d1 = 0xFFF = 4095,
    // rejected, and d2 = 0x452 = 1106, which then lands in the slot d1 was written to.
    const std::uint16_t d1 = static_cast<std::uint16_t>(buf[pos] | ((buf[pos + 1] & 0x0F) << 8));
    const std::uint16_t d2 = static_cast<std::uint16_t>((buf[pos + 1] >> 4) | (buf[pos + 2] << 4));
    pos += 3;
    r[count] = static_cast<std::int16_t>(d1);
    count += d1 < kQ ? 1u : 0u;
    r[count] = static_cast<std::int16_t>(d2);
    count += d2 < kQ ? 1u : 0u;
  }
  // Runs only when 255 values are in place: the paired loop stops there because its second
  // unconditional store could reach r[256]. For the same reason count is tested again before d2,
  // as d1 may have taken the last slot.
  while (count < static_cast<unsigned>(kN) && pos + 3 <= buflen) {
    const std::uint16_t d1 = static_cast<std::uint16_t>(buf[pos] | ((buf[pos + 1] & 0x0F) << 8));
    const std::uint16_t d2 = static_cast<std::uint16_t>((buf[pos + 1] >> 4) | (buf[pos + 2] << 4));
    pos += 3;
    // The accept decisions concern public data (the matrix) and may branch.
    if (d1 < kQ) {
      r[count++] = static_cast<std::int16_t>(d1);
    }
    if (count < static_cast<unsigned>(kN) && d2 < kQ) {
      r[count++] = static_cast<std::int16_t>(d2);
    }
  }
  return count;
}

void poly_rej_uniform(Poly &r, const std::uint8_t seed[34]) {
  alignas(32) keccak_state state;
  alignas(32) std::uint8_t buf[kRejBufBytes];
  mlkem_ref_shake128_init(&state);
  mlkem_ref_shake128_absorb_once(&state, seed, 34);
  mlkem_ref_shake128_squeezeblocks(buf, kRejFirstBlocks, &state);
  unsigned count = rej_uniform(r.coeffs, 0, buf, kRejBufBytes);
  // A block of 168 bytes holds 56 whole triples, at most 112 new values, so no candidate straddles
  // two calls. The state must be the one already squeezed, or earlier output would repeat.
  while (count < static_cast<unsigned>(kN)) {
    mlkem_ref_shake128_squeezeblocks(buf, 1, &state);
    count = rej_uniform(r.coeffs, count, buf, kShake128Rate);
  }
  mlkem_ref_shake128_release(&state);
  wipe(buf, sizeof buf);
}

void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t blocks[kRejLaneBytes],
                                  const std::uint8_t seed[34]) {
  // No SHAKE state comes with the blocks, so a short count starts over from the seed and
  // overwrites the partial result; seed must therefore be the one the blocks were squeezed from.
  if (rej_uniform(r.coeffs, 0, blocks, kRejBufBytes) < static_cast<unsigned>(kN)) {
    poly_rej_uniform(r, seed);
  }
}

void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3,
                         const std::uint8_t seeds[4 * kMatrixSeedSlot]) {
  alignas(32) keccak_state_x4 state;
  alignas(32) std::uint8_t buf[4][kRejLaneBytes];
  std::int16_t *const out[4] = {r0.coeffs, r1.coeffs, r2.coeffs, r3.coeffs};
  mlkem_ref_shake128x4_init(&state);
  mlkem_ref_shake128x4_absorb_once(&state, seeds, seeds + kMatrixSeedSlot, seeds + 2 * kMatrixSeedSlot,
                                   seeds + 3 * kMatrixSeedSlot, 34);
  mlkem_ref_shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], kRejFirstBlocks, &state);
  unsigned count[4];
  for (int j = 0; j < 4; ++j) {
    count[j] = rej_uniform(out[j], 0, buf[j], kRejBufBytes);
  }
  // Top-up: all four states advance together; only the lanes still short parse their block.
  constexpr unsigned n = kN;
  while (count[0] < n || count[1] < n || count[2] < n || count[3] < n) {
    mlkem_ref_shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], 1, &state);
    for (int j = 0; j < 4; ++j) {
      // A full lane may be passed again: with count at 256 neither loop of rej_uniform runs, and
      // its polynomial and count stay as they are.
      count[j] = rej_uniform(out[j], count[j], buf[j], kShake128Rate);
    }
  }
  mlkem_ref_shake128x4_release(&state);
  wipe(buf, sizeof buf);
}

}  // namespace vesk::mlkem::ref
