/* libvesk-pqc: hash primitives exported for validation suites and the engines: the FIPS 202
   services of the lattice engines, SHA-2 (FIPS 180-4) and the SHA-3/SHAKE interface. */
#ifndef VESK_HASH_H
#define VESK_HASH_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

#if defined(__GNUC__) || defined(__clang__)
#define VESK_HASH_ALIGN32 __attribute__((aligned(32)))
#else
#define VESK_HASH_ALIGN32
#endif

VESK_BEGIN_DECLS

/* ---------------------------------------------------------------------------------------------
   FIPS 202 services of the lattice engines, one copy per engine build: mlkem_ref_ (portable
   ML-KEM), mlkem_avx2_ (AVX2 ML-KEM), mldsa_ref_ (portable ML-DSA), mldsa_avx2_ (AVX2 ML-DSA).
   Within a family the portable and AVX2 builds have identical interfaces and results; they
   differ only in the 4-way permutation. Nothing is checked: null pointers, offset + length
   beyond 200, or a call out of the lifecycle order are outside the contract.

   State layout: lane (x, y) of FIPS 202 is element x + 5y; byte k of the state (as seen by the
   xor/extract helpers) is byte k mod 8 of lane k / 8, little-endian. The byte helpers and the
   permutations take the lane array (25 lanes, or 100 lanes for the x4 forms); the SHAKE
   operations take the context records below.

   Lengths: offsets and lengths of the byte helpers are unsigned 32-bit (offset + length <= 200);
   message lengths, output lengths and block counts of the SHAKE and SHA-3 functions are size_t.

   Rates: SHAKE128 168, SHAKE256 136, SHA3-256 136, SHA3-512 72 bytes.
   ------------------------------------------------------------------------------------------- */

/* One Keccak-f[1600] state. In the ML-KEM builds it is also the single-state SHAKE128 context
   (aligned to 32 bytes; release wipes the whole record). */
typedef struct keccak_state {
  uint64_t s[25];
} VESK_HASH_ALIGN32 keccak_state;

/* Four states back to back (800 bytes): state j occupies lanes 25j .. 25j + 24. Lanes are never
   interleaved between the states; the AVX2 4-way permutation reads this layout in place. */
typedef struct keccak_state_x4 {
  uint64_t s[100];
} VESK_HASH_ALIGN32 keccak_state_x4;

/* Incremental SHAKE context of the ML-DSA builds: the 25 lanes followed by pos, the byte
   position within the current block (0 .. rate). */
typedef struct mld_shake_ctx {
  uint64_t s[25];
  uint32_t pos;
} mld_shake_ctx;

/* Per build, the same six byte helpers and permutations:
     keccakf1600_xor_bytes       XORs data into state bytes offset .. offset + length - 1
     keccakf1600_extract_bytes   copies state bytes offset .. offset + length - 1 to out
     keccakf1600x4_xor_bytes     the same for the four states, data j into state j
     keccakf1600x4_extract_bytes the same, state j to out j
     keccakf1600_permute         Keccak-f[1600], 24 rounds, in place
     keccakf1600x4_permute       Keccak-f[1600] on each of the four states in place
   ML-KEM builds:
     shake128_init / shake128x4_init      nothing (absorb_once sets the state up)
     shake128_absorb_once                 zeroes the state, absorbs the input with SHAKE128
                                          padding, leaves the final permutation to the squeeze
     shake128_squeezeblocks               per block: permute, then 168 bytes to output + 168 i
     shake128x4_absorb_once               zeroes 800 bytes, absorbs input j into state j (one
                                          shared length)
     shake128x4_squeezeblocks             per block: one 4-way permutation, 168 bytes per output
     shake128_release / shake128x4_release  wipe the whole context
     shake256, shake256x4                 one-shot SHAKE256 of any output length (x4: output j
                                          from input j)
     sha3_256, sha3_512                   one-shot SHA3-256 (32-byte output), SHA3-512 (64)
   ML-DSA builds:
     shake128_init / shake256_init        zero the lanes and pos
     shake128_absorb / shake256_absorb    incremental absorb at rate 168 / 136
     shake128_finalize / shake256_finalize  pads; the context is then ready to squeeze
     shake128_squeeze / shake256_squeeze  squeezes any number of bytes, continuing the stream
     shake128_release / shake256_release  wipe the whole context
     shake256                             one-shot SHAKE256
     shake128x4_*, shake256x4_*           4-way init (nothing), absorb_once, squeezeblocks
                                          (168 / 136-byte blocks), release (wipes 800 bytes) */

