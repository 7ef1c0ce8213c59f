# The exported public-key functions of ML-KEM and ML-DSA: SubjectPublicKeyInfo in DER and PEM,
# export and import, each passing its family's sets (kPublicKeys of the family's
# src/key_encoding.h) to common/spki.h. Written from this list by cmake/shell/generate.cmake;
# the declarations stand in vesk/kem.h and vesk/mldsa.h.
shell_set(public "" "public keys")
shell_build(KEM vesk::mlkem_front::kPublicKeys "ML-KEM")
shell_build(MLDSA vesk::mldsa_front::kPublicKeys "ML-DSA")

shell_op(export_der RETURNS int32_t NAME "VESK_@BUILD@_export_public_key_der"
         PARAMS "const uint8_t *key, uint64_t key_len, uint8_t *der, uint64_t *der_len"
         CALL "vesk::spki::export_der(@B@, @ARGS@)")
shell_op(import_der RETURNS int32_t NAME "VESK_@BUILD@_import_public_key_der"
         PARAMS "const uint8_t *der, uint64_t der_len, uint8_t *key, uint64_t *key_len"
         CALL "vesk::spki::import_der(@B@, @ARGS@)")
shell_op(export_pem RETURNS int32_t NAME "VESK_@BUILD@_export_public_key_pem"
         PARAMS "const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len"
         CALL "vesk::spki::export_pem(@B@, @ARGS@)")
shell_op(import_pem RETURNS int32_t NAME "VESK_@BUILD@_import_public_key_pem"
         PARAMS "const char *pem, uint8_t *key, uint64_t *key_len" CALL "vesk::spki::import_pem(@B@, @ARGS@)")

shell_source(mlkem/src/public_key.cpp BUILD KEM
  DOC "The exported ML-KEM public-key functions over common/spki.h."
  INCLUDES mlkem/src/key_encoding.h vesk/kem.h)
shell_source(mldsa/src/public_key.cpp BUILD MLDSA
  DOC "The exported ML-DSA public-key functions over common/spki.h."
  INCLUDES mldsa/src/key_encoding.h vesk/mldsa.h)
