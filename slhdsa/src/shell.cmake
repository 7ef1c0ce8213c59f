# The per-set SLH-DSA functions of the front door (empty context, fresh additional randomness),
# once per parameter set: each passes its set's record to the checked operation of adapters.h.
# The wrappers and their declarations are written from this list by cmake/shell/generate.cmake.
shell_set(SHA2_128s sha2_128s "SLH-DSA-SHA2-128s")
shell_set(SHA2_128f sha2_128f "SLH-DSA-SHA2-128f")
shell_set(SHA2_192s sha2_192s "SLH-DSA-SHA2-192s")
shell_set(SHA2_192f sha2_192f "SLH-DSA-SHA2-192f")
shell_set(SHA2_256s sha2_256s "SLH-DSA-SHA2-256s")
shell_set(SHA2_256f sha2_256f "SLH-DSA-SHA2-256f")
shell_set(SHAKE_128s shake_128s "SLH-DSA-SHAKE-128s")
shell_set(SHAKE_128f shake_128f "SLH-DSA-SHAKE-128f")
shell_set(SHAKE_192s shake_192s "SLH-DSA-SHAKE-192s")
shell_set(SHAKE_192f shake_192f "SLH-DSA-SHAKE-192f")
shell_set(SHAKE_256s shake_256s "SLH-DSA-SHAKE-256s")
shell_set(SHAKE_256f shake_256f "SLH-DSA-SHAKE-256f")
shell_build(front "" "")

shell_op(keypair RETURNS int32_t NAME "VESK_SLHDSA_@SET@_keypair" PARAMS "uint8_t *pk, uint8_t *sk"
         CALL "checked_keypair(&slh_dsa_@P@, @ARGS@)")
shell_op(sign RETURNS int32_t NAME "VESK_SLHDSA_@SET@_sign"
         PARAMS "uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len, const uint8_t *sk"
         CALL "checked_sign(&slh_dsa_@P@, @ARGS@)")
shell_op(verify RETURNS int32_t NAME "VESK_SLHDSA_@SET@_verify"
         PARAMS "const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len, const uint8_t *pk"
         CALL "checked_verify(&slh_dsa_@P@, @ARGS@)")

shell_header(include/vesk/slhdsa_sets.h GUARD VESK_SLHDSA_SETS_H BUILDS front
  INCLUDES <stddef.h> <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the per-set SLH-DSA functions (empty context, fresh additional randomness),
   included by vesk/slhdsa.h, which describes their arguments and results.")
shell_source(slhdsa/src/per_set.cpp BUILD front
  DOC "The per-set SLH-DSA functions: each passes its set's parameter record to the checked operation."
  INCLUDES slhdsa/src/adapters.h vesk/engine/slhdsa.h vesk/slhdsa.h
  USING vesk::slhdsa_sets)
