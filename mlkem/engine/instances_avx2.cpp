// Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The AVX2 ML-KEM instances: thin C wrappers over the shared templates with the AVX2 backend.
#include "mlkem/engine/avx2/backend_avx2.h"
#include "mlkem/engine/kem.h"
#include "mlkem/engine/kpke.h"
#include "mlkem/engine/prepared_instances.h"
#include "vesk/engine/mlkem_avx2.h"

extern "C" {

// ---- ML-KEM-512, AVX2 build
int mlkem_avx2512_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // The two template arguments fix the parameter set and the backend at compile time, and the
  // status of the template is handed back unchanged, as in the wrappers below.
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx2512_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  // Here coins is the encryption randomness of K-PKE, a separate input from the message m; the
  // KEM-level calls below take no such message argument.
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ct, m, pk, coins);
}
int mlkem_avx2512_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  // The key is the K-PKE part alone, 384 · 2 = 768 bytes for this set, not the 1632-byte
  // decapsulation key that the KEM-level dec takes.
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(m, ct, sk);
}
int mlkem_avx2512_check_pk(const uint8_t *pk) {
  // The 12-bit decoder does not reduce, so a key can carry values from 3329 to 4095; the FIPS 203
  // modulus check exists to reject those.
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(pk);
}
int mlkem_avx2512_check_sk(const uint8_t *sk) {
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(sk);
}
int mlkem_avx2512_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // Deterministic form: equal coins give equal keys, which suits known-answer tests. FIPS 203
  // feeds key generation two 32-byte seeds, d and z.
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx2512_keypair(uint8_t *pk, uint8_t *sk) {
  return vesk::mlkem::keypair<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(pk, sk);
}
int mlkem_avx2512_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  // The first two pointers are outputs and the last two inputs; all are byte pointers, so the
  // compiler cannot catch swapped arguments.
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ct, ss, pk, coins);
}
int mlkem_avx2512_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ct, ss, pk);
}
int mlkem_avx2512_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  // Implicit rejection belongs to the shared template: under FIPS 203 an altered ciphertext of the
  // right length yields a different secret, not a distinct error.
  return vesk::mlkem::dec<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ss, ct, sk);
}
int mlkem_avx2512_prepare_encaps_key(void *key, const uint8_t *pk) {
  // The void pointer drops the type of the prepared object, so nothing at compile time ties it to
  // ML-KEM-512; it must go only to the prepared calls of this same set and build.
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(key, pk);
}
int mlkem_avx2512_prepare_decaps_key(void *key, const uint8_t *sk) {
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(key, sk);
}
int mlkem_avx2512_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  // Takes the prepared object in place of pk; the coins still come from the caller, so this form
  // is deterministic too.
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ct, ss, key, coins);
}
int mlkem_avx2512_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem512, vesk::mlkem::Avx2>(ss, ct, key);
}

// ---- ML-KEM-768, AVX2 build
int mlkem_avx2768_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // No lengths are passed, so each buffer must have the size of the set named in the function. An
  // ML-KEM-768 encapsulation key, for example, takes 384 · 3 + 32 = 1184 bytes.
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx2768_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ct, m, pk, coins);
}
int mlkem_avx2768_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(m, ct, sk);
}
int mlkem_avx2768_check_pk(const uint8_t *pk) {
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(pk);
}
int mlkem_avx2768_check_sk(const uint8_t *sk) {
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(sk);
}
int mlkem_avx2768_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx2768_keypair(uint8_t *pk, uint8_t *sk) {
  // With no coins parameter, the randomness has to be obtained below this wrapper, so two calls
  // are not expected to give the same key pair.
  return vesk::mlkem::keypair<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(pk, sk);
}
int mlkem_avx2768_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  // The ciphertext buffer needs 32 · (10 · 3 + 4) = 1088 bytes here, against 768 for ML-KEM-512.
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ct, ss, pk, coins);
}
int mlkem_avx2768_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ct, ss, pk);
}
int mlkem_avx2768_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::dec<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ss, ct, sk);
}
int mlkem_avx2768_prepare_encaps_key(void *key, const uint8_t *pk) {
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(key, pk);
}
int mlkem_avx2768_prepare_decaps_key(void *key, const uint8_t *sk) {
  // A prepared decapsulation key is derived from secret material, so its memory needs the same
  // care as sk.
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(key, sk);
}
int mlkem_avx2768_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ct, ss, key, coins);
}
int mlkem_avx2768_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem768, vesk::mlkem::Avx2>(ss, ct, key);
}

// ---- ML-KEM-1024, AVX2 build
int mlkem_avx21024_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // ML-KEM-1024 works with four polynomials per vector, so the K-PKE secret key grows to 384 · 4 =
  // 1536 bytes.
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx21024_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ct, m, pk, coins);
}
int mlkem_avx21024_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(m, ct, sk);
}
int mlkem_avx21024_check_pk(const uint8_t *pk) {
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(pk);
}
int mlkem_avx21024_check_sk(const uint8_t *sk) {
  // Besides the length, FIPS 203 has this check compare the hash stored in the key with a fresh
  // hash of the embedded encapsulation key.
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(sk);
}
int mlkem_avx21024_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(pk, sk, coins);
}
int mlkem_avx21024_keypair(uint8_t *pk, uint8_t *sk) {
  return vesk::mlkem::keypair<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(pk, sk);
}
int mlkem_avx21024_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  // This set compresses to 11 and 5 bits, giving a ciphertext of 32 · (11 · 4 + 5) = 1568 bytes,
  // the same size as its encapsulation key.
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ct, ss, pk, coins);
}
int mlkem_avx21024_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ct, ss, pk);
}
int mlkem_avx21024_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::dec<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ss, ct, sk);
}
int mlkem_avx21024_prepare_encaps_key(void *key, const uint8_t *pk) {
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(key, pk);
}
int mlkem_avx21024_prepare_decaps_key(void *key, const uint8_t *sk) {
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(key, sk);
}
int mlkem_avx21024_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ct, ss, key, coins);
}
int mlkem_avx21024_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  // The argument order matches the plain dec, with the object filled by
  // mlkem_avx21024_prepare_decaps_key standing where sk was.
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem1024, vesk::mlkem::Avx2>(ss, ct, key);
}

}  // extern "C"
