# The exported ML-DSA engine operations, once per parameter set and build, in the slot order of
# the front door's table. The instance files, the engine headers and the front door's instance
# table are written from this list by cmake/shell/generate.cmake.
shell_set(44 vesk::mldsa::MlDsa44 "ML-DSA-44")
shell_set(65 vesk::mldsa::MlDsa65 "ML-DSA-65")
shell_set(87 vesk::mldsa::MlDsa87 "ML-DSA-87")
shell_build(ref vesk::mldsa::Portable "portable")
shell_build(avx2 vesk::mldsa::Avx2 "AVX2")

# FIPS 204, Algorithms 1-8 and the signed-message forms. The keys of the TABLE operations are the
# names of the front door's slots.
shell_op(keypair TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_keypair" PARAMS "uint8_t *pk, uint8_t *sk"
         CALL "vesk::mldsa::keypair<@P@, @B@>")
shell_op(sign TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_signature"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk"
         CALL "vesk::mldsa::signature<@P@, @B@>")
shell_op(verify TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_verify"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk"
         CALL "vesk::mldsa::verify<@P@, @B@>")
shell_op(sign_pre_hash TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_signature_pre_hash_internal"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk, int hashalg"
         CALL "vesk::mldsa::signature_pre_hash_internal<@P@, @B@>")
shell_op(verify_pre_hash TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_verify_pre_hash_internal"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk, int hashalg"
         CALL "vesk::mldsa::verify_pre_hash_internal<@P@, @B@>")
shell_op(keypair_internal TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_keypair_internal"
         PARAMS "uint8_t *pk, uint8_t *sk, const uint8_t seed[32]" CALL "vesk::mldsa::keypair_internal<@P@, @B@>")
shell_op(sign_internal TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_signature_internal"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk, int externalmu"
         CALL "vesk::mldsa::signature_internal<@P@, @B@>")
shell_op(sign_extmu TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_signature_extmu"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t mu[64], const uint8_t *sk"
         CALL "vesk::mldsa::signature_extmu<@P@, @B@>")
shell_op(sign_concat TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_sign"
         PARAMS "uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk"
         CALL "vesk::mldsa::sign<@P@, @B@>")
shell_op(verify_internal TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_verify_internal"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu"
         CALL "vesk::mldsa::verify_internal<@P@, @B@>")
shell_op(verify_extmu TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_verify_extmu"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t mu[64], const uint8_t *pk"
         CALL "vesk::mldsa::verify_extmu<@P@, @B@>")
shell_op(open TABLE RETURNS int NAME "mldsa_@BUILD@@SET@_open"
         PARAMS "uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk"
         CALL "vesk::mldsa::open<@P@, @B@>")
shell_op(prefix RETURNS size_t NAME "mldsa_@BUILD@@SET@_prepare_domain_separation_prefix"
         PARAMS "uint8_t *prefix, const uint8_t *ph, uint64_t phlen, const uint8_t *ctx, uint64_t ctxlen, int hashalg"
         CALL "vesk::mldsa::prepare_domain_separation_prefix"
         DOC "Writes the prefix into MLDSA_PREFIX_MAX_BYTES bytes, returns its length, 0 if rejected.")
# The set-named helpers exist once, in the portable build.
shell_op(H BUILDS ref RETURNS void NAME "mld_H@SET@"
         PARAMS "uint8_t *out, uint64_t outlen, const uint8_t *in1, uint64_t len1, const uint8_t *in2, uint64_t len2, const uint8_t *in3, uint64_t len3"
         CALL "vesk::mldsa::mld_H<@B@>"
         DOC "out := SHAKE256(in1 || in2 || in3, outlen), in2 and in3 absorbed only when non-empty.")
shell_op(compute_t0_t1_tr BUILDS ref RETURNS void NAME "mld_compute_t0_t1_tr_from_sk_components@SET@"
         PARAMS "int32_t *t0, int32_t *t1, uint8_t *tr, uint8_t *pk, const uint8_t rho[32], const int32_t *s1, const int32_t *s2"
         CALL "vesk::mldsa::compute_t0_t1_tr_flat<@P@, @B@>"
         DOC "From rho and the secret vectors s1 (l x 256 coefficients) and s2 (k x 256): t0 and t1 (k x 256
   each), tr (64 bytes) and the public key.")

