// Generated from mlkem/engine/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The portable ML-KEM instances: thin C wrappers over the shared templates with the portable backend.
#include "mlkem/engine/backend_portable.h"
#include "mlkem/engine/kem.h"
#include "mlkem/engine/kpke.h"
#include "mlkem/engine/prepared_instances.h"
#include "vesk/engine/mlkem.h"

extern "C" {

// ---- ML-KEM-512, portable build
int mlkem_ref512_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // Here coins is only the 32-byte seed d, and sk receives just the encoded s-hat. The template's
  // hash_pk argument keeps its nullptr default, so no H(pk) is produced.
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(pk, sk, coins);
}
// The modulus check is not part of this call: t-hat is decoded without reduction, so run check_pk
// on pk first.
int mlkem_ref512_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ct, m, pk, coins);
}
// Reads only the encoded s-hat, which is also how a full decapsulation key begins, so either form
// of sk works here.
int mlkem_ref512_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(m, ct, sk);
}
// Decodes, reduces and re-encodes t-hat, then compares bytes: a coefficient stored as 3329 (q)
// comes back as 0, differs from pk and gives -1.
int mlkem_ref512_check_pk(const uint8_t *pk) {
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(pk);
}
// Compares only the stored hash with a fresh one; s-hat, z and the range of the embedded t-hat are
// not examined.
int mlkem_ref512_check_sk(const uint8_t *sk) {
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(sk);
}
// Takes 64 bytes of coins: the first 32 seed the key pair, the last 32 are copied unchanged to sk
// as z. pk is written first and then copied into sk, so the two buffers must not overlap.
int mlkem_ref512_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(pk, sk, coins);
}
int mlkem_ref512_keypair(uint8_t *pk, uint8_t *sk) {
  return vesk::mlkem::keypair<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(pk, sk);
}
int mlkem_ref512_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ct, ss, pk, coins);
}
// The random bytes are drawn before pk is checked, so -1 can mean either a failed random source or
// a refused key.
int mlkem_ref512_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ct, ss, pk);
}
// Returns -1 only when the hash check of sk fails. An altered ciphertext still returns 0, with a
// secret derived from z, so callers must not read 0 as proof of a valid ciphertext.
int mlkem_ref512_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::dec<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ss, ct, sk);
}
// key must point to storage sized and aligned (at least 32 bytes) for this parameter set's
// prepared key. t-hat is decoded into it before the check, so after -1 its old contents are gone.
int mlkem_ref512_prepare_encaps_key(void *key, const uint8_t *pk) {
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(key, pk);
}
// s-hat and z are written only once both checks have passed; the public part may already be filled
// when this returns -1.
int mlkem_ref512_prepare_decaps_key(void *key, const uint8_t *sk) {
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(key, sk);
}
// The void pointer carries no record of its parameter set or of a successful preparation, so the
// caller must guarantee both.
int mlkem_ref512_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ct, ss, key, coins);
}
int mlkem_ref512_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem512, vesk::mlkem::Portable>(ss, ct, key);
}

// ---- ML-KEM-768, portable build
int mlkem_ref768_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  // K = 3 is appended to d before G is applied, so the same seed gives different keys than in the
  // 512 and 1024 instances.
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(pk, sk, coins);
}
int mlkem_ref768_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ct, m, pk, coins);
}
int mlkem_ref768_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(m, ct, sk);
}
int mlkem_ref768_check_pk(const uint8_t *pk) {
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(pk);
}
int mlkem_ref768_check_sk(const uint8_t *sk) {
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(sk);
}
// sk is laid out as 1152 bytes of s-hat, 1184 of pk, 32 of H(pk) and 32 of z, 2400 in all.
int mlkem_ref768_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(pk, sk, coins);
}
int mlkem_ref768_keypair(uint8_t *pk, uint8_t *sk) {
  return vesk::mlkem::keypair<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(pk, sk);
}
int mlkem_ref768_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ct, ss, pk, coins);
}
int mlkem_ref768_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ct, ss, pk);
}
// Six of the nine matrix entries are drawn with the hash check and three with the re-encryption
// noise, so the matrix is incomplete until that noise is hashed. t-hat then takes over the storage
// of s-hat, which is why it is decoded only after decryption.
int mlkem_ref768_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::dec<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ss, ct, sk);
}
int mlkem_ref768_prepare_encaps_key(void *key, const uint8_t *pk) {
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(key, pk);
}
int mlkem_ref768_prepare_decaps_key(void *key, const uint8_t *sk) {
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(key, sk);
}
int mlkem_ref768_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ct, ss, key, coins);
}
// J(z || c) takes stream 0 and the seven noise draws streams 1 to 7, so the rejection secret is
// ready before the ciphertexts are compared.
int mlkem_ref768_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem768, vesk::mlkem::Portable>(ss, ct, key);
}

// ---- ML-KEM-1024, portable build
int mlkem_ref1024_indcpa_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(pk, sk, coins);
}
int mlkem_ref1024_indcpa_enc(uint8_t *ct, const uint8_t *m, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::indcpa_enc<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ct, m, pk, coins);
}
int mlkem_ref1024_indcpa_dec(uint8_t *m, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::indcpa_dec<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(m, ct, sk);
}
int mlkem_ref1024_check_pk(const uint8_t *pk) {
  return vesk::mlkem::check_pk<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(pk);
}
int mlkem_ref1024_check_sk(const uint8_t *sk) {
  return vesk::mlkem::check_sk<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(sk);
}
int mlkem_ref1024_keypair_derand(uint8_t *pk, uint8_t *sk, const uint8_t *coins) {
  return vesk::mlkem::keypair_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(pk, sk, coins);
}
int mlkem_ref1024_keypair(uint8_t *pk, uint8_t *sk) {
  return vesk::mlkem::keypair<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(pk, sk);
}
// ct and pk are both 1568 bytes in this parameter set, so a length check cannot reveal swapped
// arguments.
int mlkem_ref1024_enc_derand(uint8_t *ct, uint8_t *ss, const uint8_t *pk, const uint8_t *coins) {
  return vesk::mlkem::enc_derand<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ct, ss, pk, coins);
}
int mlkem_ref1024_enc(uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  return vesk::mlkem::enc<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ct, ss, pk);
}
// All 16 matrix entries are drawn in the batch of the hash check, so a refused sk still costs the
// whole matrix; the nine noise draws are hashed later on their own.
int mlkem_ref1024_dec(uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  return vesk::mlkem::dec<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ss, ct, sk);
}
int mlkem_ref1024_prepare_encaps_key(void *key, const uint8_t *pk) {
  return vesk::mlkem::prepare_encaps_key_at<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(key, pk);
}
int mlkem_ref1024_prepare_decaps_key(void *key, const uint8_t *sk) {
  return vesk::mlkem::prepare_decaps_key_at<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(key, sk);
}
int mlkem_ref1024_prepared_enc_derand(uint8_t *ct, uint8_t *ss, const void *key, const uint8_t *coins) {
  return vesk::mlkem::enc_prepared_at<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ct, ss, key, coins);
}
// No key check is repeated here; the result relies on prepare_decaps_key having returned 0 for
// this storage.
int mlkem_ref1024_prepared_dec(uint8_t *ss, const uint8_t *ct, const void *key) {
  return vesk::mlkem::dec_prepared_at<vesk::mlkem::MlKem1024, vesk::mlkem::Portable>(ss, ct, key);
}

}  // extern "C"
