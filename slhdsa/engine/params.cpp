// The twelve parameter records of FIPS 205 Table 2 with their hash-operation slots, and the
// set-size helpers.
#include "slhdsa/engine/params.h"

#include <algorithm>
#include <array>

namespace {

// The ten hash operations of a record, in slot order.
struct HashSlots {
  // Each field borrows the type of the matching slh_param slot, so a changed slot signature
  // carries over and a function that no longer fits fails to compile.
  decltype(slh_param::mk_var) mk_var;
  decltype(slh_param::chain) chain;
  // The wots_chain and fors_hash functions bind their prf, chain and f as template arguments.
  // Replacing those slots in a table therefore doesn't change what these two call. Both also share
  // one signature, so swapping them in a table would still compile.
  decltype(slh_param::wots_chain) wots_chain;
  decltype(slh_param::fors_hash) fors_hash;
  // h_msg and prf_msg have the same signature too, so only their position keeps them apart.
  decltype(slh_param::h_msg) h_msg;
  decltype(slh_param::prf) prf;
  decltype(slh_param::prf_msg) prf_msg;
  decltype(slh_param::f) f;
  decltype(slh_param::h_op) h_op;
  decltype(slh_param::tl) tl;
};

// SHA2 sets of category 1 (n = 16): SHA-256 throughout.
constexpr HashSlots kSha2Category1 = {sha2_mk_var,    sha2_256_chain, sha2_256_wots_chain, sha2_256_fors_hash,
                                      sha2_256_h_msg, sha2_256_prf,   sha2_256_prf_msg,    sha2_256_f,
                                      sha2_256_h,     sha2_256_tl};
// Categories 3 and 5: H, T_l, PRF_msg and H_msg on SHA-512; F and PRF stay on SHA-256.
constexpr HashSlots kSha2Category35 = {
    sha2_mk_var,  sha2_256_chain,   sha2_256_wots_chain, sha2_256_fors_hash, sha2_512_h_msg,
    sha2_256_prf, sha2_512_prf_msg, sha2_256_f,          sha2_512_h,         sha2_512_tl};
// One table serves all six SHAKE sets, since the functions read n and m from var->prm at run time.
constexpr HashSlots kShake = {shake_mk_var, shake_chain,   shake_wots_chain, shake_fors_hash, shake_h_msg,
                              shake_prf,    shake_prf_msg, shake_f,          shake_h,         shake_t};

constexpr slh_param make_record(const char *name, const vesk::slhdsa::Shape &s, const HashSlots &ops) {
  // Initialisation is positional and must follow slh_param's field order. Types don't catch two
  // swapped sizes; the assertions below check their relations. The name is kept as a pointer, so
  // it must outlive the record, as a string literal does.
  return {name,    s.n,         s.h,        s.d,       s.hp,           s.a,           s.k,
          s.lg_w,  s.m,         ops.mk_var, ops.chain, ops.wots_chain, ops.fors_hash, ops.h_msg,
          ops.prf, ops.prf_msg, ops.f,      ops.h_op,  ops.tl};
}

}  // namespace

using vesk::slhdsa::kShape128f;
using vesk::slhdsa::kShape128s;
using vesk::slhdsa::kShape192f;
using vesk::slhdsa::kShape192s;
using vesk::slhdsa::kShape256f;
using vesk::slhdsa::kShape256s;

// Written without braces, extern "C" also acts as extern, giving the record external linkage where
// constexpr alone would make it internal.
extern "C" constexpr slh_param slh_dsa_sha2_128s =
    make_record("SLH-DSA-SHA2-128s", kShape128s, kSha2Category1);
extern "C" constexpr slh_param slh_dsa_sha2_128f =
    make_record("SLH-DSA-SHA2-128f", kShape128f, kSha2Category1);
// The table must agree with sha2_uses_sha512: sha2_mk_var fills sha512_prefix only for n > 16, and
// sha2_512_h and sha2_512_tl start from that state. Here n = 24, so it is ready.
extern "C" constexpr slh_param slh_dsa_sha2_192s =
    make_record("SLH-DSA-SHA2-192s", kShape192s, kSha2Category35);
extern "C" constexpr slh_param slh_dsa_sha2_192f =
    make_record("SLH-DSA-SHA2-192f", kShape192f, kSha2Category35);
extern "C" constexpr slh_param slh_dsa_sha2_256s =
    make_record("SLH-DSA-SHA2-256s", kShape256s, kSha2Category35);
extern "C" constexpr slh_param slh_dsa_sha2_256f =
    make_record("SLH-DSA-SHA2-256f", kShape256f, kSha2Category35);
extern "C" constexpr slh_param slh_dsa_shake_128s = make_record("SLH-DSA-SHAKE-128s", kShape128s, kShake);
extern "C" constexpr slh_param slh_dsa_shake_128f = make_record("SLH-DSA-SHAKE-128f", kShape128f, kShake);
extern "C" constexpr slh_param slh_dsa_shake_192s = make_record("SLH-DSA-SHAKE-192s", kShape192s, kShake);
extern "C" constexpr slh_param slh_dsa_shake_192f = make_record("SLH-DSA-SHAKE-192f", kShape192f, kShake);
extern "C" constexpr slh_param slh_dsa_shake_256s = make_record("SLH-DSA-SHAKE-256s", kShape256s, kShake);
extern "C" constexpr slh_param slh_dsa_shake_256f = make_record("SLH-DSA-SHAKE-256f", kShape256f, kShake);

