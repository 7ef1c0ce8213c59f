// The FIPS 202 services of the portable builds, mlkem_ref_ and mldsa_ref_: thin C wrappers
// over the shared single-state code and the 4-way code instantiated with the portable 4-way
// permutation.
#include <cstddef>

#include "common/secure.h"
#include "fips202/keccak.h"
#include "fips202/shake.h"
#include "fips202/shake_x4.h"
#include "vesk/hash.h"

// The record layouts the engines rely on: a 25-lane state (32-byte aligned, so padded to 224
// bytes), four states back to back in 800 bytes, and the ML-DSA context's pos after the lanes.
static_assert(sizeof(keccak_state) == 224 && alignof(keccak_state) == 32 && offsetof(keccak_state, s) == 0);
// 800 is 4 * 25 * 8, so no padding separates the states and state j begins at byte 200j. Only the
// first is sure to be 32-byte aligned: state 1 begins at 200, which is 6 * 32 + 8.
static_assert(sizeof(keccak_state_x4) == 800 && alignof(keccak_state_x4) == 32);
// 200 is 25 * 8, so pos follows the last lane with no gap.
static_assert(offsetof(mld_shake_ctx, pos) == 200 && sizeof(mld_shake_ctx::pos) == 4);

namespace {
using X4 = vesk::fips202::PortableX4;
// 200 state bytes less a capacity of 32 leave 168 bytes a block.
constexpr unsigned kRate128 = vesk::fips202::kShake128Rate;
// The capacity is 64 bytes here, which leaves 136.
constexpr unsigned kRate256 = vesk::fips202::kShake256Rate;
}  // namespace

extern "C" {

// mlkem_ref_: the ML-KEM operation set.
void mlkem_ref_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset, uint32_t length) {
  // These wrappers call the shared helpers directly and not through MlkemRefHash, so a change in
  // that struct has to be made here as well. The range may cross lanes: offset 166 with length 4
  // touches the last two bytes of lane 20 and the first two of lane 21.
  vesk::fips202::keccakf1600_xor_bytes(state, data, offset, length);
}
// Only reads the state and does not permute it, so the same range gives the same bytes until the
// caller runs the permutation.
void mlkem_ref_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                         uint32_t length) {
  vesk::fips202::keccakf1600_extract_bytes(state, out, offset, length);
}
void mlkem_ref_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                       const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                       uint32_t length) {
  vesk::fips202::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mlkem_ref_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1, uint8_t *out2,
                                           uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
// Portable refers to the 4-way code: this call follows the implementation selector and may run the
// BMI2 variant.
void mlkem_ref_keccakf1600_permute(uint64_t *state) { vesk::fips202::keccakf1600_permute(state); }
void mlkem_ref_keccakf1600x4_permute(uint64_t *state) { X4::permute(state); }
void mlkem_ref_shake128_init(keccak_state *state) { (void)state; }
// kShakeDomain is 0x1F: four one bits of SHAKE suffix and the first padding bit. As the padding is
// part of this call, a second call cannot append to the message.
void mlkem_ref_shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen) {
  vesk::fips202::mlk_keccak_absorb_once(state->s, kRate128, input, inlen, vesk::fips202::kShakeDomain);
}
void mlkem_ref_shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state) {
  vesk::fips202::squeezeblocks(output, nblocks, state->s, kRate128);
}
// sizeof covers the record's 224 bytes, the 200 of the lanes and the padding behind them.
void mlkem_ref_shake128_release(keccak_state *state) { vesk::quick_wipe(state, sizeof *state); }
void mlkem_ref_shake128x4_init(keccak_state_x4 *state) { (void)state; }
void mlkem_ref_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                      const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::mlk_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
}
// Each of the four outputs needs 168 * nblocks bytes, so two blocks take 336 bytes apiece.
void mlkem_ref_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                        size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate128);
}
void mlkem_ref_shake128x4_release(keccak_state_x4 *state) { vesk::quick_wipe(state, sizeof *state); }
void mlkem_ref_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  vesk::fips202::shake256(output, outlen, input, inlen);
}
void mlkem_ref_shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                          const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                          size_t inlen) {
  vesk::fips202::shake256_x4<X4>(out0, out1, out2, out3, outlen, in0, in1, in2, in3, inlen);
}
// There is no outlen because the digest length is fixed: output must hold 32 bytes.
void mlkem_ref_sha3_256(uint8_t *output, const uint8_t *input, size_t inlen) {
  vesk::fips202::sha3_256(output, input, inlen);
}
// Writes a digest of 64 bytes.
void mlkem_ref_sha3_512(uint8_t *output, const uint8_t *input, size_t inlen) {
  vesk::fips202::sha3_512(output, input, inlen);
}

