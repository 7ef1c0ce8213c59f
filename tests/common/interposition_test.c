/* A program that defines its own `randombytes` and `sha3`, linked against the shared library.
   The library binds its own calls to its own definitions, so these must never run; each family
   exercises here the operations that draw randomness or hash with SHA-3. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "vesk/engine.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

static int g_foreign_calls = 0;

int32_t randombytes(uint8_t *buf, uint64_t len) {
  ++g_foreign_calls;
  if (buf != NULL) {
    memset(buf, 0, (size_t)len);
  }
  return 0;
}

void sha3(void *out, size_t digest_len, const void *in, size_t len) {
  (void)in;
  (void)len;
  ++g_foreign_calls;
  memset(out, 0, digest_len);
}

static int check(const char *what, int ok) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
  }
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
    /* ML-KEM-768 key generation, encapsulation and decapsulation draw randomness and hash with
       SHA-3: a zero "random" seed from the program's randombytes would also give a fixed key. */
    static uint8_t pk1[1184], sk1[2400], pk2[1184], sk2[2400], ct[1088], ss1[32], ss2[32];
    failures += check("VESK_KEM_keypair_generate", VESK_KEM_keypair_generate(3, pk1, sk1) == 0);
    failures += check("second VESK_KEM_keypair_generate", VESK_KEM_keypair_generate(3, pk2, sk2) == 0);
    failures += check("two key pairs differ", memcmp(pk1, pk2, sizeof pk1) != 0);
    failures += check("VESK_KEM_encapsulate", VESK_KEM_encapsulate(3, ct, ss1, pk1) == 0);
    failures += check("VESK_KEM_decapsulate", VESK_KEM_decapsulate(3, ss2, ct, sk1) == 0);
    failures += check("shared secrets agree", memcmp(ss1, ss2, sizeof ss1) == 0);
  }
  {
    /* ML-DSA-44: a hedged signature through the public API draws its randomness and hashes
       with the library's own definitions. */
    static uint8_t pk[1312], sk[2560], sig[2420];
    const uint8_t msg[3] = {'a', 'b', 'c'};
    uint64_t siglen = 0;
    failures += check("VESK_MLDSA_ML_DSA_44_keypair", VESK_MLDSA_ML_DSA_44_keypair(pk, sk) == 0);
    failures +=
        check("VESK_MLDSA_ML_DSA_44_sign", VESK_MLDSA_ML_DSA_44_sign(sig, &siglen, msg, sizeof msg, sk) == 0);
    failures += check("VESK_MLDSA_ML_DSA_44_verify",
                      VESK_MLDSA_ML_DSA_44_verify(sig, siglen, msg, sizeof msg, pk) == 0);
  }
  {
    /* SLH-DSA: key generation from the family's random source, then a pre-hash signature with
       SHA3-256. Were the program's sha3 used, the digest would be all zeros: the signature must
       verify over the real M' and not over one with a zero digest. */
    static uint8_t sig[17088];
    uint8_t pk[32], sk[64], framed[2 + 11 + 32];
    const uint8_t msg[3] = {'a', 'b', 'c'};
    const uint8_t oid[11] = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x08};
    failures += check("VESK_SLHDSA_SHAKE_128f_keypair", VESK_SLHDSA_SHAKE_128f_keypair(pk, sk) == 0);
    failures +=
        check("hash_slh_sign with SHA3-256", hash_slh_sign(sig, msg, sizeof msg, NULL, 0, "SHA3-256", sk,
                                                           NULL, &slh_dsa_shake_128f) == sizeof sig);
    failures += check(
        "hash_slh_verify with SHA3-256",
        hash_slh_verify(msg, sizeof msg, sig, sizeof sig, NULL, 0, "SHA3-256", pk, &slh_dsa_shake_128f) == 1);
    framed[0] = 0x01;
    framed[1] = 0;
    memcpy(framed + 2, oid, sizeof oid);
    memset(framed + 2 + sizeof oid, 0, 32);
    failures +=
        check("the signature is not over a zero digest",
              slh_verify_internal(framed, sizeof framed, sig, sizeof sig, pk, &slh_dsa_shake_128f) == 0);
  }
  failures += check("no call reached the program's randombytes or sha3", g_foreign_calls == 0);
  if (failures == 0) {
    printf("interposition: library used its own definitions\n");
  }
  return failures == 0 ? 0 : 1;
}
