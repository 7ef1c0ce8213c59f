// Generated from fips202/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The FIPS 202 services of the AVX2 builds: the exported C names over the operation sets of
// fips202/fips202.h, with the AVX2 4-way permutation.
#include <cstddef>

#include "fips202/fips202.h"
#include "vesk/hash.h"

extern "C" {

// ---- mlkem, AVX2 build
void mlkem_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                      uint32_t length) {
  // Forwards to a member that MlkemAvx2Hash inherits from KeccakOps, which holds no data, so the
  // caller owns the 25 lanes. offset + length may not exceed 200: offset 196 with length 4 reaches
  // the last state byte, and length 8 would run past it.
  vesk::fips202::MlkemAvx2Hash::keccakf1600_xor_bytes(state, data, offset, length);
}
void mlkem_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                          uint32_t length) {
  vesk::fips202::MlkemAvx2Hash::keccakf1600_extract_bytes(state, out, offset, length);
}
// One offset and one length serve all four inputs, and data j lands in lanes 25j to 25j + 24. With
// offset 16, the first byte of data2 is XORed into lane 25 * 2 + 2 = 52.
void mlkem_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                        const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                        uint32_t length) {
  vesk::fips202::MlkemAvx2Hash::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mlkem_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                            uint8_t *out2, uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::MlkemAvx2Hash::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
// The single-state permutation is not AVX2 code even in this build: it ends in the same
// keccakf1600_permute as the portable build, which runs the portable or the BMI2 variant,
// whichever the selector has in force.
void mlkem_avx2_keccakf1600_permute(uint64_t *state) {
  vesk::fips202::MlkemAvx2Hash::keccakf1600_permute(state);
}
// Here the build differs from the portable one: X4 is avx2::Avx2X4. No processor check is made on
// this path, so the choice of the AVX2 build has to be settled before the call.
void mlkem_avx2_keccakf1600x4_permute(uint64_t *state) {
  vesk::fips202::MlkemAvx2Hash::keccakf1600x4_permute(state);
}
// Leaves the memory as it was, because the member ignores its argument. Code that reads or XORs
// into the lanes after this call cannot count on zeros; a SHAKE128 computation begins with the
// absorb below.
void mlkem_avx2_shake128_init(keccak_state *state) { vesk::fips202::MlkemAvx2Hash::shake128_init(state); }
// Takes the whole message in one call, since the domain byte that closes it is applied here too. A
// message in two pieces must be joined in one buffer first.
void mlkem_avx2_shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::shake128_absorb_once(state, input, inlen);
}
// Works in whole blocks of 168 bytes, so output needs room for 168 * nblocks bytes: 504 for three
// blocks. A later call goes on with the stream where this one stopped.
void mlkem_avx2_shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state) {
  vesk::fips202::MlkemAvx2Hash::shake128_squeezeblocks(output, nblocks, state);
}
void mlkem_avx2_shake128_release(keccak_state *state) {
  vesk::fips202::MlkemAvx2Hash::shake128_release(state);
}
void mlkem_avx2_shake128x4_init(keccak_state_x4 *state) {
  vesk::fips202::MlkemAvx2Hash::shake128x4_init(state);
}
// The four messages share one inlen, so inputs of different lengths cannot go through one call.
void mlkem_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::shake128x4_absorb_once(state, in0, in1, in2, in3, inlen);
}
void mlkem_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::MlkemAvx2Hash::shake128x4_squeezeblocks(out0, out1, out2, out3, nblocks, state);
}
// Wipes the full 800 bytes, all four states at once; there is no way to release a single one of
// them.
void mlkem_avx2_shake128x4_release(keccak_state_x4 *state) {
  vesk::fips202::MlkemAvx2Hash::shake128x4_release(state);
}
void mlkem_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::shake256(output, outlen, input, inlen);
}
// Needs no state from the caller and so no release. outlen counts bytes for each output, unlike
// nblocks in the squeeze functions.
void mlkem_avx2_shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                           const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                           size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::shake256x4(out0, out1, out2, out3, outlen, in0, in1, in2, in3, inlen);
}
void mlkem_avx2_sha3_256(uint8_t *output, const uint8_t *input, size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::sha3_256(output, input, inlen);
}
void mlkem_avx2_sha3_512(uint8_t *output, const uint8_t *input, size_t inlen) {
  vesk::fips202::MlkemAvx2Hash::sha3_512(output, input, inlen);
}