// mldsa_ref_: the ML-DSA operation set.
void mldsa_ref_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset, uint32_t length) {
  vesk::fips202::keccakf1600_xor_bytes(state, data, offset, length);
}
void mldsa_ref_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                         uint32_t length) {
  vesk::fips202::keccakf1600_extract_bytes(state, out, offset, length);
}
void mldsa_ref_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                       const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                       uint32_t length) {
  vesk::fips202::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mldsa_ref_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1, uint8_t *out2,
                                           uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
void mldsa_ref_keccakf1600_permute(uint64_t *state) { vesk::fips202::keccakf1600_permute(state); }
void mldsa_ref_keccakf1600x4_permute(uint64_t *state) { X4::permute(state); }
void mldsa_ref_shake128_init(mld_shake_ctx *ctx) { vesk::fips202::incremental_init(ctx->s, &ctx->pos); }
// May be called repeatedly, with pos carrying the place in the block from call to call. Absorbing
// 100 bytes twice fills the 168-byte block with 68 bytes of the second piece and leaves 32 in the
// next.
void mldsa_ref_shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate128, input, inlen);
}
void mldsa_ref_shake128_finalize(mld_shake_ctx *ctx) {
  vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate128);
}
// outlen is a byte count and need not be a multiple of 168. Since pos is kept, two squeezes of 32
// bytes give the same stream as one of 64.
void mldsa_ref_shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate128);
}
// Wipes pos along with the lanes, so the context needs a new init before it is used again.
void mldsa_ref_shake128_release(mld_shake_ctx *ctx) { vesk::quick_wipe(ctx, sizeof *ctx); }
void mldsa_ref_shake256_init(mld_shake_ctx *ctx) { vesk::fips202::incremental_init(ctx->s, &ctx->pos); }
// The rate of 136 must be the same in absorb, finalize and squeeze, as the context does not record
// it. Here two pieces of 100 bytes fill one block with 36 bytes of the second and leave 64.
void mldsa_ref_shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate256, input, inlen);
}
void mldsa_ref_shake256_finalize(mld_shake_ctx *ctx) {
  vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate256);
}
void mldsa_ref_shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate256);
}
void mldsa_ref_shake256_release(mld_shake_ctx *ctx) { vesk::quick_wipe(ctx, sizeof *ctx); }
// Gives in one call what init, absorb, finalize and squeeze give in steps, with no context for the
// caller to release.
void mldsa_ref_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  vesk::fips202::mld_shake256(output, outlen, input, inlen);
}
// Does nothing, so the state keeps its old contents until the absorb.
void mldsa_ref_shake128x4_init(keccak_state_x4 *state) { (void)state; }
void mldsa_ref_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                      const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
}
void mldsa_ref_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                        size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate128);
}
void mldsa_ref_shake128x4_release(keccak_state_x4 *state) { vesk::quick_wipe(state, sizeof *state); }
void mldsa_ref_shake256x4_init(keccak_state_x4 *state) { (void)state; }
// Must be paired with the SHAKE256 squeeze below. The SHAKE128 functions accept the same state
// type, but would take 168 bytes a block and so give different output.
void mldsa_ref_shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                      const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate256, in0, in1, in2, in3, inlen);
}
// Each output needs 136 * nblocks bytes: 272 for two blocks, where SHAKE128 would need 336.
void mldsa_ref_shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                        size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate256);
}
// Clears the four states together, so squeeze whatever is still needed from each of them first.
void mldsa_ref_shake256x4_release(keccak_state_x4 *state) { vesk::quick_wipe(state, sizeof *state); }

}  // extern "C"
