// The exported C interface of SHA-2 and of the SHA-3 / SHAKE interface: thin wrappers over the
// hidden implementations in hash/sha2.cpp and hash/sha3.cpp, which the library itself calls.
#include <cstddef>
#include <cstdint>

#include "hash/sha2.h"
#include "hash/sha3.h"
#include "vesk/hash.h"

// Field order and widths of the exported contexts.
static_assert(offsetof(sha2_256_ctx, block) == 32 && offsetof(sha2_256_ctx, block_len) == 96 &&
              offsetof(sha2_256_ctx, total_len) == 104 && sizeof(sha2_256_ctx) == 112);
// The counters sit at 192 and 200, after 64 bytes of state and a 128-byte block, and the record
// ends at 208. Moving or widening a field fails the build here, before compiled callers could
// disagree about the layout.
static_assert(offsetof(sha2_512_ctx, block) == 64 && offsetof(sha2_512_ctx, block_len) == 192 &&
              offsetof(sha2_512_ctx, total_len) == 200 && sizeof(sha2_512_ctx) == 208);
// The first 200 bytes are the size of a Keccak state, 25 lanes of 8 bytes; three fields spaced 8
// bytes apart follow it.
static_assert(offsetof(sha3_ctx, pos) == 200 && offsetof(sha3_ctx, rate) == 208 &&
              offsetof(sha3_ctx, digest_len) == 216 && sizeof(sha3_ctx) == 224);

namespace {
// The two overloads differ only in constness, so an input pointer stays read-only: passing it
// where an implementation wants a writable buffer would not compile.
inline const std::uint8_t *bytes(const void *p) { return static_cast<const std::uint8_t *>(p); }
inline std::uint8_t *bytes(void *p) { return static_cast<std::uint8_t *>(p); }
}  // namespace

using namespace vesk;

extern "C" {

void sha2_256_init(sha2_256_ctx *ctx) { hash::sha256_init(ctx); }
// SHA-224 shares the SHA-256 context, and nothing in it records which variant was started, so the
// caller must ask sha2_256_final_len for 28 bytes instead of 32.
void sha2_224_init(sha2_256_ctx *ctx) { hash::sha224_init(ctx); }
void sha2_256_update(sha2_256_ctx *ctx, const void *in, uint64_t len) {
  hash::sha256_update(ctx, bytes(in), len);
}
// Folds the whole 64-byte block into the state, whatever block_len says, and leaves both counters
// as they were. A caller that fills the block itself must also keep the counters.
void sha2_256_compress(sha2_256_ctx *ctx) { hash::sha256_compress(ctx); }
// After this the state is not yet the digest: the padded block still has to go through
// sha2_256_compress, which sha2_256_final_len does by itself.
void sha2_256_final_pad(sha2_256_ctx *ctx) { hash::sha256_final_pad(ctx); }
// The digest is copied from the 32-byte state with no check on len, so len must be at most 32; a
// shorter length gives a truncated digest.
void sha2_256_final_len(sha2_256_ctx *ctx, void *out, uint64_t len) {
  hash::sha256_final_len(ctx, bytes(out), len);
}
// The destination needs no init call first, since the counters, the state and the buffered bytes
// are all taken from the source.
void sha2_256_copy(sha2_256_ctx *dst, const sha2_256_ctx *src) { hash::sha256_copy(dst, src); }

void sha2_512_init(sha2_512_ctx *ctx) { hash::sha512_init(ctx); }
// SHA-384, SHA-512/224 and SHA-512/256 differ from SHA-512 only in this starting value and in the
// length taken at the end (48, 28 or 32 bytes), so they share the update and final functions
// below.
void sha2_384_init(sha2_512_ctx *ctx) { hash::sha384_init(ctx); }
void sha2_512_224_init(sha2_512_ctx *ctx) { hash::sha512_224_init(ctx); }
void sha2_512_256_init(sha2_512_ctx *ctx) { hash::sha512_256_init(ctx); }
void sha2_512_update(sha2_512_ctx *ctx, const void *in, uint64_t len) {
  hash::sha512_update(ctx, bytes(in), len);
}
void sha2_512_compress(sha2_512_ctx *ctx) { hash::sha512_compress(ctx); }
void sha2_512_final_pad(sha2_512_ctx *ctx) { hash::sha512_final_pad(ctx); }
// As with the smaller context, len is bounded by the state, here 64 bytes.
void sha2_512_final_len(sha2_512_ctx *ctx, void *out, uint64_t len) {
  hash::sha512_final_len(ctx, bytes(out), len);
}
void sha2_512_copy(sha2_512_ctx *dst, const sha2_512_ctx *src) { hash::sha512_copy(dst, src); }

// The one-shot forms keep their context internally and write the full digest length of their
// variant, so out must have room for it.
void sha2_256(void *out, const void *in, uint64_t len) { hash::sha256(bytes(out), bytes(in), len); }
void sha2_224(void *out, const void *in, uint64_t len) { hash::sha224(bytes(out), bytes(in), len); }
void sha2_512(void *out, const void *in, uint64_t len) { hash::sha512(bytes(out), bytes(in), len); }
void sha2_384(void *out, const void *in, uint64_t len) { hash::sha384(bytes(out), bytes(in), len); }
void sha2_512_224(void *out, const void *in, uint64_t len) { hash::sha512_224(bytes(out), bytes(in), len); }
void sha2_512_256(void *out, const void *in, uint64_t len) { hash::sha512_256(bytes(out), bytes(in), len); }

void sha3_init(sha3_ctx *ctx, size_t digest_len) { hash::sha3_init(ctx, digest_len); }
void sha3_update(sha3_ctx *ctx, const void *in, size_t len) { hash::sha3_update(ctx, bytes(in), len); }
void sha3_final(sha3_ctx *ctx, void *out) { hash::sha3_final(ctx, bytes(out)); }
void shake_out(sha3_ctx *ctx, void *out, size_t len) { hash::shake_out(ctx, bytes(out), len); }
// Both lengths are size_t, so swapping them would still compile: the digest length comes before
// the input.
void sha3(void *out, size_t digest_len, const void *in, size_t len) {
  hash::sha3(bytes(out), digest_len, bytes(in), len);
}
void shake(void *out, size_t out_len, const void *in, size_t len, size_t strength) {
  hash::shake(bytes(out), out_len, bytes(in), len, strength);
}

// keccak_f1600 is KeccakF1600 under a second name; both reach the hidden permutation directly so
// that no call inside the library goes through an exported, interposable name.
void keccak_f1600(uint64_t state[25]) { hash::keccak_permute(state); }
void KeccakF1600(uint64_t state[25]) { hash::keccak_permute(state); }
size_t SHA3_absorb(uint64_t state[25], const uint8_t *in, size_t len, size_t rate) {
  return hash::sha3_absorb_blocks(state, in, len, rate);
}
void SHA3_squeeze(uint64_t state[25], uint8_t *out, size_t len, size_t rate, int next) {
  hash::sha3_squeeze_lanes(state, out, len, rate, next);
}

}  // extern "C"
