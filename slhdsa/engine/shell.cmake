# The hash-operation slots of the SLH-DSA engine: the functions the parameter records of
# vesk/engine/slhdsa.h point at, once per hash instantiation (a set here). Their declarations
# are written from this list by cmake/shell/generate.cmake; the definitions are
# slhdsa/engine/hash_sha2.cpp and hash_shake.cpp.
shell_set(sha2_256 sha2 "SHA2 instantiation with SHA-256")
shell_set(sha2_512 sha2 "SHA2 instantiation with SHA-512")
shell_set(shake shake "SHAKE instantiation")
shell_build(engine "" "")

shell_op(mk_var SETS sha2_256 shake RETURNS void NAME "@P@_mk_var"
         PARAMS "struct slh_var *var, const uint8_t *pk, const uint8_t *sk, const struct slh_param *prm")
shell_op(chain SETS sha2_256 shake RETURNS void NAME "@SET@_chain"
         PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *in, uint32_t start, uint32_t steps")
shell_op(wots_chain SETS sha2_256 shake RETURNS void NAME "@SET@_wots_chain"
         PARAMS "struct slh_var *var, uint8_t *out, uint32_t steps")
shell_op(fors_hash SETS sha2_256 shake RETURNS void NAME "@SET@_fors_hash"
         PARAMS "struct slh_var *var, uint8_t *out, uint32_t mode")
shell_op(h_msg RETURNS void NAME "@SET@_h_msg"
         PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *r, const uint8_t *msg, size_t msg_len,
                 const uint8_t *ctx, size_t ctx_len")
shell_op(prf SETS sha2_256 shake RETURNS void NAME "@SET@_prf" PARAMS "struct slh_var *var, uint8_t *out")
shell_op(prf_msg RETURNS void NAME "@SET@_prf_msg"
         PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *opt_rand, const uint8_t *msg, size_t msg_len,
                 const uint8_t *ctx, size_t ctx_len")
shell_op(f SETS sha2_256 shake RETURNS void NAME "@SET@_f" PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *in")
shell_op(h RETURNS void NAME "@SET@_h"
         PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *left, const uint8_t *right")
shell_op(tl SETS sha2_256 sha2_512 RETURNS void NAME "@SET@_tl"
         PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len")
shell_op(t SETS shake RETURNS void NAME "@SET@_t" PARAMS "struct slh_var *var, uint8_t *out, const uint8_t *in, size_t in_len")

shell_header(include/vesk/engine/slhdsa_slots.h GUARD VESK_ENGINE_SLHDSA_SLOTS_H BUILDS engine
  INCLUDES <stddef.h> <stdint.h> vesk/export.h
  STRUCTS slh_param slh_var
  DOC "libvesk-pqc: the slot operations of the SLH-DSA hash instantiations, included by
   vesk/engine/slhdsa.h, which describes the slots. SHA2: F and PRF always use SHA-256. H, T_l,
   PRF_msg and H_msg use SHA-256 for n = 16 and SHA-512 otherwise. SHAKE: all with SHAKE256.")
