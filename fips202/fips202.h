// The FIPS 202 services of the four lattice-engine builds for C++ callers inside the library,
// and the one place where they are written: one struct per build whose static members carry the
// names (without prefix) and signatures of the exported mlkem_ref_, mlkem_avx2_, mldsa_ref_ and
// mldsa_avx2_ functions. The exported functions (fips202/instances_ref.cpp,
// fips202/instances_avx2.cpp) call these members, and the ML-DSA backends inherit them.
// The AVX2 structs call the out-of-line AVX2 permutation, so they bring no AVX2 code into the
// caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/secure.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "fips202/keccak.h"
#include "fips202/shake.h"
#include "fips202/shake_x4.h"
#include "vesk/hash.h"

// The record layouts the engines rely on: a 25-lane state (32-byte aligned, so padded to 224
// bytes), four states back to back in 800 bytes, and the ML-DSA context's pos after the lanes.
static_assert(sizeof(keccak_state) == 224 && alignof(keccak_state) == 32 && offsetof(keccak_state, s) == 0);
static_assert(sizeof(keccak_state_x4) == 800 && alignof(keccak_state_x4) == 32);
static_assert(offsetof(mld_shake_ctx, pos) == 200 && sizeof(mld_shake_ctx::pos) == 4);

namespace vesk::fips202 {

// Both rates feed the same helpers, so this argument is what makes a context SHAKE128 or SHAKE256.
// The records hold no rate, so every step on one state has to use the same one.
inline constexpr unsigned kRate128 = kShake128Rate;
inline constexpr unsigned kRate256 = kShake256Rate;

// What both operation sets share: the permutation-level functions and the 4-way SHAKE128
// initialisation, squeeze and release.
template <class X4Permutation>
struct KeccakOps {
  using X4 = X4Permutation;
  // Offset and length count bytes of the 200-byte state, and the helper does not check them:
  // offset + length must stay within 200. On a little-endian host, offset 6 with length 11 XORs
  // two single bytes, then the whole of lane 1, then one byte of lane 2.
  static void keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                    uint32_t length) noexcept {
    // The qualification is needed: an unqualified call would find this member first and recurse
    // without end.
    vesk::fips202::keccakf1600_xor_bytes(state, data, offset, length);
  }
  // Leaves the state unchanged. Offset 8 with length 4 yields the four low-order bytes of lane 1,
  // whatever the host's byte order.
  static void keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                        uint32_t length) noexcept {
    vesk::fips202::keccakf1600_extract_bytes(state, out, offset, length);
  }
  // One offset and length serve all four inputs; data j goes into the 25 lanes starting at state +
  // 25j.
  static void keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                      const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                      uint32_t length) noexcept {
    vesk::fips202::keccakf1600x4_xor_bytes(state, data0, data1, data2, data3, offset, length);
  }
  // Each output receives length bytes. The copy is a memcpy on little-endian hosts, so no output
  // may overlap the lanes being read.
  static void keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1, uint8_t *out2,
                                          uint8_t *out3, uint32_t offset, uint32_t length) noexcept {
    vesk::fips202::keccakf1600x4_extract_bytes(state, out0, out1, out2, out3, offset, length);
  }
  // Does not go through X4, so a single state is permuted by the same function in every build.
  static void keccakf1600_permute(uint64_t *state) noexcept { vesk::fips202::keccakf1600_permute(state); }
  // The one place in this struct where the permutation is called through the template parameter.
  // It expects 100 contiguous lanes; with Avx2X4 the processor must have AVX2.
  static void keccakf1600x4_permute(uint64_t *state) noexcept { X4::permute(state); }
  // Does nothing, so the lanes keep their old or indeterminate contents. XORing bytes in right
  // after it would mix with those; an absorb_once has to come before the first squeeze.
  static void shake128x4_init(keccak_state_x4 *state) noexcept { (void)state; }
  // Output is counted in whole blocks, not bytes: at the SHAKE128 rate of 168 bytes, nblocks = 3
  // needs 504 bytes in each of the four buffers.
  static void shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                       size_t nblocks, keccak_state_x4 *state) noexcept {
    vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate128);
  }
  // The size is taken from the record, not the pointer, so all four states are covered. Absorb
  // again before any further squeeze.
  static void shake128x4_release(keccak_state_x4 *state) noexcept { vesk::quick_wipe(state, sizeof *state); }
};

