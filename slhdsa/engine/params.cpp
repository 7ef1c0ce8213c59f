// The twelve parameter records of FIPS 205 Table 2 with their hash-operation slots, and the
// set-size helpers.
#include "slhdsa/engine/params.h"

#include <algorithm>
#include <array>

namespace {

// Slots of the SHA2 sets of category 1 (n = 16): SHA-256 throughout.
#define VESK_SLH_SHA2_256_SLOTS                                                                          \
  sha2_mk_var, sha2_256_chain, sha2_256_wots_chain, sha2_256_fors_hash, sha2_256_h_msg, sha2_256_prf, \
      sha2_256_prf_msg, sha2_256_f, sha2_256_h, sha2_256_tl
// Categories 3 and 5: H, T_l, PRF_msg and H_msg on SHA-512.
#define VESK_SLH_SHA2_512_SLOTS                                                                          \
  sha2_mk_var, sha2_256_chain, sha2_256_wots_chain, sha2_256_fors_hash, sha2_512_h_msg, sha2_256_prf, \
      sha2_512_prf_msg, sha2_256_f, sha2_512_h, sha2_512_tl
#define VESK_SLH_SHAKE_SLOTS                                                                           \
  shake_mk_var, shake_chain, shake_wots_chain, shake_fors_hash, shake_h_msg, shake_prf, shake_prf_msg, \
      shake_f, shake_h, shake_t

}  // namespace

//                                                     name                  n   h   d  h'  a   k lg_w m
extern "C" constexpr slh_param slh_dsa_sha2_128s = {"SLH-DSA-SHA2-128s", 16, 63, 7, 9, 12, 14, 4, 30,
                                                    VESK_SLH_SHA2_256_SLOTS};
extern "C" constexpr slh_param slh_dsa_sha2_128f = {"SLH-DSA-SHA2-128f", 16, 66, 22, 3, 6, 33, 4, 34,
                                                    VESK_SLH_SHA2_256_SLOTS};
extern "C" constexpr slh_param slh_dsa_sha2_192s = {"SLH-DSA-SHA2-192s", 24, 63, 7, 9, 14, 17, 4, 39,
                                                    VESK_SLH_SHA2_512_SLOTS};
extern "C" constexpr slh_param slh_dsa_sha2_192f = {"SLH-DSA-SHA2-192f", 24, 66, 22, 3, 8, 33, 4, 42,
                                                    VESK_SLH_SHA2_512_SLOTS};
extern "C" constexpr slh_param slh_dsa_sha2_256s = {"SLH-DSA-SHA2-256s", 32, 64, 8, 8, 14, 22, 4, 47,
                                                    VESK_SLH_SHA2_512_SLOTS};
