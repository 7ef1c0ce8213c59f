# The exported ML-KEM engine operations, once per parameter set and build. The instance files,
# the engine headers' instance declarations and the front door's instance table are written
# from this list by cmake/shell/generate.cmake.
shell_set(512 vesk::mlkem::MlKem512 "ML-KEM-512")
shell_set(768 vesk::mlkem::MlKem768 "ML-KEM-768")
shell_set(1024 vesk::mlkem::MlKem1024 "ML-KEM-1024")
shell_build(ref vesk::mlkem::Portable "portable build")
shell_build(avx2 vesk::mlkem::Avx2 "AVX2 build")

# K-PKE (FIPS 203, Algorithms 13-15) and the FIPS 203 key checks of section 7.
shell_op(indcpa_keypair_derand RETURNS int NAME "mlkem_@BUILD@@SET@_indcpa_keypair_derand"
         PARAMS "uint8_t *pk, uint8_t *sk, const uint8_t *coins" CALL "vesk::mlkem::indcpa_keypair_derand<@P@, @B@>")
shell_op(indcpa_enc RETURNS int NAME "mlkem_@BUILD@@SET@_indcpa_enc"
         PARAMS "uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins"
         CALL "vesk::mlkem::indcpa_enc<@P@, @B@>")
shell_op(indcpa_dec RETURNS int NAME "mlkem_@BUILD@@SET@_indcpa_dec"
         PARAMS "uint8_t *m, const uint8_t *ct, const uint8_t *sk" CALL "vesk::mlkem::indcpa_dec<@P@, @B@>")
shell_op(check_pk RETURNS int NAME "mlkem_@BUILD@@SET@_check_pk" PARAMS "const uint8_t *pk"
         CALL "vesk::mlkem::check_pk<@P@, @B@>")
shell_op(check_sk RETURNS int NAME "mlkem_@BUILD@@SET@_check_sk" PARAMS "const uint8_t *sk"
         CALL "vesk::mlkem::check_sk<@P@, @B@>")
# ML-KEM (FIPS 203, Algorithms 16-21).
shell_op(keypair_derand TABLE RETURNS int NAME "mlkem_@BUILD@@SET@_keypair_derand"
         PARAMS "uint8_t *pk, uint8_t *sk, const uint8_t *coins" CALL "vesk::mlkem::keypair_derand<@P@, @B@>")
shell_op(keypair TABLE RETURNS int NAME "mlkem_@BUILD@@SET@_keypair" PARAMS "uint8_t *pk, uint8_t *sk"
         CALL "vesk::mlkem::keypair<@P@, @B@>")
shell_op(enc_derand TABLE RETURNS int NAME "mlkem_@BUILD@@SET@_enc_derand"
         PARAMS "uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins"
         CALL "vesk::mlkem::enc_derand<@P@, @B@>")
shell_op(enc TABLE RETURNS int NAME "mlkem_@BUILD@@SET@_enc" PARAMS "uint8_t *ct, uint8_t *ss, const uint8_t *pk"
         CALL "vesk::mlkem::enc<@P@, @B@>")
shell_op(dec TABLE RETURNS int NAME "mlkem_@BUILD@@SET@_dec" PARAMS "uint8_t *ss, const uint8_t *ct, const uint8_t *sk"
         CALL "vesk::mlkem::dec<@P@, @B@>")

# Prepared keys (internal to the library): a key checked and expanded once into storage of
# vesk::mlkem::PreparedEncapsKey<P> or vesk::mlkem::PreparedDecapsKey<P>, then encapsulation and
# decapsulation on it. Results: 0, or -1 when a preparation's key check fails.
shell_op(prepare_encaps_key GROUP prepared RETURNS int NAME "mlkem_@BUILD@@SET@_prepare_encaps_key"
         PARAMS "void *key, const uint8_t *pk" CALL "vesk::mlkem::prepare_encaps_key_at<@P@, @B@>")
shell_op(prepare_decaps_key GROUP prepared RETURNS int NAME "mlkem_@BUILD@@SET@_prepare_decaps_key"
         PARAMS "void *key, const uint8_t *sk" CALL "vesk::mlkem::prepare_decaps_key_at<@P@, @B@>")
shell_op(prepared_enc_derand GROUP prepared RETURNS int NAME "mlkem_@BUILD@@SET@_prepared_enc_derand"
         PARAMS "uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins"
         CALL "vesk::mlkem::enc_prepared_at<@P@, @B@>")
shell_op(prepared_dec GROUP prepared RETURNS int NAME "mlkem_@BUILD@@SET@_prepared_dec"
         PARAMS "uint8_t *ss, const uint8_t *ct, const void *key" CALL "vesk::mlkem::dec_prepared_at<@P@, @B@>")

shell_header(include/vesk/engine/mlkem.h GUARD VESK_ENGINE_MLKEM_H BUILDS ref
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the portable ML-KEM engine instances (FIPS 203), the deterministic interface
   that validation suites and careful users need. Buffers have the fixed sizes of their set
   (pk 800/1184/1568, sk 1632/2400/3168, ct 768/1088/1568, ss and m 32, keypair coins d || z 64,
   K-PKE key 768/1152/1536). Nothing checks pointers or lengths. Results: 0, or -1 when a key
   check or the random source fails (outputs are then not written).")
shell_header(include/vesk/engine/mlkem_avx2_instances.h GUARD VESK_ENGINE_MLKEM_AVX2_INSTANCES_H BUILDS avx2
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the AVX2 ML-KEM engine instances: the same functions, arguments and results
   as the portable instances of vesk/engine/mlkem.h, with bit-identical outputs. They require a
   processor with AVX2; call them only when mlk_cpu_has_extension(1) answers 1.")
shell_header(mlkem/engine/prepared_instances.h GUARD VESK_MLKEM_PREPARED_INSTANCES_H BUILDS ref avx2 GROUP prepared
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the prepared-key ML-KEM instances of both builds, internal to the library. key
   is storage of vesk::mlkem::PreparedEncapsKey<P> or vesk::mlkem::PreparedDecapsKey<P>, 32-byte aligned. The
   AVX2 instances run only where mlk_cpu_has_extension(1) answers 1.")
shell_source(mlkem/engine/instances_ref.cpp BUILD ref
  DOC "The portable ML-KEM instances: thin C wrappers over the shared templates with the portable backend."
  INCLUDES mlkem/engine/backend_portable.h mlkem/engine/kem.h mlkem/engine/kpke.h mlkem/engine/prepared_instances.h
           vesk/engine/mlkem.h)
shell_source(mlkem/engine/instances_avx2.cpp BUILD avx2
  DOC "The AVX2 ML-KEM instances: thin C wrappers over the shared templates with the AVX2 backend."
  INCLUDES mlkem/engine/avx2/backend_avx2.h mlkem/engine/kem.h mlkem/engine/kpke.h mlkem/engine/prepared_instances.h
           vesk/engine/mlkem_avx2.h)
shell_table(mlkem/src/engine_table.h TYPE EngineInstance NAMESPACE vesk::mlkem_front DIRECT
  DOC "The front door's table of engine instances: the five KEM operations of each set in each build, the template instances the exported wrappers call."
  INCLUDES mlkem/engine/avx2/backend_avx2.h mlkem/engine/backend_portable.h mlkem/engine/kem.h)
shell_table(mlkem/src/prepared_table.h TYPE PreparedInstance NAMESPACE vesk::mlkem_prepared GROUP prepared
  DOC "The prepared-key front door's table of engine instances: the four prepared operations of each set in each build."
  INCLUDES mlkem/engine/prepared_instances.h)