/* The AVX2 4-way Keccak-f[1600] of the AVX2 builds (one implementation under both names): the
   four states of a keccak_state_x4 lane array (100 lanes) permuted together with 256-bit
   vectors, in place; the result equals four single permutations. Requires AVX2. */
VESK_API void mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds(uint64_t *states);
VESK_API void mldsa_avx2_KeccakP1600times4_PermuteAll_24rounds(uint64_t *states);

VESK_END_DECLS

/* The per-build declarations of the operations above. */
#include "vesk/engine/fips202.h"

VESK_BEGIN_DECLS

/* ---------------------------------------------------------------------------------------------
   SHA-2 (FIPS 180-4): SHA-224, SHA-256, SHA-384, SHA-512, SHA-512/224, SHA-512/256. Portable
   scalar code. Contexts are plain caller-owned records (no pointers, no clean-up, never wiped by
   these functions). `state` always holds the chaining words big-endian, H0 first, so a digest
   (or any truncation) is the leading bytes of `state` and a context forks by copying it.
   Lengths are unsigned 64-bit; messages of 2^61 bytes or more are outside the contract. Nothing
   is checked: null pointers, or a final_len length above 32 / 64, are outside the contract.
   ------------------------------------------------------------------------------------------- */

/* SHA-256 and SHA-224. block_len: valid bytes at the start of block (0..63 between calls);
   total_len: message bytes passed to update since init. */
typedef struct sha2_256_ctx {
  uint8_t state[32];
  uint8_t block[64];
  uint64_t block_len;
  uint64_t total_len;
} sha2_256_ctx;

/* SHA-512, SHA-384, SHA-512/224 and SHA-512/256 (block_len 0..127). */
typedef struct sha2_512_ctx {
  uint8_t state[64];
  uint8_t block[128];
  uint64_t block_len;
  uint64_t total_len;
} sha2_512_ctx;

/* init: the FIPS 180-4 initial hash value into state, block_len = total_len = 0 (block is left
   as it is). */
VESK_API void sha2_256_init(sha2_256_ctx *ctx);
VESK_API void sha2_224_init(sha2_256_ctx *ctx);
/* update: absorbs len bytes; a block that becomes full is compressed at once, so block is never
   left full. */
VESK_API void sha2_256_update(sha2_256_ctx *ctx, const void *in, uint64_t len);
/* compress: one FIPS 180-4 compression of block into state; block, block_len and total_len are
   not changed. */
VESK_API void sha2_256_compress(sha2_256_ctx *ctx);
/* final_pad: appends 0x80, zeros and the 64-bit bit count, compressing first if the count does not
   fit; leaves the last padded block in block without compressing it (block_len is unchanged).
   The caller finishes with sha2_256_compress and may change state and block in between. */
VESK_API void sha2_256_final_pad(sha2_256_ctx *ctx);
/* final_len: final padding, one compression, then the first len (at most 32) bytes of state. */
VESK_API void sha2_256_final_len(sha2_256_ctx *ctx, void *out, uint64_t len);
/* copy: block_len, total_len, state and the first block_len bytes of block; the rest of dst's
   block keeps its old contents. */
VESK_API void sha2_256_copy(sha2_256_ctx *dst, const sha2_256_ctx *src);

