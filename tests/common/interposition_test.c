/* A program that defines its own `randombytes` and `sha3`, linked against the shared library.
   The library binds its own calls to its own definitions, so these must never run; each family
   exercises here the operations that draw randomness or hash with SHA-3. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

static int g_foreign_calls = 0;

int32_t randombytes(uint8_t *buf, uint64_t len) {
  ++g_foreign_calls;
  if (buf != NULL) memset(buf, 0, (size_t)len);
  return 0;
}

void sha3(void *out, size_t digest_len, const void *in, size_t len) {
  (void)in;
  (void)len;
  ++g_foreign_calls;
  memset(out, 0, digest_len);
}

static int check(const char *what, int ok) {
  if (!ok) fprintf(stderr, "FAILED: %s\n", what);
  return ok ? 0 : 1;
}

int main(void) {
  int failures = 0;
  uint8_t buf[64];
  failures += check("VESK_KEM_randombytes", VESK_KEM_randombytes(buf, sizeof buf) == 0);
  failures += check("VESK_MLDSA_randombytes", VESK_MLDSA_randombytes(buf, sizeof buf) == 0);
  failures += check("VESK_SLHDSA_randombytes", VESK_SLHDSA_randombytes(buf, sizeof buf) == 0);
  failures += check("VESK_KEM_randombytes_test", VESK_KEM_randombytes_test() == 0);
  /* Family operations are added below as the families land. */
  {
    /* ML-DSA-44: a hedged signature through the public API draws its randomness and hashes
       with the library's own definitions. */
    static uint8_t pk[1312], sk[2560], sig[2420];
    const uint8_t msg[3] = {'a', 'b', 'c'};
    uint64_t siglen = 0;
    failures += check("VESK_MLDSA_ML_DSA_44_keypair", VESK_MLDSA_ML_DSA_44_keypair(pk, sk) == 0);
    failures += check("VESK_MLDSA_ML_DSA_44_sign", VESK_MLDSA_ML_DSA_44_sign(sig, &siglen, msg, sizeof msg, sk) == 0);
    failures += check("VESK_MLDSA_ML_DSA_44_verify",
                      VESK_MLDSA_ML_DSA_44_verify(sig, siglen, msg, sizeof msg, pk) == 0);
  }
  failures += check("no call reached the program's randombytes or sha3", g_foreign_calls == 0);
  if (failures == 0) printf("interposition: library used its own definitions\n");
  return failures == 0 ? 0 : 1;
}
