/* libvesk-pqc: the SLH-DSA engine (FIPS 205) for the twelve parameter sets: parameter records with
   their hash-operation slots, the slot operations of the SHA2 and SHAKE instantiations, the set-size
   helpers, and key generation, signing and verification (pure, internal and pre-hash).

   The engine checks no pointers. Keys and signatures are caller buffers of the set's sizes. */
#ifndef VESK_ENGINE_SLHDSA_H
#define VESK_ENGINE_SLHDSA_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"
#include "vesk/hash.h"

VESK_BEGIN_DECLS

typedef struct slh_param slh_param;
typedef struct slh_var slh_var;

/* The hashing context of one operation: the keys, the current address and, for the SHA2 sets, the
   SHA-256 (and, with n > 16, SHA-512) state after one block of PK.seed padded with zeros. */
struct slh_var {
  const slh_param *prm;
  uint8_t sk_seed[32];
  uint8_t sk_prf[32];
  uint8_t pk_seed[32];
  uint8_t pk_root[32];
  uint8_t *adrs; /* points at adrs_buf once the context is built */
  uint8_t adrs_buf[32];
  sha2_256_ctx sha256_prefix;
  sha2_512_ctx sha512_prefix;
};

/* A parameter set of FIPS 205 Table 2 and the ten hash operations that realise F, H, T_l, PRF,
   PRF_msg and H_msg (plus the fused WOTS+ chain and FORS leaf operations) for its hash family.
   The ninth slot, the two-input hash H, is named h_op: the name h is the hypertree height. */
struct slh_param {
  const char *name;
  uint32_t n;    /* bytes per hash value */
  uint32_t h;    /* total hypertree height */
  uint32_t d;    /* hypertree layers */
  uint32_t hp;   /* height of one XMSS tree, h / d */
  uint32_t a;    /* height of one FORS tree */
  uint32_t k;    /* number of FORS trees */
  uint32_t lg_w; /* log2 of the Winternitz parameter */
  uint32_t m;    /* bytes of the H_msg digest */
  /* Loads pk (2n bytes) or sk (4n bytes, preferred when both are given) and builds the prefixes. */
  void (*mk_var)(slh_var *var, const uint8_t *pk, const uint8_t *sk, const slh_param *prm);
  /* steps applications of F with hash addresses start, start + 1, ...; in may equal out. */
  void (*chain)(slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start, uint32_t steps);
  /* WOTS+ secret value of the current key pair and chain, then steps chain steps. */
  void (*wots_chain)(slh_var *var, uint8_t *out, uint32_t steps);
  /* FORS secret value of the current tree index; mode 1 also applies F (the leaf). */
  void (*fors_hash)(slh_var *var, uint8_t *out, uint32_t mode);
  /* H_msg(R, PK.seed, PK.root, M'), m bytes; ctx_len 256 means msg is M' already. */
  void (*h_msg)(slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg, size_t msg_len,
                const uint8_t *ctx, size_t ctx_len);
  void (*prf)(slh_var *var, uint8_t *out);
  /* PRF_msg(SK.prf, opt_rand, M'); framing as for h_msg. */
  void (*prf_msg)(slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg, size_t msg_len,
                  const uint8_t *ctx, size_t ctx_len);
  void (*f)(slh_var *var, uint8_t *out, const uint8_t *in);
  void (*h_op)(slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right);
  void (*tl)(slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len);
};

/* The twelve parameter sets. */
VESK_API extern const slh_param slh_dsa_sha2_128s;
VESK_API extern const slh_param slh_dsa_sha2_128f;
VESK_API extern const slh_param slh_dsa_sha2_192s;
VESK_API extern const slh_param slh_dsa_sha2_192f;
VESK_API extern const slh_param slh_dsa_sha2_256s;
VESK_API extern const slh_param slh_dsa_sha2_256f;
VESK_API extern const slh_param slh_dsa_shake_128s;
VESK_API extern const slh_param slh_dsa_shake_128f;
VESK_API extern const slh_param slh_dsa_shake_192s;
VESK_API extern const slh_param slh_dsa_shake_192f;
VESK_API extern const slh_param slh_dsa_shake_256s;
VESK_API extern const slh_param slh_dsa_shake_256f;

/* Set sizes: signature, public key (2n), secret key (4n), and the set's name. */
VESK_API uint32_t slh_sig_sz(const slh_param *prm);
VESK_API uint32_t slh_pk_sz(const slh_param *prm);
VESK_API uint32_t slh_sk_sz(const slh_param *prm);
VESK_API const char *slh_alg_id(const slh_param *prm);

/* The slot operations of the SHA2 and SHAKE instantiations. */
#include "vesk/engine/slhdsa_slots.h"

/* Random source of key generation: fills buf with len bytes, 0 on success, non-zero on failure. */
typedef int (*slh_random_fn)(uint8_t *buf, int32_t len);

/* FIPS 205 Algorithms 21 and 18: keys from 3n random bytes (0, or the source's failure value with
   no key) or from the three n-byte seeds (always 0). sk is 4n bytes, pk 2n bytes. */
VESK_API int slh_keygen(uint8_t *sk, uint8_t *pk, slh_random_fn random_source, const slh_param *prm);
VESK_API int slh_keygen_internal(uint8_t *sk, uint8_t *pk, const uint8_t *sk_seed, const uint8_t *sk_prf,
                                 const uint8_t *pk_seed, const slh_param *prm);

/* FIPS 205 Algorithms 22 and 19: the signature length, or 0 (nothing signed) when ctx_len >= 256.
   addrnd is n bytes of additional randomness, or NULL for the deterministic variant. */
VESK_API size_t slh_sign(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *ctx, size_t ctx_len,
                         const uint8_t *sk, const uint8_t *addrnd, const slh_param *prm);
VESK_API size_t slh_sign_internal(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *sk,
                                  const uint8_t *addrnd, const slh_param *prm);

/* FIPS 205 Algorithms 24 and 20: 1 if the signature is valid, else 0 (also for ctx_len > 255 or a
   signature length other than the set's). */
VESK_API int slh_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                        const uint8_t *ctx, size_t ctx_len, const uint8_t *pk, const slh_param *prm);
VESK_API int slh_verify_internal(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                 const uint8_t *pk, const slh_param *prm);

/* FIPS 205 Algorithms 23 and 25 with the pre-hash function named ph ("SHA2-256", "SHA2-384",
   "SHA2-512", "SHA2-224", "SHA2-512/224", "SHA2-512/256", "SHA3-224", "SHA3-256", "SHA3-384",
   "SHA3-512", "SHAKE-128", "SHAKE-256"). 0 when ctx_len >= 256 or the name is not one of these. */
VESK_API size_t hash_slh_sign(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *ctx,
                              size_t ctx_len, const char *ph, const uint8_t *sk, const uint8_t *addrnd,
                              const slh_param *prm);
VESK_API int hash_slh_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                             const uint8_t *ctx, size_t ctx_len, const char *ph, const uint8_t *pk,
                             const slh_param *prm);

VESK_END_DECLS

#endif /* VESK_ENGINE_SLHDSA_H */