VESK_API void sha2_512_init(sha2_512_ctx *ctx);
VESK_API void sha2_384_init(sha2_512_ctx *ctx);
VESK_API void sha2_512_224_init(sha2_512_ctx *ctx);
VESK_API void sha2_512_256_init(sha2_512_ctx *ctx);
VESK_API void sha2_512_update(sha2_512_ctx *ctx, const void *in, uint64_t len);
VESK_API void sha2_512_compress(sha2_512_ctx *ctx);
VESK_API void sha2_512_final_pad(sha2_512_ctx *ctx);
VESK_API void sha2_512_final_len(sha2_512_ctx *ctx, void *out, uint64_t len); /* len <= 64 */
VESK_API void sha2_512_copy(sha2_512_ctx *dst, const sha2_512_ctx *src);

/* One-shot digests: output first, then input and its length. */
VESK_API void sha2_256(void *out, const void *in, uint64_t len);     /* 32 bytes */
VESK_API void sha2_224(void *out, const void *in, uint64_t len);     /* 28 bytes */
VESK_API void sha2_512(void *out, const void *in, uint64_t len);     /* 64 bytes */
VESK_API void sha2_384(void *out, const void *in, uint64_t len);     /* 48 bytes */
VESK_API void sha2_512_224(void *out, const void *in, uint64_t len); /* 28 bytes */
VESK_API void sha2_512_256(void *out, const void *in, uint64_t len); /* 32 bytes */

/* ---------------------------------------------------------------------------------------------
   SHA-3 and SHAKE (FIPS 202), byte-oriented, for the hash-based engine and pre-hashing.
   ------------------------------------------------------------------------------------------- */

/* state: the 200-byte Keccak state as 25 lanes (lane (x, y) at x + 5y, each lane little-endian;
   on little-endian hosts byte i of the array is byte i of the FIPS 202 state string).
   pos: next byte position in the rate part. rate: 200 - 2 * digest_len.
   digest_len: the SHA-3 digest length; for SHAKE the strength (16 for SHAKE128, 32 for SHAKE256)
   while absorbing, and 0 once output has begun. */
typedef struct sha3_ctx {
  uint64_t state[25];
  uint64_t pos;
  uint64_t rate;
  uint64_t digest_len;
} sha3_ctx;

/* init: zeroes state and pos, stores digest_len (SHA3-224/256/384/512: 28, 32, 48, 64; SHAKE128
   and SHAKE256: 16 and 32), rate = 200 - 2 * digest_len. Other values are outside the contract
   (digest_len of 100 or more leaves no valid rate). */
VESK_API void sha3_init(sha3_ctx *ctx, size_t digest_len);
/* update: absorbs len bytes; a full block is permuted at once. */
VESK_API void sha3_update(sha3_ctx *ctx, const void *in, size_t len);
/* final: SHA-3 padding, one permutation, digest_len bytes of state to out. Use once. */
VESK_API void sha3_final(sha3_ctx *ctx, void *out);
/* shake_out: the first call pads with the SHAKE suffix and permutes; every call continues the
   output stream by len bytes. No update after output has begun. */
VESK_API void shake_out(sha3_ctx *ctx, void *out, size_t len);
/* One-shots: SHA-3 with digest_len 28, 32, 48 or 64; SHAKE with strength 16 (SHAKE128) or 32
   (SHAKE256). */
VESK_API void sha3(void *out, size_t digest_len, const void *in, size_t len);
VESK_API void shake(void *out, size_t out_len, const void *in, size_t len, size_t strength);

/* Keccak-f[1600] (24 rounds) in place on 25 lanes; keccak_f1600 forwards to KeccakF1600. */
VESK_API void keccak_f1600(uint64_t state[25]);
VESK_API void KeccakF1600(uint64_t state[25]);
/* While at least rate bytes remain: XOR rate / 8 little-endian 64-bit words into the first lanes
   and permute. Returns the number of bytes left over (below rate). rate is a multiple of 8. */
VESK_API size_t SHA3_absorb(uint64_t state[25], const uint8_t *in, size_t len, size_t rate);
/* Permutes first if bit 0 of next is set, then writes len bytes lane by lane (little-endian),
   permuting after every rate / 8 lanes but not after the last lane written. Keeps no position
   between calls. rate is a multiple of 8. */
VESK_API void SHA3_squeeze(uint64_t state[25], uint8_t *out, size_t len, size_t rate, int next);

VESK_END_DECLS

#endif /* VESK_HASH_H */
