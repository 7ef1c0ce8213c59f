// The FIPS 202 services of the AVX2 builds, mlkem_avx2_ and mldsa_avx2_: the same wrappers as
// the portable builds, with the 4-way operations instantiated with the AVX2 4-way permutation.
#include "common/secure.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "fips202/keccak.h"
#include "fips202/shake.h"
#include "fips202/shake_x4.h"
#include "vesk/hash.h"

namespace {
using X4 = vesk::fips202::avx2::Avx2X4;
// The rate is handed to the shared sponge code on each call, so absorbing and squeezing one state
// must use the same constant.
constexpr unsigned kRate128 = vesk::fips202::kShake128Rate;
constexpr unsigned kRate256 = vesk::fips202::kShake256Rate;
}  // namespace

extern "C" {

// mlkem_avx2_: the ML-KEM operation set.
void mlkem_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                      uint32_t length) {
  // offset and length count bytes and are not checked: their sum must stay within the 200 bytes of
  // a state. No permutation is run here, so the caller permutes when a block is full.
  vesk::fips202::keccakf1600_xor_bytes(state, data, offset, length);
}
void mlkem_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                          uint32_t length) {
  // Copies out of the state without changing it; a length of 0 writes nothing.
  vesk::fips202::keccakf1600_extract_bytes(state, out, offset, length);
}
void mlkem_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                        const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                        uint32_t length) {
  // The four states lie back to back, 25 lanes each, so state must span 100 words. data2, for
  // example, goes into lanes 50 to 74, at the same byte offset as the other three inputs in
  // theirs.
  vesk::fips202::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mlkem_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                            uint8_t *out2, uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
// A single state goes through the shared permutation; only the 4-way calls use the AVX2 type.
void mlkem_avx2_keccakf1600_permute(uint64_t *state) { vesk::fips202::keccakf1600_permute(state); }
// Goes through the run-time selector, so the AVX-512VL form may run here; the result is the same
// in either form.
void mlkem_avx2_keccakf1600x4_permute(uint64_t *state) { X4::permute(state); }
// Leaves the memory as it was, so the state holds nothing usable until absorb_once has run;
// squeezing straight after init would read whatever was there.
void mlkem_avx2_shake128_init(keccak_state *state) { (void)state; }
void mlkem_avx2_shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen) {
  // Takes the whole message in one call, as no position is passed that would let a second call
  // continue it.
  vesk::fips202::mlk_keccak_absorb_once(state->s, kRate128, input, inlen, vesk::fips202::kShakeDomain);
}
void mlkem_avx2_shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state) {
  // Output comes in whole blocks: the buffer must hold nblocks times the rate, which for SHAKE128
  // is 168 bytes, so 3 blocks need 504.
  vesk::fips202::squeezeblocks(output, nblocks, state->s, kRate128);
}
// sizeof *state covers the whole structure, not the size of the pointer. The state must be
// absorbed into afresh before it is used again.
void mlkem_avx2_shake128_release(keccak_state *state) { vesk::quick_wipe(state, sizeof *state); }
void mlkem_avx2_shake128x4_init(keccak_state_x4 *state) { (void)state; }
void mlkem_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  // One inlen serves all four inputs, so messages absorbed together must have equal length.
  vesk::fips202::mlk_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
}
void mlkem_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  // Each of the four outputs receives nblocks full blocks, so each needs that much room even if
  // the caller wants fewer bytes from one of them.
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate128);
}
void mlkem_avx2_shake128x4_release(keccak_state_x4 *state) {
  vesk::quick_wipe(state, sizeof *state);
}
void mlkem_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  // One-shot form: the caller holds no state, so there is nothing to initialise or release.
  vesk::fips202::shake256(output, outlen, input, inlen);
}
void mlkem_avx2_shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                           const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                           size_t inlen) {
  // outlen and inlen apply to all four lanes alike. Unlike the block squeezes, the output length
  // is given in bytes.
  vesk::fips202::shake256_x4<X4>(out0, out1, out2, out3, outlen, in0, in1, in2, in3, inlen);
}
void mlkem_avx2_sha3_256(uint8_t *output, const uint8_t *input, size_t inlen) {
  // Writes the 32 bytes of a SHA3-256 digest; the caller provides the room, as no output length is
  // passed.
  vesk::fips202::sha3_256(output, input, inlen);
}
void mlkem_avx2_sha3_512(uint8_t *output, const uint8_t *input, size_t inlen) {
  // Writes 64 bytes, twice as many as the function above.
  vesk::fips202::sha3_512(output, input, inlen);
}

