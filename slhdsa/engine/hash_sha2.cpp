// The SHA2 instantiation of the FIPS 205 tweakable hashes (section 11.2), on the SHA-256 and
// SHA-512 states that have absorbed PK.seed padded to one block. F and PRF cost one compression;
// a chain costs one compression per step, on a block template that keeps ADRSc, the padding and
// the length, with only the value and the hash address rewritten between steps.
#include <cstring>

#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/params.h"
#include "slhdsa/engine/slots.h"

namespace {

using vesk::slhdsa::compress_address;
using vesk::slhdsa::kCompressedAddressBytes;

constexpr std::size_t kSha256Block = 64;
constexpr std::size_t kSha512Block = 128;
constexpr std::size_t kSha256Digest = 32;
constexpr std::size_t kSha512Digest = 64;

// Message bytes of the chain block: ADRSc, then the value (n bytes).
constexpr std::size_t kChainValueOffset = kCompressedAddressBytes;
constexpr std::size_t kChainHashAddressOffset = vesk::slhdsa::kCompressedWord7At;
static_assert(kCompressedAddressBytes + vesk::slhdsa::kMaxN + 9 <= kSha256Block,
              "ADRSc, the value and the padding fit one SHA-256 block");

// SHA-256 and SHA-512 through one interface, so that each construction is written once.
template <class C, void (*kInit)(C *), void (*kUpdate)(C *, const void *, std::uint64_t),
          void (*kFinal)(C *, void *, std::uint64_t), void (*kCopy)(C *, const C *), C slh_var::*kPrefix,
          std::size_t kBlockBytes, std::size_t kDigestBytes>
struct Sha2Hash {
  using Ctx = C;
  static constexpr std::size_t kBlock = kBlockBytes;
  static constexpr std::size_t kDigest = kDigestBytes;
  static void init(Ctx *c) { kInit(c); }
  static void update(Ctx *c, const std::uint8_t *in, std::size_t len) {
    if (len != 0) {
      kUpdate(c, in, len);
    }
  }
  static void final(Ctx *c, std::uint8_t *out, std::size_t len) { kFinal(c, out, len); }
  static const Ctx &prefix(const slh_var *var) { return var->*kPrefix; }
  static void fork(Ctx *dst, const Ctx &src) { kCopy(dst, &src); }
};

using Sha256 = Sha2Hash<sha2_256_ctx, sha2_256_init, sha2_256_update, sha2_256_final_len, sha2_256_copy,
                        &slh_var::sha256_prefix, kSha256Block, kSha256Digest>;
using Sha512 = Sha2Hash<sha2_512_ctx, sha2_512_init, sha2_512_update, sha2_512_final_len, sha2_512_copy,
                        &slh_var::sha512_prefix, kSha512Block, kSha512Digest>;

// M' into a hash context (see slhdsa::absorb_message).
template <class Hash>
void absorb_message(typename Hash::Ctx *c, const std::uint8_t *msg, std::size_t msg_len,
                    const std::uint8_t *ctx, std::size_t ctx_len) {
  vesk::slhdsa::absorb_message([c](const std::uint8_t *in, std::size_t len) { Hash::update(c, in, len); },
                               msg, msg_len, ctx, ctx_len);
}

// Trunc_n(SHA-x(PK.seed || toByte(0, b - n) || ADRSc || in1 || in2)), from the prefix state.
// kSecretInput: the input is SK.seed or a secret chain or FORS value, so the state is wiped.
template <class Hash, bool kSecretInput>
void tweak_hash(const slh_var *var, std::uint8_t *out, const std::uint8_t *in1, std::size_t len1,
                const std::uint8_t *in2, std::size_t len2) {
  typename Hash::Ctx c;
  Hash::fork(&c, Hash::prefix(var));
  std::uint8_t adrsc[kCompressedAddressBytes];
  compress_address(adrsc, var->adrs);
  Hash::update(&c, adrsc, sizeof adrsc);
  Hash::update(&c, in1, len1);
  Hash::update(&c, in2, len2);
  Hash::final(&c, out, var->prm->n);
  if constexpr (kSecretInput) {
    vesk::quick_wipe(&c, sizeof c);
  }
}

// FIPS 205 section 11.2: MGF1-SHA-x(R || PK.seed || SHA-x(R || PK.seed || PK.root || M'), m).
template <class Hash>
void h_msg(slh_var *var, std::uint8_t *out, const std::uint8_t *r, const std::uint8_t *msg,
           std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len) {
  const std::size_t n = var->prm->n;
  const std::size_t m = var->prm->m;
  // seed = R || PK.seed || digest || counter
  std::uint8_t seed[2 * vesk::slhdsa::kMaxN + Hash::kDigest + 4];
  std::memcpy(seed, r, n);
  std::memcpy(seed + n, var->pk_seed, n);
  typename Hash::Ctx c;
  Hash::init(&c);
  Hash::update(&c, seed, 2 * n);
  Hash::update(&c, var->pk_root, n);
  absorb_message<Hash>(&c, msg, msg_len, ctx, ctx_len);
  Hash::final(&c, seed + 2 * n, Hash::kDigest);
  const std::size_t seed_len = 2 * n + Hash::kDigest;
  std::uint8_t block[Hash::kDigest];
  for (std::uint32_t counter = 0, done = 0; done < m; ++counter) {
    vesk::slhdsa::store_be32(seed + seed_len, counter);
    Hash::init(&c);
    Hash::update(&c, seed, seed_len + 4);
    Hash::final(&c, block, Hash::kDigest);
    const std::size_t take = m - done < Hash::kDigest ? m - done : Hash::kDigest;
    std::memcpy(out + done, block, take);
    done += static_cast<std::uint32_t>(take);
  }
}

// FIPS 205 section 11.2: Trunc_n(HMAC-SHA-x(SK.prf, opt_rand || M')). The key block is SK.prf
// padded with zeros; XOR with ipad gives the inner key and a further XOR with ipad ^ opad the
// outer one (FIPS 198-1).
constexpr std::uint8_t kHmacIpad = 0x36;
constexpr std::uint8_t kHmacOpad = 0x5C;
template <class Hash>
void prf_msg(slh_var *var, std::uint8_t *out, const std::uint8_t *opt_rand, const std::uint8_t *msg,
             std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len) {
  const std::size_t n = var->prm->n;
  std::uint8_t key_block[Hash::kBlock] = {};
  std::uint8_t inner[Hash::kDigest];
  typename Hash::Ctx c;
  vesk::QuickWipeGuard wipe_key(key_block, sizeof key_block);
  vesk::QuickWipeGuard wipe_inner(inner, sizeof inner);
  vesk::QuickWipeGuard wipe_ctx(c);
  std::memcpy(key_block, var->sk_prf, n);
  for (auto &b : key_block) {
    b ^= kHmacIpad;
  }
  Hash::init(&c);
  Hash::update(&c, key_block, sizeof key_block);
  Hash::update(&c, opt_rand, n);
  absorb_message<Hash>(&c, msg, msg_len, ctx, ctx_len);
  Hash::final(&c, inner, sizeof inner);
  for (auto &b : key_block) {
    b ^= kHmacIpad ^ kHmacOpad;
  }
  Hash::init(&c);
  Hash::update(&c, key_block, sizeof key_block);
  Hash::update(&c, inner, sizeof inner);
  Hash::final(&c, out, n);
}

}  // namespace

