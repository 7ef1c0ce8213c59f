// Writes the seed corpora of the harnesses into <root>/<harness>/ (the folders must exist):
//  fuzz_keys: every export of the three families, in the input layout the harness reads
//    (selector, two capacity bytes, armour byte, then the DER or PEM);
//  fuzz_tool_keys: private and public key files the tool writes, for each family;
//  fuzz_mlkem_decaps, fuzz_mldsa_verify, fuzz_slhdsa_verify: the selector bytes of each set and
//    form with no change and with a one-byte change, since those harnesses start from real keys
//    and signatures;
//  fuzz_config: a settings file of each family.
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/keys.h"

namespace {

int counter = 0;

void write(const std::string &dir, const void *bytes, std::size_t len) {
  char name[32];
  std::snprintf(name, sizeof name, "/seed-%03d", counter++);
  std::FILE *f = std::fopen((dir + name).c_str(), "wb");
  if (f == nullptr) {
    return;
  }
  std::fwrite(bytes, 1, len, f);
  std::fclose(f);
}

void write(const std::string &dir, std::initializer_list<unsigned char> bytes) {
  write(dir, std::data(bytes), bytes.size());
}

std::string keys_dir;

void put(const char *, unsigned selector, const void *bytes, std::size_t len) {
  std::vector<unsigned char> input = {static_cast<unsigned char>(selector), 0, 0, 4};
  input.insert(input.end(), static_cast<const unsigned char *>(bytes),
               static_cast<const unsigned char *>(bytes) + len);
  write(keys_dir, input.data(), input.size());
}

void tool_key_files(const std::string &dir) {
  for (const char *name : {"ML-KEM-512", "ML-KEM-768", "ML-KEM-1024", "ML-DSA-44", "ML-DSA-65", "ML-DSA-87",
                           "SLH-DSA-SHA2-128f", "SLH-DSA-SHAKE-128f"}) {
    const tool::Algorithm *a = tool::find_algorithm(name);
    tool::PrivateKey key;
    std::string pem, error;
    if (a == nullptr || !tool::generate_key(*a, key, error)) {
      continue;
    }
    for (tool::KeyFormat format : {tool::KeyFormat::seed, tool::KeyFormat::both, tool::KeyFormat::expanded}) {
      if (tool::private_key_pem(key, format, pem, error)) {
        write(dir, pem.data(), pem.size());
      }
    }
    if (tool::public_key_pem(*a, key.public_key, pem, error)) {
      write(dir, pem.data(), pem.size());
    }
  }
}

void selector_seeds(const std::string &root) {
  // fuzz_mlkem_decaps: set, mode (1 ciphertext, 2 key), offset, then the change.
  for (unsigned char set = 0; set < 3; ++set) {
    write(root + "/fuzz_mlkem_decaps", {set, 0, 0});
    write(root + "/fuzz_mlkem_decaps", {set, 1, 0, 1});
    write(root + "/fuzz_mlkem_decaps", {set, 2, 0, 1});
    write(root + "/fuzz_mlkem_decaps", {set, 2, 255, 0, 1});
  }
  // fuzz_mldsa_verify: set, form, mode, offset, extra, then the change.
  for (unsigned char set = 0; set < 3; ++set) {
    for (unsigned char form = 0; form < 5; ++form) {
      write(root + "/fuzz_mldsa_verify", {set, form, 0, 0, 0});
      write(root + "/fuzz_mldsa_verify", {set, form, 1, 255, 0, 1});
    }
  }
  write(root + "/fuzz_mldsa_verify", {0, 2, 32, 0, 8});
  // fuzz_slhdsa_verify: set, mode, context length; mode 2 starts from the valid signature.
  for (unsigned char set = 0; set < 12; ++set) {
    write(root + "/fuzz_slhdsa_verify", {set, 2, 0});
  }
  for (const char *text : {"enable_512 = 1\nenable_768 = 0\nuse_avx2 = 1\n",
                           "enable_44 = 1\ndeterministic = 1\nenable_context = 0\n",
                           "secure_memory = 1\nverbose = 0\nlog_file = slhdsa.log\n"})
    write(root + "/fuzz_config", text, std::string(text).size());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    return 2;
  }
  const std::string root = argv[1];
  keys_dir = root + "/fuzz_keys";
  const char *dir = keys_dir.c_str();
  tool_key_files(root + "/fuzz_tool_keys");
  selector_seeds(root);
  std::vector<std::uint8_t> der(16384);
  std::vector<char> pem(32768);
  std::uint64_t n;

  // ML-KEM: public keys of every size, a private seed of every level.
  for (std::size_t pk_len : {800, 1184, 1568}) {
    std::vector<std::uint8_t> pk(pk_len, 0x11);
    n = der.size();
    if (VESK_KEM_export_public_key_der(pk.data(), pk_len, der.data(), &n) == 0) {
      put(dir, 0, der.data(), n);
    }
    n = pem.size();
    if (VESK_KEM_export_public_key_pem(pk.data(), pk_len, pem.data(), &n) == 0) {
      put(dir, 2, pem.data(), n);
    }
  }
  for (int level : {1, 3, 5}) {
    std::uint8_t seed[64] = {1, 2, 3};
    n = der.size();
    if (VESK_KEM_export_private_key_der(level, seed, der.data(), &n) == 0) {
      put(dir, 1, der.data(), n);
    }
    n = pem.size();
    if (VESK_KEM_export_private_key_pem(level, seed, pem.data(), &n) == 0) {
      put(dir, 3, pem.data(), n);
    }
    for (int32_t format :
         {VESK_KEM_KEY_FORMAT_BOTH, VESK_KEM_KEY_FORMAT_SEED, VESK_KEM_KEY_FORMAT_EXPANDED_KEY}) {
      n = der.size();
      if (VESK_KEM_export_private_key_der_ex(level, format, seed, nullptr, der.data(), &n) == 0) {
        put(dir, 21, der.data(), n);
      }
      n = pem.size();
      if (VESK_KEM_export_private_key_pem_ex(level, format, seed, nullptr, pem.data(), &n) == 0) {
        put(dir, 23, pem.data(), n);
      }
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
    if (VESK_MLDSA_export_public_key_der(pk.data(), s.pk, der.data(), &n) == 0) {
      put(dir, 4, der.data(), n);
    }
    n = pem.size();
    if (VESK_MLDSA_export_public_key_pem(pk.data(), s.pk, pem.data(), &n) == 0) {
      put(dir, 6, pem.data(), n);
    }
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
        if (VESK_MLDSA_export_private_key_pem_format(key->data(), key->size(), pem.data(), &n, format) == 0) {
          put(dir, 11, pem.data(), n);
        }
      }
    }
  }
  // SLH-DSA: every set through the _ex exports, public and private, DER and PEM.
  for (int32_t set = 1; set <= 12; ++set) {
    std::vector<std::uint8_t> pk(slhdsa_get_public_key_bytes(set), 0x22),
        sk(slhdsa_get_secret_key_bytes(set), 0x33);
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