// mldsa_avx2_: the ML-DSA operation set.
void mldsa_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                      uint32_t length) {
  // Calls the same function as the mlkem_avx2_ wrapper, so a change to the shared helper reaches
  // both families.
  vesk::fips202::keccakf1600_xor_bytes(state, data, offset, length);
}
void mldsa_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                          uint32_t length) {
  vesk::fips202::keccakf1600_extract_bytes(state, out, offset, length);
}
void mldsa_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                        const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                        uint32_t length) {
  vesk::fips202::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
}
void mldsa_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                            uint8_t *out2, uint8_t *out3, uint32_t offset, uint32_t length) {
  vesk::fips202::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
}
void mldsa_avx2_keccakf1600_permute(uint64_t *state) { vesk::fips202::keccakf1600_permute(state); }
void mldsa_avx2_keccakf1600x4_permute(uint64_t *state) { X4::permute(state); }
// Unlike the ML-KEM init, this one does real work: the context carries a position next to the
// lanes, and both must be set before the first absorb. The order is init, any number of absorbs,
// finalize once, then squeezes.
void mldsa_avx2_shake128_init(mld_shake_ctx *ctx) { vesk::fips202::incremental_init(ctx->s, &ctx->pos); }
void mldsa_avx2_shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  // The position is passed by address so that a message may arrive in pieces of any length, each
  // continuing where the last one ended.
  vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate128, input, inlen);
}
void mldsa_avx2_shake128_finalize(mld_shake_ctx *ctx) {
  // Ends the input; it has to come between the last absorb and the first squeeze.
  vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate128);
}
void mldsa_avx2_shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  // outlen is in bytes, not blocks, and the position carries over, so successive calls continue
  // one output stream.
  vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate128);
}
void mldsa_avx2_shake128_release(mld_shake_ctx *ctx) { vesk::quick_wipe(ctx, sizeof *ctx); }
// The SHAKE256 calls take the same context type as the SHAKE128 ones and differ in the rate they
// pass. A context started with one set must not be continued with the other, as nothing here would
// detect the mix.
void mldsa_avx2_shake256_init(mld_shake_ctx *ctx) { vesk::fips202::incremental_init(ctx->s, &ctx->pos); }
void mldsa_avx2_shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) {
  vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate256, input, inlen);
}
void mldsa_avx2_shake256_finalize(mld_shake_ctx *ctx) {
  vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate256);
}
void mldsa_avx2_shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) {
  vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate256);
}
void mldsa_avx2_shake256_release(mld_shake_ctx *ctx) { vesk::quick_wipe(ctx, sizeof *ctx); }
void mldsa_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) {
  vesk::fips202::mld_shake256(output, outlen, input, inlen);
}
// Does nothing, as in the ML-KEM set: the 4-way contexts are filled by absorb_once and need no
// position.
void mldsa_avx2_shake128x4_init(keccak_state_x4 *state) { (void)state; }
void mldsa_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
}
void mldsa_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate128);
}
void mldsa_avx2_shake128x4_release(keccak_state_x4 *state) {
  vesk::quick_wipe(state, sizeof *state);
}
void mldsa_avx2_shake256x4_init(keccak_state_x4 *state) { (void)state; }
void mldsa_avx2_shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                       const uint8_t *in2, const uint8_t *in3, size_t inlen) {
  // Differs from the SHAKE128 version in the rate alone, so its squeeze partner must be the
  // shake256x4 one below.
  vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate256, in0, in1, in2, in3, inlen);
}
void mldsa_avx2_shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                         size_t nblocks, keccak_state_x4 *state) {
  // A SHAKE256 block is 136 bytes, so buffers sized for it are too short for the same number of
  // SHAKE128 blocks.
  vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate256);
}
void mldsa_avx2_shake256x4_release(keccak_state_x4 *state) {
  // Clears all four states at once, so call it only when none of the four streams is needed any
  // more.
  vesk::quick_wipe(state, sizeof *state);
}

}  // extern "C"