// ---- mldsa, AVX2 build
void mldsa_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                      uint32_t length) {
  // MldsaAvx2Hash and MlkemAvx2Hash inherit from the same KeccakOps<avx2::Avx2X4>, so this runs
  // the very member behind the mlkem_avx2_ function. A change in KeccakOps reaches both sets.
  vesk::fips202::MldsaAvx2Hash::keccakf1600_xor_bytes(state, data, offset, length);
}
void mldsa_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                          uint32_t length) {
  vesk::fips202::MldsaAvx2Hash::keccakf1600_extract_bytes(state, out, offset, length);
}
void mldsa_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                        const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                        uint32_t length) {
  vesk::fips202::MldsaAvx2Hash::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mldsa_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                            uint8_t *out2, uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::MldsaAvx2Hash::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
void mldsa_avx2_keccakf1600_permute(uint64_t *state) {
  vesk::fips202::MldsaAvx2Hash::keccakf1600_permute(state);
}
void mldsa_avx2_keccakf1600x4_permute(uint64_t *state) {
  vesk::fips202::MldsaAvx2Hash::keccakf1600x4_permute(state);
}
void mldsa_avx2_shake128x4_init(keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake128x4_init(state);
}
// Unlike the permutation-level functions, this is not shared with ML-KEM: MldsaHash defines its
// own member, which calls mld_shake_x4_absorb_once instead of the mlk_ template.
void mldsa_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::MldsaAvx2Hash::shake128x4_absorb_once(state, in0, in1, in2, in3, inlen);
}
// The squeeze is shared again, through KeccakOps, with the rate fixed at 168. It must follow the
// SHAKE128 absorb, not the SHAKE256 one.
void mldsa_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake128x4_squeezeblocks(out0, out1, out2, out3, nblocks, state);
}
void mldsa_avx2_shake128x4_release(keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake128x4_release(state);
}
void mldsa_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  vesk::fips202::MldsaAvx2Hash::shake256(output, outlen, input, inlen);
}
// This init does real work, unlike those for keccak_state and keccak_state_x4: it sets up the
// lanes and pos, and has to come before the first absorb.
void mldsa_avx2_shake128_init(mld_shake_ctx *ctx) { vesk::fips202::MldsaAvx2Hash::shake128_init(ctx); }
void mldsa_avx2_shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  vesk::fips202::MldsaAvx2Hash::shake128_absorb(ctx, input, inlen);
}
// Ends the input phase. It belongs after the last absorb and before the first squeeze, once for
// each message.
void mldsa_avx2_shake128_finalize(mld_shake_ctx *ctx) {
  vesk::fips202::MldsaAvx2Hash::shake128_finalize(ctx);
}
void mldsa_avx2_shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  vesk::fips202::MldsaAvx2Hash::shake128_squeeze(output, outlen, ctx);
}
void mldsa_avx2_shake128_release(mld_shake_ctx *ctx) { vesk::fips202::MldsaAvx2Hash::shake128_release(ctx); }
// Runs the same incremental_init as SHAKE128. The rate is not kept in the context, so the caller
// must stay with the shake256 functions from here to the release.
void mldsa_avx2_shake256_init(mld_shake_ctx *ctx) { vesk::fips202::MldsaAvx2Hash::shake256_init(ctx); }
void mldsa_avx2_shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  vesk::fips202::MldsaAvx2Hash::shake256_absorb(ctx, input, inlen);
}
void mldsa_avx2_shake256_finalize(mld_shake_ctx *ctx) {
  vesk::fips202::MldsaAvx2Hash::shake256_finalize(ctx);
}
void mldsa_avx2_shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  vesk::fips202::MldsaAvx2Hash::shake256_squeeze(output, outlen, ctx);
}
void mldsa_avx2_shake256_release(mld_shake_ctx *ctx) { vesk::fips202::MldsaAvx2Hash::shake256_release(ctx); }
void mldsa_avx2_shake256x4_init(keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake256x4_init(state);
}
// State type and parameters match the SHAKE128 version; what differs is the rate of 136 passed by
// the member, so the compiler cannot catch a mix of the two.
void mldsa_avx2_shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::MldsaAvx2Hash::shake256x4_absorb_once(state, in0, in1, in2, in3, inlen);
}
void mldsa_avx2_shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake256x4_squeezeblocks(out0, out1, out2, out3, nblocks, state);
}
// After the wipe the state holds no usable sponge; a new absorb_once must come before any further
// squeeze.
void mldsa_avx2_shake256x4_release(keccak_state_x4 *state) {
  vesk::fips202::MldsaAvx2Hash::shake256x4_release(state);
}

}  // extern "C"
