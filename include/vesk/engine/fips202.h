/* Generated from fips202/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the FIPS 202 services of the lattice engines, one copy per engine build:
   mlkem_ref_ (portable ML-KEM), mlkem_avx2_ (AVX2 ML-KEM), mldsa_ref_ (portable ML-DSA),
   mldsa_avx2_ (AVX2 ML-DSA). vesk/hash.h describes the operations, the state records and the
   layouts. */
#ifndef VESK_ENGINE_FIPS202_H
#define VESK_ENGINE_FIPS202_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"
#include "vesk/hash.h"

/* Declares the Keccak services that the ML-KEM and ML-DSA engines call, as four sets of C
   functions told apart by prefix. C has no overloading, so the prefixes are what let the portable
   and AVX2 copies live in one library. Each set has a raw layer, where the caller XORs bytes into
   a state, permutes and extracts, and a sponge layer of SHAKE calls that run in the order init,
   absorb, squeeze, release. For a given scheme the portable and AVX2 sets have matching names and
   signatures, but the two schemes' sets differ: ML-KEM adds SHA-3 and ML-DSA adds streaming SHAKE. */
VESK_BEGIN_DECLS

/* ---- mlkem, portable build */
VESK_API void mlkem_ref_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                              uint32_t length);
/* The state is const, so extracting does not advance the sponge: repeating the call yields the
   same bytes until a permute comes between. Offset plus length must stay within the 200 bytes of a
   Keccak state. */
VESK_API void mlkem_ref_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                                  uint32_t length);
/* One offset and one length serve the four inputs, so the four sponges advance in lockstep and
   their messages must be equally long. */
VESK_API void mlkem_ref_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                                const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                                uint32_t length);
/* As with the input side, the four buffers receive the same byte range, each from its own Keccak
   state. */
VESK_API void mlkem_ref_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                                    uint8_t *out2, uint8_t *out3, uint32_t offset,
                                                    uint32_t length);
/* Takes neither rate nor padding: at this layer the caller decides where a block ends and must XOR
   in the domain suffix and final padding bit before the last permute. */
VESK_API void mlkem_ref_keccakf1600_permute(uint64_t *state);
/* Has the same parameter type as the single permute but works on four states, 4 * 200 = 800 bytes,
   so the compiler cannot catch a single state passed here by mistake. */
VESK_API void mlkem_ref_keccakf1600x4_permute(uint64_t *state);
VESK_API void mlkem_ref_shake128_init(keccak_state *state);
/* The family on keccak_state has no finalize call, so the whole message goes in at once; a message
   in pieces must be joined by the caller first. */
VESK_API void mlkem_ref_shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen);
/* Counts in whole SHAKE128 blocks of 168 bytes, not in bytes: nblocks = 3 writes 504 bytes, and
   the output buffer must have room for them. The state comes last here but first in the absorb
   call. */
VESK_API void mlkem_ref_shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state);
VESK_API void mlkem_ref_shake128_release(keccak_state *state);
VESK_API void mlkem_ref_shake128x4_init(keccak_state_x4 *state);
/* The single inlen covers the four inputs. ML-KEM matrix sampling fits this, since each seed is 32
   bytes plus two index bytes, 34 in total. */
VESK_API void mlkem_ref_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                               const uint8_t *in2, const uint8_t *in3, size_t inlen);
/* Each of the four buffers gets nblocks * 168 bytes. If just one stream needs more output, the
   other three are squeezed along with it. */
VESK_API void mlkem_ref_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                 size_t nblocks, keccak_state_x4 *state);
VESK_API void mlkem_ref_shake128x4_release(keccak_state_x4 *state);
/* One-shot form with no state for the caller to manage. SHAKE does not bind outlen into the
   result, so a 32-byte output equals the first 32 bytes of a 64-byte output for the same input. */
VESK_API void mlkem_ref_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen);
/* Four one-shot SHAKE256 computations sharing outlen and inlen; inputs or outputs of differing
   lengths need the single version. */
VESK_API void mlkem_ref_shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                                   const uint8_t *in0, const uint8_t *in1, const uint8_t *in2,
                                   const uint8_t *in3, size_t inlen);
