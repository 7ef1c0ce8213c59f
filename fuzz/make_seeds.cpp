// Writes a starting corpus for fuzz_keys: every export of the three families, in the input
// layout the harness reads (selector, two capacity bytes, armour byte, then the DER or PEM).
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int counter = 0;

void put(const char *dir, unsigned selector, const void *bytes, std::size_t len) {
  char path[512];
  std::snprintf(path, sizeof path, "%s/seed-%03d", dir, counter++);
  std::FILE *f = std::fopen(path, "wb");
  if (f == nullptr) return;
  const unsigned char head[4] = {static_cast<unsigned char>(selector), 0, 0, 4};
  std::fwrite(head, 1, 4, f);
  std::fwrite(bytes, 1, len, f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  const char *dir = argv[1];
  std::vector<std::uint8_t> der(16384);
  std::vector<char> pem(32768);
  std::uint64_t n;

  // ML-KEM: public keys of every size, a private seed of every level.
  for (std::size_t pk_len : {800, 1184, 1568}) {
    std::vector<std::uint8_t> pk(pk_len, 0x11);
    n = der.size();
    if (VESK_KEM_export_public_key_der(pk.data(), pk_len, der.data(), &n) == 0) put(dir, 0, der.data(), n);
    n = pem.size();
    if (VESK_KEM_export_public_key_pem(pk.data(), pk_len, pem.data(), &n) == 0) put(dir, 2, pem.data(), n);
  }
  for (int level : {1, 3, 5}) {
    std::uint8_t seed[64] = {1, 2, 3};
    n = der.size();
    if (VESK_KEM_export_private_key_der(level, seed, der.data(), &n) == 0) put(dir, 1, der.data(), n);
    n = pem.size();
    if (VESK_KEM_export_private_key_pem(level, seed, pem.data(), &n) == 0) put(dir, 3, pem.data(), n);
    for (int32_t format : {VESK_KEM_KEY_FORMAT_BOTH, VESK_KEM_KEY_FORMAT_SEED, VESK_KEM_KEY_FORMAT_EXPANDED_KEY}) {
      n = der.size();
      if (VESK_KEM_export_private_key_der_ex(level, format, seed, nullptr, der.data(), &n) == 0)
        put(dir, 21, der.data(), n);
      n = pem.size();
      if (VESK_KEM_export_private_key_pem_ex(level, format, seed, nullptr, pem.data(), &n) == 0)
        put(dir, 23, pem.data(), n);
    }
  }
  // ML-DSA: real key pairs, so the seeded forms regenerate consistently.
  struct Set {
    int32_t (*keypair_internal)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
    std::size_t pk, sk;
  };
  const Set sets[] = {{VESK_MLDSA_ML_DSA_44_keypair_internal, 1312, 2560},
                      {VESK_MLDSA_ML_DSA_65_keypair_internal, 1952, 4032},
                      {VESK_MLDSA_ML_DSA_87_keypair_internal, 2592, 4896}};
  for (const Set &s : sets) {
    std::uint8_t xi[32] = {7};
    std::vector<std::uint8_t> pk(s.pk), sk(s.sk);
    s.keypair_internal(pk.data(), sk.data(), xi);
    n = der.size();
    if (VESK_MLDSA_export_public_key_der(pk.data(), s.pk, der.data(), &n) == 0) put(dir, 4, der.data(), n);
    n = pem.size();
    if (VESK_MLDSA_export_public_key_pem(pk.data(), s.pk, pem.data(), &n) == 0) put(dir, 6, pem.data(), n);
    std::vector<std::uint8_t> both(xi, xi + 32);
    both.insert(both.end(), sk.begin(), sk.end());
    std::vector<std::uint8_t> with_pk(sk);
    with_pk.insert(with_pk.end(), pk.begin(), pk.end());
    for (const auto *key : {&sk, &both, &with_pk}) {
      n = der.size();
      if (VESK_MLDSA_export_private_key_der(key->data(), key->size(), der.data(), &n) == 0) {
        put(dir, 5, der.data(), n);
        put(dir, 9, der.data(), n);
      }
      n = pem.size();
      if (VESK_MLDSA_export_private_key_pem(key->data(), key->size(), pem.data(), &n) == 0) {
        put(dir, 7, pem.data(), n);
        put(dir, 11, pem.data(), n);
      }
      for (int format : {1, 2, 3, 4, 5}) {
        n = der.size();
        if (VESK_MLDSA_export_private_key_der_format(key->data(), key->size(), der.data(), &n, format) == 0) {
          put(dir, 9, der.data(), n);
          put(dir, 5, der.data(), n);
        }
        n = pem.size();
        if (VESK_MLDSA_export_private_key_pem_format(key->data(), key->size(), pem.data(), &n, format) == 0)
          put(dir, 11, pem.data(), n);
      }
    }
  }
  // SLH-DSA: every set through the _ex exports, public and private, DER and PEM.
  for (int32_t set = 1; set <= 12; ++set) {
    std::vector<std::uint8_t> pk(slhdsa_get_public_key_bytes(set), 0x22), sk(slhdsa_get_secret_key_bytes(set), 0x33);
    n = der.size();
    if (VESK_SLHDSA_export_public_key_der_ex(set, pk.data(), pk.size(), der.data(), &n) == 0) {
      put(dir, 12, der.data(), n);
      put(dir, 16, der.data(), n);
    }
    n = der.size();
    if (VESK_SLHDSA_export_private_key_der_ex(set, sk.data(), sk.size(), der.data(), &n) == 0) {
      put(dir, 13, der.data(), n);
      put(dir, 17, der.data(), n);
    }
    n = pem.size();
    if (VESK_SLHDSA_export_public_key_pem_ex(set, pk.data(), pk.size(), pem.data(), &n) == 0) {
      put(dir, 14, pem.data(), n);
      put(dir, 18, pem.data(), n);
    }
    n = pem.size();
    if (VESK_SLHDSA_export_private_key_pem_ex(set, sk.data(), sk.size(), pem.data(), &n) == 0) {
      put(dir, 15, pem.data(), n);
      put(dir, 19, pem.data(), n);
    }
  }
  std::printf("%d seeds\n", counter);
  return 0;
}
