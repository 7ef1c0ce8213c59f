# The exported SLH-DSA key-encoding functions: DER and PEM, export and import, for public and
# private keys, each in the plain form (the set told by the key length, none reported) and the
# _ex form (the set named on export, reported on import). Each passes its arguments to the
# encoding of slhdsa/src/key_encoding.h. The wrappers and their declarations (vesk/slhdsa_keys.h,
# included by vesk/slhdsa.h, which describes them) are written from this list by
# cmake/shell/generate.cmake.
shell_set(public Part::public_key "public keys")
shell_set(private Part::secret_key "private keys")
shell_build(plain "" "")
shell_build(ex _ex "the _ex forms")

shell_op(export_der BUILDS plain RETURNS int32_t NAME "VESK_SLHDSA_export_@SET@_key_der"
         PARAMS "const uint8_t *key, uint64_t key_len, uint8_t *der, uint64_t *der_len" CALL "export_key_der(@P@, @ARGS@, 0)")
shell_op(import_der BUILDS plain RETURNS int32_t NAME "VESK_SLHDSA_import_@SET@_key_der"
         PARAMS "const uint8_t *der, uint64_t der_len, uint8_t *key, uint64_t *key_len"
         CALL "import_key_der(@P@, @ARGS@, nullptr)")
shell_op(export_pem BUILDS plain RETURNS int32_t NAME "VESK_SLHDSA_export_@SET@_key_pem"
         PARAMS "const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len" CALL "export_key_pem(@P@, @ARGS@, 0)")
shell_op(import_pem BUILDS plain RETURNS int32_t NAME "VESK_SLHDSA_import_@SET@_key_pem"
         PARAMS "const char *pem, uint64_t pem_len, uint8_t *key, uint64_t *key_len"
         CALL "import_key_pem(@P@, @ARGS@, nullptr)")
shell_op(export_der_ex BUILDS ex RETURNS int32_t NAME "VESK_SLHDSA_export_@SET@_key_der_ex"
         PARAMS "int32_t set_id, const uint8_t *key, uint64_t key_len, uint8_t *der, uint64_t *der_len"
         CALL "export_for_set(@P@, export_key_der, @ARGS@)")
shell_op(import_der_ex BUILDS ex RETURNS int32_t NAME "VESK_SLHDSA_import_@SET@_key_der_ex"
         PARAMS "const uint8_t *der, uint64_t der_len, uint8_t *key, uint64_t *key_len, int32_t *set_id"
         CALL "import_key_der(@P@, @ARGS@)")
shell_op(export_pem_ex BUILDS ex RETURNS int32_t NAME "VESK_SLHDSA_export_@SET@_key_pem_ex"
         PARAMS "int32_t set_id, const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len"
         CALL "export_for_set(@P@, export_key_pem, @ARGS@)")
shell_op(import_pem_ex BUILDS ex RETURNS int32_t NAME "VESK_SLHDSA_import_@SET@_key_pem_ex"
         PARAMS "const char *pem, uint64_t pem_len, uint8_t *key, uint64_t *key_len, int32_t *set_id"
         CALL "import_key_pem(@P@, @ARGS@)")

shell_source(slhdsa/src/key_exports.cpp BUILD plain ex
  DOC "The exported SLH-DSA key-encoding functions over the encodings of slhdsa/src/key_encoding.h."
  INCLUDES slhdsa/src/key_encoding.h vesk/slhdsa.h
  USING vesk::slhdsa_keys)
shell_header(include/vesk/slhdsa_keys.h GUARD VESK_SLHDSA_KEYS_H BUILDS plain ex
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the SLH-DSA key-encoding functions, included by vesk/slhdsa.h, which describes
   their arguments and results.")