/* No output length is passed: the buffer must hold the fixed 32-byte digest. */
VESK_API void mlkem_ref_sha3_256(uint8_t *output, const uint8_t *input, size_t inlen);
/* Writes a fixed 64 bytes, twice the SHA3-256 size, so the two buffers are not interchangeable. */
VESK_API void mlkem_ref_sha3_512(uint8_t *output, const uint8_t *input, size_t inlen);

/* ---- mldsa, portable build */
VESK_API void mldsa_ref_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                              uint32_t length);
VESK_API void mldsa_ref_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                                  uint32_t length);
VESK_API void mldsa_ref_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                                const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                                uint32_t length);
VESK_API void mldsa_ref_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                                    uint8_t *out2, uint8_t *out3, uint32_t offset,
                                                    uint32_t length);
VESK_API void mldsa_ref_keccakf1600_permute(uint64_t *state);
VESK_API void mldsa_ref_keccakf1600x4_permute(uint64_t *state);
VESK_API void mldsa_ref_shake128x4_init(keccak_state_x4 *state);
/* Used for streams that differ only in content, not in length; the message must be complete, as
   the x4 family has no finalize either. */
VESK_API void mldsa_ref_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                               const uint8_t *in2, const uint8_t *in3, size_t inlen);
/* Each buffer needs nblocks * 168 bytes; 5 blocks give 840 bytes, which is 280 three-byte
   candidates for rejection sampling. */
VESK_API void mldsa_ref_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                 size_t nblocks, keccak_state_x4 *state);
VESK_API void mldsa_ref_shake128x4_release(keccak_state_x4 *state);
VESK_API void mldsa_ref_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen);
/* Starts the streaming family, which works on mld_shake_ctx instead of keccak_state. The order is
   init, one or more absorbs, finalize, squeezes, release. */
VESK_API void mldsa_ref_shake128_init(mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen);
/* Closes the message, so it belongs after the last absorb and before the first squeeze; input
   absorbed later would no longer be part of the same padded message. */
VESK_API void mldsa_ref_shake128_finalize(mld_shake_ctx *ctx);
/* The length here is in bytes, unlike the squeezeblocks calls, where the count is in blocks. */
VESK_API void mldsa_ref_shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake128_release(mld_shake_ctx *ctx);
/* Uses the same context type as the SHAKE128 calls, but SHAKE256 has a 136-byte rate against 168.
   The compiler cannot tell them apart, so a context must stay with one family from init to
   release. */
VESK_API void mldsa_ref_shake256_init(mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen);
/* SHAKE128 and SHAKE256 share their domain suffix, but the final padding bit sits at the end of
   the rate, so this finalize cannot stand in for the SHAKE128 one. */
VESK_API void mldsa_ref_shake256_finalize(mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake256_release(mld_shake_ctx *ctx);
VESK_API void mldsa_ref_shake256x4_init(keccak_state_x4 *state);
VESK_API void mldsa_ref_shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1,
                                               const uint8_t *in2, const uint8_t *in3, size_t inlen);
/* Blocks are 136 bytes here. A caller that needs 640 bytes per stream must ask for 5 blocks, since
   4 give only 544, and must provide 680 bytes in each buffer. */
VESK_API void mldsa_ref_shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                 size_t nblocks, keccak_state_x4 *state);
VESK_API void mldsa_ref_shake256x4_release(keccak_state_x4 *state);

/* ---- mlkem, AVX2 build */
VESK_API void mlkem_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                               uint32_t length);
VESK_API void mlkem_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                                   uint32_t length);
VESK_API void mlkem_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                                 const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                                 uint32_t length);
VESK_API void mlkem_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                                     uint8_t *out2, uint8_t *out3, uint32_t offset,
                                                     uint32_t length);
/* Identical in type to the portable permute, so a caller can switch builds by changing the prefix
   alone. */
