/* An ML-KEM-768 round trip and an ML-DSA-65 signature through libvesk-pqc's C interface. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vesk/kem.h>
#include <vesk/mldsa.h>

static int kem_round_trip(void) {
  const int32_t level = 3; /* ML-KEM-768 */
  uint8_t *pk = malloc(VESK_KEM_get_public_key_size(level));
  uint8_t *sk = malloc(VESK_KEM_get_secret_key_size(level));
  uint8_t *ct = malloc(VESK_KEM_get_ciphertext_size(level));
  uint8_t ss_sender[32], ss_receiver[32];
  /* The && chain stops at the first failure, so no library call sees a null buffer and memcmp runs
     only after both secrets have been written. */
  int ok = pk && sk && ct && VESK_KEM_keypair_generate(level, pk, sk) == VESK_KEM_SUCCESS &&
           VESK_KEM_encapsulate(level, ct, ss_sender, pk) == VESK_KEM_SUCCESS &&
           VESK_KEM_decapsulate(level, ss_receiver, ct, sk) == VESK_KEM_SUCCESS &&
           memcmp(ss_sender, ss_receiver, sizeof ss_sender) == 0;
  printf("%s: shared secrets %s\n", VESK_KEM_get_algorithm_name(level), ok ? "agree" : "DIFFER");
  /* malloc may have returned NULL, which free accepts but this guard keeps away from the wipe. The
     wipe must come before free, while the memory is still owned. */
  if (sk) {
    VESK_KEM_secure_zero(sk, VESK_KEM_get_secret_key_size(level));
  }
  VESK_KEM_secure_zero(ss_sender, sizeof ss_sender);
  VESK_KEM_secure_zero(ss_receiver, sizeof ss_receiver);
  free(pk);
  free(sk);
  free(ct);
  return ok;
}

static int mldsa_signature(void) {
  const int level = 3; /* ML-DSA-65 */
  const uint8_t message[] = "post-quantum hello";
  uint8_t *pk = malloc(mldsa_get_public_key_bytes(level));
  uint8_t *sk = malloc(mldsa_get_secret_key_bytes(level));
  uint8_t *sig = malloc(mldsa_get_signature_bytes(level));
  uint64_t siglen = 0;
  /* sizeof message counts the terminating NUL, so 19 bytes are signed, and verify must be given
     the same 19. The sign call fills siglen for verify; if an earlier step fails it stays 0 and is
     printed as such. */
  int ok = pk && sk && sig && VESK_MLDSA_ML_DSA_65_keypair(pk, sk) == VESK_MLDSA_SUCCESS &&
           VESK_MLDSA_ML_DSA_65_sign(sig, &siglen, message, sizeof message, sk) == VESK_MLDSA_SUCCESS &&
           VESK_MLDSA_ML_DSA_65_verify(sig, siglen, message, sizeof message, pk) == VESK_MLDSA_SUCCESS;
  printf("%s: %llu-byte signature %s\n", mldsa_get_algorithm_name(level), (unsigned long long)siglen,
         ok ? "verifies" : "FAILED");
  if (sk) {
    VESK_MLDSA_secure_zero(sk, mldsa_get_secret_key_bytes(level));
  }
  free(pk);
  free(sk);
  free(sig);
  return ok;
}

int main(void) {
  int ok = kem_round_trip();
  /* The call stands left of && so that the signature part runs even when the KEM part has failed. */
  ok = mldsa_signature() && ok;
  return ok ? 0 : 1;
}
