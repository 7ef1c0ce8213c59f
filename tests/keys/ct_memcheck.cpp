// Constant-time check of the key-file paths that carry private keys, under valgrind's memcheck:
// PKCS#8 export and import in DER and PEM of an ML-KEM seed, an ML-DSA key in each stored form
// and an SLH-DSA key, with the secret bytes marked undefined, so that memcheck reports every
// branch and memory index that depends on them. No suppressions: the library declassifies only
// what it hands to OpenSSL's base64 code (encoder input, decoder text), which looks its tables
// up by character. PEM import therefore reads a text that is public to the check; its DER parse
// is the one the DER import runs on secret bytes here. The program checks that it runs under
// memcheck and that the secrets reach the DER and the imported keys.
#include "tests/support/ct_memcheck.h"

#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using vesk::test::secret;
using vesk::test::tainted;

int failures = 0;
void expect(bool ok, const char *what, const char *detail, const char *form = nullptr) {
  if (!ok) {
    std::printf("%s%s%s: %s\n", what, form != nullptr ? ", " : "", form != nullptr ? form : "", detail);
    ++failures;
  }
}

void mlkem() {
  for (int32_t level : {1, 3, 5}) {
    std::uint8_t seed[64], back[64];
    for (int i = 0; i < 64; ++i) {
      seed[i] = static_cast<std::uint8_t>(i + level);
    }
    secret(seed, sizeof seed);
    Bytes der(256);
    std::vector<char> pem(512);
    std::uint64_t der_len = der.size(), pem_len = pem.size();
    int32_t found = 0;
    expect(VESK_KEM_export_private_key_der(level, seed, der.data(), &der_len) == 0, "ML-KEM", "DER export");
    expect(tainted(der.data(), der_len), "ML-KEM", "the seed does not reach the DER");
    expect(VESK_KEM_import_private_key_der(der.data(), der_len, &found, back) == 0 && found == level,
           "ML-KEM", "DER import");
    expect(tainted(back, sizeof back), "ML-KEM", "the DER does not reach the imported seed");
    expect(VESK_KEM_export_private_key_pem(level, seed, pem.data(), &pem_len) == 0, "ML-KEM", "PEM export");
    expect(VESK_KEM_import_private_key_pem(pem.data(), &found, back) == 0 && found == level, "ML-KEM",
           "PEM import");
  }
}

void mldsa() {
  struct Set {
    const char *name;
    int32_t (*keypair)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
    std::size_t pk_bytes, sk_bytes;
  };
  const Set sets[] = {{"ML-DSA-44", VESK_MLDSA_ML_DSA_44_keypair_internal, 1312, 2560},
                      {"ML-DSA-65", VESK_MLDSA_ML_DSA_65_keypair_internal, 1952, 4032},
                      {"ML-DSA-87", VESK_MLDSA_ML_DSA_87_keypair_internal, 2592, 4896}};
  for (const Set &s : sets) {
    Bytes xi(32, 0x5A), pk(s.pk_bytes), sk(s.sk_bytes);
    s.keypair(pk.data(), sk.data(), xi.data());
    // sk = rho || K || tr || s1 || s2 || t0: all but rho and tr is secret, and so is xi.
    secret(xi.data(), xi.size());
    secret(sk.data() + 32, 32);
    secret(sk.data() + 128, sk.size() - 128);
    Bytes both(xi), with_pk(sk);
    both.insert(both.end(), sk.begin(), sk.end());
    with_pk.insert(with_pk.end(), pk.begin(), pk.end());
    struct Form {
      const char *what;
      const Bytes *key;
      int32_t format;
    };
    const Form forms[] = {{"seed and expanded key", &both, VESK_MLDSA_KEY_FORMAT_BOTH},
                          {"expanded key", &sk, VESK_MLDSA_KEY_FORMAT_EXPANDED},
                          {"expanded and public key", &with_pk, VESK_MLDSA_KEY_FORMAT_RAW}};
    for (const Form &f : forms) {
      // The private-key output holds what the DER stores (the expanded and public key included).
      Bytes der(16384), sk_out(s.sk_bytes + s.pk_bytes), pk_out(s.pk_bytes);
      std::vector<char> pem(24576);
      std::uint64_t der_len = der.size(), pem_len = pem.size(), sk_len = sk_out.size(),
                    pk_len = pk_out.size();
      expect(VESK_MLDSA_export_private_key_der_format(f.key->data(), f.key->size(), der.data(), &der_len,
                                                      f.format) == 0,
             s.name, "DER export", f.what);
      expect(tainted(der.data(), der_len), s.name, "the key does not reach the DER", f.what);
      expect(VESK_MLDSA_import_private_key_der_format(der.data(), der_len, sk_out.data(), &sk_len,
                                                      pk_out.data(), &pk_len) == 0 &&
                 sk_len == s.sk_bytes,
             s.name, "DER import", f.what);
      expect(tainted(sk_out.data(), sk_len), s.name, "the DER does not reach the imported key", f.what);
      expect(VESK_MLDSA_export_private_key_pem_format(f.key->data(), f.key->size(), pem.data(), &pem_len,
                                                      f.format) == 0,
             s.name, "PEM export", f.what);
      sk_len = sk_out.size();
      pk_len = pk_out.size();
      expect(VESK_MLDSA_import_private_key_pem_format(pem.data(), sk_out.data(), &sk_len, pk_out.data(),
                                                      &pk_len) == 0 &&
                 sk_len == s.sk_bytes,
             s.name, "PEM import", f.what);
    }
  }
}

void slhdsa() {
  for (const char *name : {"SLH-DSA-SHA2-128f", "SLH-DSA-SHAKE-256s"}) {
    const int32_t set = slhdsa_get_parameter_set(name);
    const std::size_t n = slhdsa_get_public_key_bytes(set) / 2;
    Bytes sk(4 * n, 0x3C), back(4 * n);
    secret(sk.data(), 2 * n);  // SK.seed || SK.prf
    Bytes der(512);
    std::vector<char> pem(1024);
    std::uint64_t der_len = der.size(), pem_len = pem.size(), key_len = back.size();
    int32_t found = 0;
    expect(VESK_SLHDSA_export_private_key_der_ex(set, sk.data(), sk.size(), der.data(), &der_len) == 0, name,
           "DER export");
    expect(tainted(der.data(), der_len), name, "the key does not reach the DER");
    expect(VESK_SLHDSA_import_private_key_der_ex(der.data(), der_len, back.data(), &key_len, &found) == 0 &&
               found == set && key_len == sk.size(),
           name, "DER import");
    expect(tainted(back.data(), 2 * n), name, "the DER does not reach the imported key");
    expect(VESK_SLHDSA_export_private_key_pem_ex(set, sk.data(), sk.size(), pem.data(), &pem_len) == 0, name,
           "PEM export");
    key_len = back.size();
    expect(VESK_SLHDSA_import_private_key_pem_ex(pem.data(), pem_len, back.data(), &key_len, &found) == 0 &&
               found == set,
           name, "PEM import");
  }
}

}  // namespace

int main() {
  if (!RUNNING_ON_VALGRIND) {
    std::printf("must run under valgrind --tool=memcheck\n");
    return 1;
  }
  mlkem();
  mldsa();
  slhdsa();
  return failures == 0 ? 0 : 1;
}
