/* A probe preloaded (LD_PRELOAD) into OpenSSL's s_server and s_client by the TLS checks against
 * OpenSSL 3.5 (tests/provider/openssl35_tls_test.sh); never linked into anything.
 *
 * VESK_PROBE_LOG=FILE: every ML-DSA signing and verification that the provider module asks of
 *   libvesk-pqc appends one line to FILE, "sign ML-DSA-65 146" or "verify ML-DSA-65 146 ok"
 *   (the set, the message length and the verdict; no key, message or signature byte). A process
 *   whose signatures another provider made leaves no line: the log tells which provider ran.
 * VESK_PROBE_SPOIL_SIGNATURE=1: every signature that libssl makes through EVP_DigestSign (the
 *   TLS 1.3 CertificateVerify) comes back with one bit flipped, whichever provider made it: a
 *   peer that signs wrongly, for the checks that the other side refuses it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "vesk/mldsa.h"
#include "vesk/prepared.h"

static void probe_log(const char *what, const char *set, unsigned long long mlen, const char *verdict) {
  const char *path = getenv("VESK_PROBE_LOG");
  if (path == NULL) {
    return;
  }
  char line[96];
  const int n =
      snprintf(line, sizeof(line), "%s %s %llu%s%s\n", what, set, mlen, verdict[0] ? " " : "", verdict);
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || n <= 0) {
    return;
  }
  if (write(fd, line, (size_t)n) != n) { /* a lost line fails the check that reads the log */
  }
  close(fd);
}

/* The definition this probe stands in front of: libcrypto's is next in the global search order;
 * libvesk-pqc came in with the provider module, which OpenSSL opens with local scope, so its
 * functions are looked up in the library itself. */
static void *next_symbol(const char *library, const char *name) {
  void *handle = library == NULL ? RTLD_NEXT : dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  void *f = handle == NULL ? NULL : dlsym(handle, name);
  if (f == NULL) {
    fprintf(stderr, "tls_probe: %s not found\n", name);
    abort();
  }
  return f;
}

typedef int32_t (*sign_fn)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                           const uint8_t *, const uint8_t *, int);
typedef int32_t (*verify_fn)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                             const uint8_t *, int);

/* One pair of wrappers per ML-DSA set, forwarding to the library's own functions. */
#define VESK_PROBE_SET(N)                                                                                    \
  int32_t VESK_MLDSA_ML_DSA_##N##_sign_internal(uint8_t *sig, uint64_t *siglen, const uint8_t *m,            \
                                                uint64_t mlen, const uint8_t *pre, uint64_t prelen,          \
                                                const uint8_t rnd[32], const uint8_t *sk, int externalmu) {  \
    sign_fn next = (sign_fn)next_symbol("libvesk-pqc.so.1", "VESK_MLDSA_ML_DSA_" #N "_sign_internal");       \
    const int32_t status = next(sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);                     \
    probe_log("sign", "ML-DSA-" #N, mlen, status == 0 ? "" : "failed");                                      \
    return status;                                                                                           \
  }                                                                                                          \
  int32_t VESK_MLDSA_ML_DSA_##N##_verify_internal(const uint8_t *sig, uint64_t siglen, const uint8_t *m,     \
                                                  uint64_t mlen, const uint8_t *pre, uint64_t prelen,        \
                                                  const uint8_t *pk, int externalmu) {                       \
    verify_fn next = (verify_fn)next_symbol("libvesk-pqc.so.1", "VESK_MLDSA_ML_DSA_" #N "_verify_internal"); \
    const int32_t status = next(sig, siglen, m, mlen, pre, prelen, pk, externalmu);                          \
    probe_log("verify", "ML-DSA-" #N, mlen, status == 0 ? "ok" : "refused");                                 \
    return status;                                                                                           \
  }

VESK_PROBE_SET(44)
VESK_PROBE_SET(65)
VESK_PROBE_SET(87)

/* The provider signs and verifies on prepared keys: the same log lines, the set told by the
   signature's length. */
static const char *set_of_signature(uint64_t siglen) {
  return siglen == 2420   ? "ML-DSA-44"
         : siglen == 3309 ? "ML-DSA-65"
         : siglen == 4627 ? "ML-DSA-87"
                          : "ML-DSA-?";
}

typedef int32_t (*prepared_sign_fn)(const VESK_MLDSA_PREPARED *, uint8_t *, uint64_t *, const uint8_t *,
                                    uint64_t, const uint8_t *, uint64_t, const uint8_t *, int);
typedef int32_t (*prepared_verify_fn)(const VESK_MLDSA_PREPARED *, const uint8_t *, uint64_t, const uint8_t *,
                                      uint64_t, const uint8_t *, uint64_t, int);

int32_t VESK_MLDSA_prepared_sign_internal(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                                          uint64_t prelen, const uint8_t *rnd, int externalmu) {
  prepared_sign_fn next =
      (prepared_sign_fn)next_symbol("libvesk-pqc.so.1", "VESK_MLDSA_prepared_sign_internal");
  const int32_t status = next(key, sig, siglen, m, mlen, pre, prelen, rnd, externalmu);
  probe_log("sign", status == 0 ? set_of_signature(*siglen) : "ML-DSA-?", mlen, status == 0 ? "" : "failed");
  return status;
}

int32_t VESK_MLDSA_prepared_verify_internal(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                            uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, int externalmu) {
  prepared_verify_fn next =
      (prepared_verify_fn)next_symbol("libvesk-pqc.so.1", "VESK_MLDSA_prepared_verify_internal");
  const int32_t status = next(key, sig, siglen, m, mlen, pre, prelen, externalmu);
  probe_log("verify", set_of_signature(siglen), mlen, status == 0 ? "ok" : "refused");
  return status;
}

typedef int (*digest_sign_fn)(EVP_MD_CTX *, unsigned char *, size_t *, const unsigned char *, size_t);

int EVP_DigestSign(EVP_MD_CTX *ctx, unsigned char *sig, size_t *siglen, const unsigned char *tbs,
                   size_t tbslen) {
  digest_sign_fn next = (digest_sign_fn)next_symbol(NULL, "EVP_DigestSign");
  const int ok = next(ctx, sig, siglen, tbs, tbslen);
  const char *spoil = getenv("VESK_PROBE_SPOIL_SIGNATURE");
  if (ok == 1 && sig != NULL && *siglen != 0 && spoil != NULL && strcmp(spoil, "1") == 0) {
    sig[*siglen / 2] ^= 0x01;
  }
  return ok;
}