namespace {

using vesk::slhdsa::public_key_bytes;
using vesk::slhdsa::secret_key_bytes;
using vesk::slhdsa::signature_bytes;

// The checks below see only the records listed here, so a new set must be added and the count
// raised. An entry left out would be a null pointer, which the compile-time checks cannot
// dereference.
constexpr std::array<const slh_param *, 12> kAllSets = {
    &slh_dsa_sha2_128s,  &slh_dsa_sha2_128f,  &slh_dsa_sha2_192s,  &slh_dsa_sha2_192f,
    &slh_dsa_sha2_256s,  &slh_dsa_sha2_256f,  &slh_dsa_shake_128s, &slh_dsa_shake_128f,
    &slh_dsa_shake_192s, &slh_dsa_shake_192f, &slh_dsa_shake_256s, &slh_dsa_shake_256f};

// The sizes of FIPS 205 Table 2: public key, secret key, signature.
constexpr bool sizes_are(const vesk::slhdsa::Shape &p, std::uint32_t pk, std::uint32_t sk,
                         std::uint32_t sig) {
  return public_key_bytes(p) == pk && secret_key_bytes(p) == sk && signature_bytes(p) == sig;
}
// Signature: 16 for the randomizer, 14 * 13 * 16 = 2912 for FORS and 7 * (35 + 9) * 16 = 4928 for
// the hypertree, 7856 in all.
static_assert(sizes_are(vesk::slhdsa::kShape128s, 32, 64, 7856));
static_assert(sizes_are(vesk::slhdsa::kShape128f, 32, 64, 17088));
static_assert(sizes_are(vesk::slhdsa::kShape192s, 48, 96, 16224));
static_assert(sizes_are(vesk::slhdsa::kShape192f, 48, 96, 35664));
static_assert(sizes_are(vesk::slhdsa::kShape256s, 64, 128, 29792));
static_assert(sizes_are(vesk::slhdsa::kShape256f, 64, 128, 49856));

// The SHA2 sets of category 1 use SHA-256 everywhere; categories 3 and 5 switch H, T_l, PRF_msg
// and H_msg to SHA-512.
static_assert(slh_dsa_sha2_128s.h_op == sha2_256_h && slh_dsa_sha2_128f.tl == sha2_256_tl &&
              slh_dsa_sha2_192s.h_msg == sha2_512_h_msg && slh_dsa_sha2_256f.prf_msg == sha2_512_prf_msg &&
              slh_dsa_sha2_256s.f == sha2_256_f && slh_dsa_sha2_192f.prf == sha2_256_prf);

// Every set: h = d * h', w = 16, len = 35 / 51 / 67, and the digest split fills exactly m bytes.
constexpr bool record_is_consistent(const slh_param &p) {
  // For 128s the digest splits into 21 + 7 + 2 = 30 bytes. The limit of 64 lets the tree index fit
  // a uint64_t; 256f reaches it with 68 - 4, where split_digest skips the mask because a shift by
  // 64 is undefined.
  return p.h == p.d * p.hp && p.lg_w == 4 && vesk::slhdsa::wots_len(p) == 2 * p.n + 3 &&
         vesk::slhdsa::md_bytes(p) + vesk::slhdsa::tree_index_bytes(p) + vesk::slhdsa::leaf_index_bytes(p) ==
             p.m &&
         p.h - p.hp <= 64;
}
static_assert(std::all_of(kAllSets.begin(), kAllSets.end(),
                          [](const slh_param *p) { return record_is_consistent(*p); }));
static_assert(vesk::slhdsa::wots_len(slh_dsa_sha2_128s) == 35 &&
              vesk::slhdsa::wots_len(slh_dsa_sha2_192s) == 51 &&
              vesk::slhdsa::wots_len(slh_dsa_sha2_256s) == 67);

// The stack buffers of the tree code cover the largest set.
static_assert(std::all_of(kAllSets.begin(), kAllSets.end(), [](const slh_param *p) {
  // The maxima come from different sets: hp = 9 from the 128s and 192s shapes, k = 35 and m = 49
  // from 256f.
  return p->n <= vesk::slhdsa::kMaxN && vesk::slhdsa::wots_len(*p) <= vesk::slhdsa::kMaxLen &&
         p->hp <= vesk::slhdsa::kMaxHp && p->a <= vesk::slhdsa::kMaxA && p->k <= vesk::slhdsa::kMaxK &&
         p->m <= vesk::slhdsa::kMaxM && p->m <= vesk::slhdsa::kDigestBuffer;
}));

}  // namespace

extern "C" {

// verify_digest rejects any signature whose length differs from this same formula.
uint32_t slh_sig_sz(const slh_param *prm) { return signature_bytes(*prm); }
uint32_t slh_pk_sz(const slh_param *prm) { return public_key_bytes(*prm); }
uint32_t slh_sk_sz(const slh_param *prm) { return secret_key_bytes(*prm); }
// The caller gets the record's own pointer and must not free it.
const char *slh_alg_id(const slh_param *prm) { return prm->name; }

}  // extern "C"