extern "C" {

void sha2_mk_var(slh_var *var, const uint8_t *pk, const uint8_t *sk, const slh_param *prm) {
  const std::size_t n = prm->n;
  vesk::slhdsa::load_keys(var, pk, sk, prm);
  // PK.seed followed by zeros up to the block size: one compression, done once per operation.
  std::uint8_t block[kSha512Block] = {};
  std::memcpy(block, var->pk_seed, n);
  sha2_256_init(&var->sha256_prefix);
  sha2_256_update(&var->sha256_prefix, block, kSha256Block);
  if (vesk::slhdsa::sha2_uses_sha512(*prm)) {
    sha2_512_init(&var->sha512_prefix);
    sha2_512_update(&var->sha512_prefix, block, kSha512Block);
  }
}

void sha2_256_f(slh_var *var, uint8_t *out, const uint8_t *in) {
  tweak_hash<Sha256, true>(var, out, in, var->prm->n, nullptr, 0);
}

void sha2_256_h(slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right) {
  tweak_hash<Sha256, false>(var, out, left, var->prm->n, right, var->prm->n);
}

void sha2_512_h(slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right) {
  tweak_hash<Sha512, false>(var, out, left, var->prm->n, right, var->prm->n);
}

void sha2_256_tl(slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len) {
  tweak_hash<Sha256, false>(var, out, in, in_len, nullptr, 0);
}

void sha2_512_tl(slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len) {
  tweak_hash<Sha512, false>(var, out, in, in_len, nullptr, 0);
}

void sha2_256_prf(slh_var *var, uint8_t *out) {
  tweak_hash<Sha256, true>(var, out, var->sk_seed, var->prm->n, nullptr, 0);
}

void sha2_256_prf_msg(slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg, size_t msg_len,
                      const uint8_t *ctx, size_t ctx_len) {
  prf_msg<Sha256>(var, out, opt_rand, msg, msg_len, ctx, ctx_len);
}

void sha2_512_prf_msg(slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg, size_t msg_len,
                      const uint8_t *ctx, size_t ctx_len) {
  prf_msg<Sha512>(var, out, opt_rand, msg, msg_len, ctx, ctx_len);
}

void sha2_256_h_msg(slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg, size_t msg_len,
                    const uint8_t *ctx, size_t ctx_len) {
  h_msg<Sha256>(var, out, r, msg, msg_len, ctx, ctx_len);
}

void sha2_512_h_msg(slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg, size_t msg_len,
                    const uint8_t *ctx, size_t ctx_len) {
  h_msg<Sha512>(var, out, r, msg, msg_len, ctx, ctx_len);
}

// FIPS 205 Algorithm 5 (chain), one SHA-256 compression per step.
void sha2_256_chain(slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start, uint32_t steps) {
  const std::size_t n = var->prm->n;
  if (steps == 0) {
    std::memmove(out, in, n);
    return;
  }
  vesk::slhdsa::set_hash(var->adrs, start);
  sha2_256_ctx tmpl;
  vesk::QuickWipeGuard wipe_tmpl(tmpl);
  sha2_256_copy(&tmpl, &var->sha256_prefix);
  std::uint8_t adrsc[kCompressedAddressBytes];
  compress_address(adrsc, var->adrs);
  sha2_256_update(&tmpl, adrsc, sizeof adrsc);
  sha2_256_update(&tmpl, in, n);
  if (steps == 1) {
    sha2_256_final_len(&tmpl, out, n);
    return;
  }
  // The last block is ADRSc || value || 0x80 || zeros || bit length; the state is the prefix.
  sha2_256_final_pad(&tmpl);
  sha2_256_ctx work;
  vesk::QuickWipeGuard wipe_work(work);
  std::memcpy(&work, &tmpl, sizeof work);
  sha2_256_compress(&work);
  for (std::uint32_t i = 1; i < steps; ++i) {
    std::memcpy(work.block, tmpl.block, kSha256Block);
    std::memcpy(work.block + kChainValueOffset, work.state, n);
    vesk::slhdsa::store_be32(work.block + kChainHashAddressOffset, start + i);
    std::memcpy(work.state, tmpl.state, sizeof work.state);
    sha2_256_compress(&work);
  }
  std::memcpy(out, work.state, n);
}

void sha2_256_wots_chain(slh_var *var, uint8_t *out, uint32_t steps) {
  vesk::slhdsa::wots_chain_slot<sha2_256_prf, sha2_256_chain>(var, out, steps);
}

void sha2_256_fors_hash(slh_var *var, uint8_t *out, uint32_t mode) {
  vesk::slhdsa::fors_hash_slot<sha2_256_prf, sha2_256_f>(var, out, mode);
}

}  // extern "C"