# Prepared keys (internal to the library): a key checked and expanded once into storage of
# vesk::mldsa::PreparedPublicKey<P> or vesk::mldsa::PreparedPrivateKey<P>, then signing and verification on
# it. Preparation results: 0, or -1 when the parts of a private key disagree. The operations
# give the results of signature_internal and verify_internal.
shell_op(prepare_public_key GROUP prepared RETURNS int NAME "mldsa_@BUILD@@SET@_prepare_public_key"
         PARAMS "void *key, const uint8_t *pk" CALL "vesk::mldsa::prepare_public_key_at<@P@, @B@>")
shell_op(prepare_private_key GROUP prepared RETURNS int NAME "mldsa_@BUILD@@SET@_prepare_private_key"
         PARAMS "void *key, const uint8_t *seed, const uint8_t *sk, const uint8_t *pk"
         CALL "vesk::mldsa::prepare_private_key_at<@P@, @B@>")
shell_op(prepared_sign GROUP prepared RETURNS int NAME "mldsa_@BUILD@@SET@_prepared_signature_internal"
         PARAMS "uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32], const void *key, int externalmu"
         CALL "vesk::mldsa::signature_prepared_at<@P@, @B@>")
shell_op(prepared_verify GROUP prepared RETURNS int NAME "mldsa_@BUILD@@SET@_prepared_verify_internal"
         PARAMS "const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen, const void *key, int externalmu"
         CALL "vesk::mldsa::verify_prepared_at<@P@, @B@>")

shell_header(include/vesk/engine/mldsa.h GUARD VESK_ENGINE_MLDSA_H BUILDS ref
  INCLUDES <stddef.h> <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the ML-DSA engine instances (FIPS 204), portable build, for ML-DSA-44, -65 and
   -87, and the set-named helpers. Results: 0 success, -1 failure (rejected input, failed
   verification, attempt limit), -3 random source failure. Lengths are unsigned 64-bit, pointers
   are not checked for null."
  PREAMBLE "/* Largest domain-separation prefix: 2 + 255 context bytes + 11 OID bytes + 64 digest bytes. */
#define MLDSA_PREFIX_MAX_BYTES 332")
shell_header(include/vesk/engine/mldsa_avx2_instances.h GUARD VESK_ENGINE_MLDSA_AVX2_INSTANCES_H BUILDS avx2
  INCLUDES <stddef.h> <stdint.h> vesk/engine/mldsa.h vesk/export.h
  DOC "libvesk-pqc: the AVX2 ML-DSA engine instances: the operations, arguments and results of the
   portable instances in vesk/engine/mldsa.h (MLDSA_PREFIX_MAX_BYTES is defined there), giving
   identical bytes. They run only on processors with AVX2 (the front door checks).")
shell_header(mldsa/engine/prepared_instances.h GUARD VESK_MLDSA_PREPARED_INSTANCES_H BUILDS ref avx2 GROUP prepared
  INCLUDES <stdint.h> vesk/export.h
  DOC "libvesk-pqc: the prepared-key ML-DSA instances of both builds, internal to the library. key
   is storage of vesk::mldsa::PreparedPublicKey<P> or vesk::mldsa::PreparedPrivateKey<P>, 32-byte aligned. The
   AVX2 instances run only where mld_cpu_has_extension(1) answers 1.")
shell_source(mldsa/engine/instances_ref.cpp BUILD ref
  DOC "The exported instances of the portable ML-DSA engine: thin C wrappers over the templates with the Portable backend."
  INCLUDES mldsa/engine/flat_vectors.h mldsa/engine/keygen.h mldsa/engine/backend_portable.h mldsa/engine/prefix.h
           mldsa/engine/prepared_instances.h mldsa/engine/sign.h mldsa/engine/verify.h vesk/engine/mldsa.h)
shell_source(mldsa/engine/instances_avx2.cpp BUILD avx2
  DOC "The exported instances of the AVX2 ML-DSA engine: thin C wrappers over the shared templates with the AVX2 backend."
  INCLUDES mldsa/engine/avx2/backend_avx2.h mldsa/engine/keygen.h mldsa/engine/prefix.h mldsa/engine/sign.h
           mldsa/engine/prepared_instances.h mldsa/engine/verify.h vesk/engine/mldsa_avx2.h)
shell_table(mldsa/src/engine_table.h TYPE EngineOps NAMESPACE vesk::mldsa_front
  DOC "The front door's table of engine instances: the twelve slot operations of each set in each build."
  INCLUDES vesk/engine/mldsa.h vesk/engine/mldsa_avx2.h)
shell_table(mldsa/src/prepared_table.h TYPE PreparedOps NAMESPACE vesk::mldsa_prepared GROUP prepared
  DOC "The prepared-key front door's table of engine instances: the four prepared operations of each set in each build."
  INCLUDES mldsa/engine/prepared_instances.h)