// The mlkem_ operation set of both builds (same results as the exported C functions); the
// builds differ only in the 4-way permutation.
template <class X4Permutation>
struct MlkemHash : KeccakOps<X4Permutation> {
  using X4 = X4Permutation;
  static void shake128_init(keccak_state *state) noexcept { (void)state; }
  // Takes the complete message in one call, since keccak_state carries no position from which a
  // second call could go on. The domain argument keeps SHAKE output apart from SHA-3 output.
  static void shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::mlk_keccak_absorb_once(state->s, kRate128, input, inlen, vesk::fips202::kShakeDomain);
  }
  // Successive calls continue the stream block by block; a caller needing part of a block must
  // buffer the rest itself.
  static void shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state) noexcept {
    vesk::fips202::squeezeblocks(output, nblocks, state->s, kRate128);
  }
  static void shake128_release(keccak_state *state) noexcept { vesk::quick_wipe(state, sizeof *state); }
  static void shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                     const uint8_t *in2, const uint8_t *in3, size_t inlen) noexcept {
    // X4 is redeclared in this struct because unqualified names are not looked up in a base class
    // that depends on a template parameter.
    vesk::fips202::mlk_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
  }
  static void shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::shake256(output, outlen, input, inlen);
  }
  // All four messages share inlen and all four outputs share outlen, so inputs of different
  // lengths cannot be batched here.
  static void shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                         const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                         size_t inlen) noexcept {
    vesk::fips202::shake256_x4<X4>(out0, out1, out2, out3, outlen, in0, in1, in2, in3, inlen);
  }
  // There is no output length argument: the digest is always 32 bytes, and 64 for sha3_512 below.
  static void sha3_256(uint8_t *output, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::sha3_256(output, input, inlen);
  }
  static void sha3_512(uint8_t *output, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::sha3_512(output, input, inlen);
  }
};

using MlkemRefHash = MlkemHash<PortableX4>;
using MlkemAvx2Hash = MlkemHash<avx2::Avx2X4>;

// The mldsa_ operation set of both builds (same results as the exported C functions).
template <class X4Permutation>
struct MldsaHash : KeccakOps<X4Permutation> {
  using X4 = X4Permutation;
  // Unlike the ML-KEM init this one does work: it is given both the lanes and pos, and must run
  // before the first absorb.
  static void shake128_init(mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_init(ctx->s, &ctx->pos);
  }
  // May be called repeatedly, because pos carries the place within the block: pieces of 10 and 20
  // bytes absorb the same as one piece of 30.
  static void shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate128, input, inlen);
  }
  // Closes the message, so it belongs after the last absorb and before the first squeeze.
  static void shake128_finalize(mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate128);
  }
  // Length is in bytes and need not fill a block; two squeezes of 32 bytes give the same stream as
  // one of 64.
  static void shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate128);
  }
  static void shake128_release(mld_shake_ctx *ctx) noexcept { vesk::quick_wipe(ctx, sizeof *ctx); }
  static void shake256_init(mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_init(ctx->s, &ctx->pos);
  }
  // The context type is shared with SHAKE128 and does not record which is in use, so mixing the
  // two families on one context goes unnoticed by the compiler.
  static void shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen) noexcept {
    vesk::fips202::incremental_absorb(ctx->s, &ctx->pos, kRate256, input, inlen);
  }
  static void shake256_finalize(mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_finalize(ctx->s, &ctx->pos, kRate256);
  }
  static void shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx) noexcept {
    vesk::fips202::incremental_squeeze(output, outlen, ctx->s, &ctx->pos, kRate256);
  }
  static void shake256_release(mld_shake_ctx *ctx) noexcept { vesk::quick_wipe(ctx, sizeof *ctx); }
  static void shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen) noexcept {
    // Calls mld_shake256, where MlkemHash calls shake256; the two sets do not share this entry
    // point.
    vesk::fips202::mld_shake256(output, outlen, input, inlen);
  }
  // Only the absorb is specific to this set; the matching init, squeeze and release are inherited
  // from KeccakOps.
  static void shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                     const uint8_t *in2, const uint8_t *in3, size_t inlen) noexcept {
    vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate128, in0, in1, in2, in3, inlen);
  }
  // Empty like shake128x4_init: it clears nothing, and shake256x4_absorb_once must follow.
  static void shake256x4_init(keccak_state_x4 *state) noexcept { (void)state; }
  static void shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                     const uint8_t *in2, const uint8_t *in3, size_t inlen) noexcept {
    vesk::fips202::mld_shake_x4_absorb_once<X4>(state->s, kRate256, in0, in1, in2, in3, inlen);
  }
  // Pairs with shake256x4_absorb_once; after the SHAKE128 absorb it would step through the state
  // at the wrong rate.
  static void shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                       size_t nblocks, keccak_state_x4 *state) noexcept {
    vesk::fips202::shake_x4_squeezeblocks<X4>(out0, out1, out2, out3, nblocks, state->s, kRate256);
  }
  static void shake256x4_release(keccak_state_x4 *state) noexcept { vesk::quick_wipe(state, sizeof *state); }
};

using MldsaRefHash = MldsaHash<PortableX4>;
using MldsaAvx2Hash = MldsaHash<avx2::Avx2X4>;

}  // namespace vesk::fips202