VESK_API void mlkem_avx2_keccakf1600_permute(uint64_t *state);
VESK_API void mlkem_avx2_keccakf1600x4_permute(uint64_t *state);
VESK_API void mlkem_avx2_shake128_init(keccak_state *state);
VESK_API void mlkem_avx2_shake128_absorb_once(keccak_state *state, const uint8_t *input, size_t inlen);
/* Block size is set by SHAKE128 and not by the build: 168 bytes per block, as in the portable set. */
VESK_API void mlkem_avx2_shake128_squeezeblocks(uint8_t *output, size_t nblocks, keccak_state *state);
VESK_API void mlkem_avx2_shake128_release(keccak_state *state);
VESK_API void mlkem_avx2_shake128x4_init(keccak_state_x4 *state);
VESK_API void mlkem_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0,
                                                const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                                                size_t inlen);
VESK_API void mlkem_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                  size_t nblocks, keccak_state_x4 *state);
VESK_API void mlkem_avx2_shake128x4_release(keccak_state_x4 *state);
VESK_API void mlkem_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen);
VESK_API void mlkem_avx2_shake256x4(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen,
                                    const uint8_t *in0, const uint8_t *in1, const uint8_t *in2,
                                    const uint8_t *in3, size_t inlen);
VESK_API void mlkem_avx2_sha3_256(uint8_t *output, const uint8_t *input, size_t inlen);
VESK_API void mlkem_avx2_sha3_512(uint8_t *output, const uint8_t *input, size_t inlen);

/* ---- mldsa, AVX2 build */
VESK_API void mldsa_avx2_keccakf1600_xor_bytes(uint64_t *state, const uint8_t *data, uint32_t offset,
                                               uint32_t length);
VESK_API void mldsa_avx2_keccakf1600_extract_bytes(const uint64_t *state, uint8_t *out, uint32_t offset,
                                                   uint32_t length);
VESK_API void mldsa_avx2_keccakf1600x4_xor_bytes(uint64_t *state, const uint8_t *data0, const uint8_t *data1,
                                                 const uint8_t *data2, const uint8_t *data3, uint32_t offset,
                                                 uint32_t length);
VESK_API void mldsa_avx2_keccakf1600x4_extract_bytes(const uint64_t *state, uint8_t *out0, uint8_t *out1,
                                                     uint8_t *out2, uint8_t *out3, uint32_t offset,
                                                     uint32_t length);
VESK_API void mldsa_avx2_keccakf1600_permute(uint64_t *state);
/* The argument is again four states behind a plain uint64_t pointer, with the size left to the
   caller. */
VESK_API void mldsa_avx2_keccakf1600x4_permute(uint64_t *state);
VESK_API void mldsa_avx2_shake128x4_init(keccak_state_x4 *state);
VESK_API void mldsa_avx2_shake128x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0,
                                                const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                                                size_t inlen);
VESK_API void mldsa_avx2_shake128x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                  size_t nblocks, keccak_state_x4 *state);
VESK_API void mldsa_avx2_shake128x4_release(keccak_state_x4 *state);
VESK_API void mldsa_avx2_shake256(uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen);
VESK_API void mldsa_avx2_shake128_init(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake128_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen);
/* Same place in the sequence as in the portable build: once, between the last absorb and the first
   squeeze. */
VESK_API void mldsa_avx2_shake128_finalize(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake128_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake128_release(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake256_init(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake256_absorb(mld_shake_ctx *ctx, const uint8_t *input, size_t inlen);
VESK_API void mldsa_avx2_shake256_finalize(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake256_squeeze(uint8_t *output, size_t outlen, mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake256_release(mld_shake_ctx *ctx);
VESK_API void mldsa_avx2_shake256x4_init(keccak_state_x4 *state);
VESK_API void mldsa_avx2_shake256x4_absorb_once(keccak_state_x4 *state, const uint8_t *in0,
                                                const uint8_t *in1, const uint8_t *in2, const uint8_t *in3,
                                                size_t inlen);
/* Sized by the SHAKE256 rate, so 2 blocks write 272 bytes to each buffer, where the SHAKE128 call
   above would write 336. */
VESK_API void mldsa_avx2_shake256x4_squeezeblocks(uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3,
                                                  size_t nblocks, keccak_state_x4 *state);
VESK_API void mldsa_avx2_shake256x4_release(keccak_state_x4 *state);

VESK_END_DECLS

#endif /* VESK_ENGINE_FIPS202_H */