extern "C" constexpr slh_param slh_dsa_sha2_256f = {"SLH-DSA-SHA2-256f", 32, 68, 17, 4, 9, 35, 4, 49,
                                                    VESK_SLH_SHA2_512_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_128s = {"SLH-DSA-SHAKE-128s", 16, 63, 7, 9, 12, 14, 4, 30,
                                                     VESK_SLH_SHAKE_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_128f = {"SLH-DSA-SHAKE-128f", 16, 66, 22, 3, 6, 33, 4, 34,
                                                     VESK_SLH_SHAKE_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_192s = {"SLH-DSA-SHAKE-192s", 24, 63, 7, 9, 14, 17, 4, 39,
                                                     VESK_SLH_SHAKE_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_192f = {"SLH-DSA-SHAKE-192f", 24, 66, 22, 3, 8, 33, 4, 42,
                                                     VESK_SLH_SHAKE_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_256s = {"SLH-DSA-SHAKE-256s", 32, 64, 8, 8, 14, 22, 4, 47,
                                                     VESK_SLH_SHAKE_SLOTS};
extern "C" constexpr slh_param slh_dsa_shake_256f = {"SLH-DSA-SHAKE-256f", 32, 68, 17, 4, 9, 35, 4, 49,
                                                     VESK_SLH_SHAKE_SLOTS};

namespace {

using slhdsa::public_key_bytes;
using slhdsa::secret_key_bytes;
using slhdsa::signature_bytes;

constexpr std::array<const slh_param *, 12> kAllSets = {
    &slh_dsa_sha2_128s,  &slh_dsa_sha2_128f,  &slh_dsa_sha2_192s,  &slh_dsa_sha2_192f,
    &slh_dsa_sha2_256s,  &slh_dsa_sha2_256f,  &slh_dsa_shake_128s, &slh_dsa_shake_128f,
    &slh_dsa_shake_192s, &slh_dsa_shake_192f, &slh_dsa_shake_256s, &slh_dsa_shake_256f};

// Each record carries the numbers of its row of FIPS 205 Table 2.
constexpr bool has_shape(const slh_param &p, const slhdsa::Shape &s) {
  return p.n == s.n && p.h == s.h && p.d == s.d && p.hp == s.hp && p.a == s.a && p.k == s.k && p.lg_w == s.lg_w &&
         p.m == s.m;
}
static_assert(has_shape(slh_dsa_sha2_128s, slhdsa::kShape128s) && has_shape(slh_dsa_shake_128s, slhdsa::kShape128s));
static_assert(has_shape(slh_dsa_sha2_128f, slhdsa::kShape128f) && has_shape(slh_dsa_shake_128f, slhdsa::kShape128f));
static_assert(has_shape(slh_dsa_sha2_192s, slhdsa::kShape192s) && has_shape(slh_dsa_shake_192s, slhdsa::kShape192s));
static_assert(has_shape(slh_dsa_sha2_192f, slhdsa::kShape192f) && has_shape(slh_dsa_shake_192f, slhdsa::kShape192f));
static_assert(has_shape(slh_dsa_sha2_256s, slhdsa::kShape256s) && has_shape(slh_dsa_shake_256s, slhdsa::kShape256s));
static_assert(has_shape(slh_dsa_sha2_256f, slhdsa::kShape256f) && has_shape(slh_dsa_shake_256f, slhdsa::kShape256f));

// The sizes of FIPS 205 Table 2: public key, secret key, signature.
constexpr bool sizes_are(const slhdsa::Shape &p, std::uint32_t pk, std::uint32_t sk, std::uint32_t sig) {
  return public_key_bytes(p) == pk && secret_key_bytes(p) == sk && signature_bytes(p) == sig;
}
static_assert(sizes_are(slhdsa::kShape128s, 32, 64, 7856));
static_assert(sizes_are(slhdsa::kShape128f, 32, 64, 17088));
static_assert(sizes_are(slhdsa::kShape192s, 48, 96, 16224));
static_assert(sizes_are(slhdsa::kShape192f, 48, 96, 35664));
static_assert(sizes_are(slhdsa::kShape256s, 64, 128, 29792));
static_assert(sizes_are(slhdsa::kShape256f, 64, 128, 49856));

// The SHA2 sets of category 1 use SHA-256 everywhere; categories 3 and 5 switch H, T_l, PRF_msg
// and H_msg to SHA-512.
static_assert(slh_dsa_sha2_128s.h_op == sha2_256_h && slh_dsa_sha2_128f.tl == sha2_256_tl &&
              slh_dsa_sha2_192s.h_msg == sha2_512_h_msg && slh_dsa_sha2_256f.prf_msg == sha2_512_prf_msg &&
              slh_dsa_sha2_256s.f == sha2_256_f && slh_dsa_sha2_192f.prf == sha2_256_prf);

// Every set: h = d * h', w = 16, len = 35 / 51 / 67, and the digest split fills exactly m bytes.
constexpr bool record_is_consistent(const slh_param &p) {
  return p.h == p.d * p.hp && p.lg_w == 4 && slhdsa::wots_len(p) == 2 * p.n + 3 &&
         slhdsa::md_bytes(p) + slhdsa::tree_index_bytes(p) + slhdsa::leaf_index_bytes(p) == p.m &&
         p.h - p.hp <= 64;
}
static_assert(std::all_of(kAllSets.begin(), kAllSets.end(), [](const slh_param *p) { return record_is_consistent(*p); }));
static_assert(slhdsa::wots_len(slh_dsa_sha2_128s) == 35 && slhdsa::wots_len(slh_dsa_sha2_192s) == 51 &&
              slhdsa::wots_len(slh_dsa_sha2_256s) == 67);

// The stack buffers of the tree code cover the largest set.
static_assert(std::all_of(kAllSets.begin(), kAllSets.end(), [](const slh_param *p) {
  return p->n <= slhdsa::kMaxN && slhdsa::wots_len(*p) <= slhdsa::kMaxLen && p->hp <= slhdsa::kMaxHp &&
         p->a <= slhdsa::kMaxA && p->k <= slhdsa::kMaxK && p->m <= slhdsa::kMaxM &&
         p->m <= slhdsa::kDigestBuffer;
}));

}  // namespace

extern "C" {

uint32_t slh_sig_sz(const slh_param *prm) { return signature_bytes(*prm); }
uint32_t slh_pk_sz(const slh_param *prm) { return public_key_bytes(*prm); }
uint32_t slh_sk_sz(const slh_param *prm) { return secret_key_bytes(*prm); }
const char *slh_alg_id(const slh_param *prm) { return prm->name; }

}  // extern "C"
