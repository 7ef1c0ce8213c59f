/* Generated from slhdsa/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the slot operations of the SLH-DSA hash instantiations, included by
   vesk/engine/slhdsa.h, which describes the slots. SHA2: F and PRF always use SHA-256. H, T_l,
   PRF_msg and H_msg use SHA-256 for n = 16 and SHA-512 otherwise. SHAKE: all with SHAKE256. */
#ifndef VESK_ENGINE_SLHDSA_SLOTS_H
#define VESK_ENGINE_SLHDSA_SLOTS_H

#include <stddef.h>
#include <stdint.h>

#include "vesk/export.h"

/* Declares the functions that serve as hash slots of the parameter records, so the same signing
   scheme can run over SHA2 or SHAKE. The family's mk_var must run first on a context, because it
   loads the keys and points adrs at the context's own buffer. Later operations take the seeds and
   the current address from that context, so the address must be set before each call. */
VESK_BEGIN_DECLS

struct slh_param;
/* File-scope tags keep the prototypes below on the same types as vesk/engine/slhdsa.h; a tag first
   seen inside a parameter list would be a separate type. */
struct slh_var;

/* ---- SHA2 instantiation with SHA-256 */
VESK_API void sha2_mk_var(struct slh_var *var, const uint8_t *pk, const uint8_t *sk,
                          const struct slh_param *prm);
/* With lg_w 4 a chain has 15 steps: a digit of 5 is signed with start 0, steps 5, and verified
   with start 5, steps 10. */
VESK_API void sha2_256_chain(struct slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start,
                             uint32_t steps);
VESK_API void sha2_256_wots_chain(struct slh_var *var, uint8_t *out, uint32_t steps);
VESK_API void sha2_256_fors_hash(struct slh_var *var, uint8_t *out, uint32_t mode);
/* Real contexts stop at 255 bytes, which leaves ctx_len 256 free to mark a msg that is already
   framed. */
VESK_API void sha2_256_h_msg(struct slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg,
                             size_t msg_len, const uint8_t *ctx, size_t ctx_len);
VESK_API void sha2_256_prf(struct slh_var *var, uint8_t *out);
VESK_API void sha2_256_prf_msg(struct slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg,
                               size_t msg_len, const uint8_t *ctx, size_t ctx_len);
VESK_API void sha2_256_f(struct slh_var *var, uint8_t *out, const uint8_t *in);
VESK_API void sha2_256_h(struct slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right);
/* in_len is in bytes, not hash values: 35 WOTS+ chain ends at n = 16 make 560. */
VESK_API void sha2_256_tl(struct slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len);

/* ---- SHA2 instantiation with SHA-512 */
VESK_API void sha2_512_h_msg(struct slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg,
                             size_t msg_len, const uint8_t *ctx, size_t ctx_len);
VESK_API void sha2_512_prf_msg(struct slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg,
                               size_t msg_len, const uint8_t *ctx, size_t ctx_len);
/* Sets with n > 16 still take mk_var, the chains, F and PRF from the group above, so their records
   mix both groups. */
VESK_API void sha2_512_h(struct slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right);
VESK_API void sha2_512_tl(struct slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len);

/* ---- SHAKE instantiation */
VESK_API void shake_mk_var(struct slh_var *var, const uint8_t *pk, const uint8_t *sk,
                           const struct slh_param *prm);
VESK_API void shake_chain(struct slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start,
                          uint32_t steps);
VESK_API void shake_wots_chain(struct slh_var *var, uint8_t *out, uint32_t steps);
/* Mode 1 yields the leaf for tree building; the other mode stops at the secret value, which a
   signature reveals. */
VESK_API void shake_fors_hash(struct slh_var *var, uint8_t *out, uint32_t mode);
VESK_API void shake_h_msg(struct slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg,
                          size_t msg_len, const uint8_t *ctx, size_t ctx_len);
VESK_API void shake_prf(struct slh_var *var, uint8_t *out);
VESK_API void shake_prf_msg(struct slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg,
                            size_t msg_len, const uint8_t *ctx, size_t ctx_len);
VESK_API void shake_f(struct slh_var *var, uint8_t *out, const uint8_t *in);
VESK_API void shake_h(struct slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right);
/* Fills the tl slot. */
VESK_API void shake_t(struct slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len);

VESK_END_DECLS

#endif /* VESK_ENGINE_SLHDSA_SLOTS_H */
