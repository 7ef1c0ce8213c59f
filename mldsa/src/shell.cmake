# The per-set ML-DSA functions of the front door (no handle), once per parameter set. Each passes
# its set to the shared checked operation of set_operations.h (keypair, sign and verify choose
# their engine build on every call; the others call their set's slots, initialising the family
# first if no VESK_MLDSA_init has filled them). The wrappers and their declarations are written
# from this list by cmake/shell/generate.cmake.
shell_set(44 kSet44 "ML-DSA-44")
shell_set(65 kSet65 "ML-DSA-65")
shell_set(87 kSet87 "ML-DSA-87")
shell_build(front "" "")

shell_op(keypair RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_keypair" PARAMS "uint8_t *pk, uint8_t *sk"
         CALL "keypair_for(@P@, @ARGS@)")
shell_op(sign RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_sign"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *sk"
         CALL "sign_for(@P@, @ARGS@)")
shell_op(verify RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_verify"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pk"
         CALL "verify_for(@P@, @ARGS@)")
shell_op(keypair_internal RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_keypair_internal"
         PARAMS "uint8_t *pk, uint8_t *sk, const uint8_t seed[32]" CALL "keypair_internal_for(@P@, @ARGS@)")
shell_op(sign_internal RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_sign_internal"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk, int externalmu"
         CALL "sign_internal_for(@P@, @ARGS@)")
shell_op(sign_extmu RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_sign_extmu"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk"
         CALL "sign_extmu_for(@P@, @ARGS@)")
shell_op(sign_concat RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_sign_concat"
         PARAMS "uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk"
         CALL "sign_concat_for(@P@, @ARGS@)")
shell_op(verify_internal RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_verify_internal"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu"
         CALL "verify_internal_for(@P@, @ARGS@)")
shell_op(verify_extmu RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_verify_extmu"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk"
         CALL "verify_extmu_for(@P@, @ARGS@)")
shell_op(open RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_open"
         PARAMS "uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk"
         CALL "open_for(@P@, @ARGS@)")
shell_op(sign_pre_hash RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_sign_pre_hash"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk, int hashalg"
         CALL "sign_pre_hash_for(@P@, @ARGS@)")
shell_op(verify_pre_hash RETURNS int32_t NAME "VESK_MLDSA_ML_DSA_@SET@_verify_pre_hash"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk, int hashalg"
         CALL "verify_pre_hash_for(@P@, @ARGS@)")

shell_header(include/vesk/mldsa_sets.h GUARD VESK_MLDSA_SETS_H BUILDS front
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the per-set ML-DSA functions (no handle), included by vesk/mldsa.h, which
   describes their arguments and results.")
shell_source(mldsa/src/per_set.cpp BUILD front
  DOC "The per-set ML-DSA functions (no handle): each passes its set to the shared checked operation."
  INCLUDES mldsa/src/dispatch.h mldsa/src/set_operations.h vesk/mldsa.h
  USING vesk::mldsa_front)
