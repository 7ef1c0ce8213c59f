// ML-DSA-65 and ML-KEM-768 in one program three ways: as library calls on prepared keys
// (vesk/prepared.h), and through EVP with keys held by EVP, once with the vesk provider
// (provider=vesk) and once with OpenSSL's default provider (provider=default) where that has the
// algorithms (OpenSSL 3.5 does, Debian 12's 3.0 does not). So the provider's share of the
// library's rate and the library's ratio to OpenSSL's built-in algorithms come from one run.
//
// The library forms are those EVP runs: signing is hedged (32 fresh bytes per signature, drawn
// by the library) over a pool of random 64-byte messages with the empty context, verification
// checks a pool of such signatures, encapsulation draws its 32 bytes. EVP signing is one-shot
// EVP_DigestSign, initialised for every signature as EVP one-shot signing requires; encapsulation
// and decapsulation reuse one initialised context. For reference the program also measures the
// random draw itself, the library's deterministic encapsulation and EVP encapsulation with the
// ikme parameter (the same deterministic form through EVP).
//
// Run on the OpenSSL the program is linked against, or under another one with OPENSSL_MODULES
// naming the folder of the vesk module built for it.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "provider_libctx.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPool = 64, kMessageBytes = 64;
constexpr std::size_t kPk65 = 1952, kSk65 = 4032, kSig65 = 3309;
constexpr std::size_t kEk768 = 1184, kDk768 = 2400, kCt768 = 1088, kSs = 32;
constexpr const char *kIkme = "ikme";  // OSSL_KEM_PARAM_IKME of OpenSSL 3.2 and later

Bytes random_bytes(std::size_t n) {
  Bytes b(n);
  if (RAND_bytes(b.data(), static_cast<int>(n)) != 1) {
    std::abort();
  }
  return b;
}

const std::vector<Bytes> &messages() {
  static const std::vector<Bytes> pool = [] {
    std::vector<Bytes> out;
    for (std::size_t i = 0; i < kPool; ++i) {
      out.push_back(random_bytes(kMessageBytes));
    }
    return out;
  }();
  return pool;
}

// ---- Library calls on prepared keys

struct LibraryDsa {
  VESK_MLDSA_PREPARED *private_key = nullptr, *public_key = nullptr;
  std::vector<Bytes> signatures;
  LibraryDsa() {
    Bytes pk(kPk65), sk(kSk65);
    if (VESK_MLDSA_ML_DSA_65_keypair(pk.data(), sk.data()) != 0) {
      std::abort();
    }
    private_key = VESK_MLDSA_prepare_private_key(3, sk.data(), sk.size(), nullptr);
    public_key = VESK_MLDSA_prepare_public_key(3, pk.data(), pk.size(), nullptr);
    VESK_MLDSA_secure_zero(sk.data(), sk.size());
    if (private_key == nullptr || public_key == nullptr) {
      std::abort();
    }
    for (const Bytes &m : messages()) {
      Bytes sig(kSig65);
      std::uint64_t len = sig.size();
      if (VESK_MLDSA_prepared_sign(private_key, sig.data(), &len, m.data(), m.size(), nullptr, 0, nullptr) !=
          0) {
        std::abort();
      }
      signatures.push_back(sig);
    }
  }
  ~LibraryDsa() {
    VESK_MLDSA_prepared_free(private_key);
    VESK_MLDSA_prepared_free(public_key);
  }
  LibraryDsa(const LibraryDsa &) = delete;
  LibraryDsa &operator=(const LibraryDsa &) = delete;
};

void BM_LibraryMlDsa65Sign(benchmark::State &state) {
  LibraryDsa f;
  Bytes sig(kSig65);
  std::size_t i = 0;
  for (auto _ : state) {
    const Bytes &m = messages()[i++ % kPool];
    std::uint64_t len = sig.size();
    if (VESK_MLDSA_prepared_sign(f.private_key, sig.data(), &len, m.data(), m.size(), nullptr, 0, nullptr) !=
        0) {
      state.SkipWithError("signing failed");
      break;
    }
    benchmark::ClobberMemory();
  }
}

void BM_LibraryMlDsa65Verify(benchmark::State &state) {
  LibraryDsa f;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kPool;
    const Bytes &m = messages()[k], &sig = f.signatures[k];
    if (VESK_MLDSA_prepared_verify(f.public_key, sig.data(), sig.size(), m.data(), m.size(), nullptr, 0) !=
        0) {
      state.SkipWithError("verification failed");
      break;
    }
  }
}

struct LibraryKem {
  VESK_KEM_PREPARED *encaps_key = nullptr, *decaps_key = nullptr;
  Bytes ct = Bytes(kCt768), ss = Bytes(kSs), coins = random_bytes(32);
  LibraryKem() {
    Bytes ek(kEk768), dk(kDk768);
    if (VESK_KEM_keypair_generate(3, ek.data(), dk.data()) != 0) {
      std::abort();
    }
    encaps_key = VESK_KEM_prepare_encapsulation_key(3, ek.data(), ek.size(), nullptr);
    decaps_key = VESK_KEM_prepare_decapsulation_key(3, dk.data(), dk.size(), nullptr);
    VESK_KEM_secure_zero(dk.data(), dk.size());
    if (encaps_key == nullptr || decaps_key == nullptr ||
        VESK_KEM_prepared_encapsulate(encaps_key, ct.data(), ss.data()) != 0) {
      std::abort();
    }
  }
  ~LibraryKem() {
    VESK_KEM_prepared_free(encaps_key);
    VESK_KEM_prepared_free(decaps_key);
  }
  LibraryKem(const LibraryKem &) = delete;
  LibraryKem &operator=(const LibraryKem &) = delete;
};

enum class KemOp { kEncaps, kEncapsDeterministic, kDecaps };

void BM_LibraryMlKem768(benchmark::State &state, KemOp op) {
  LibraryKem f;
  for (auto _ : state) {
    const int rc =
        op == KemOp::kEncaps ? VESK_KEM_prepared_encapsulate(f.encaps_key, f.ct.data(), f.ss.data())
        : op == KemOp::kEncapsDeterministic
            ? VESK_KEM_prepared_encapsulate_derand(f.encaps_key, f.ct.data(), f.ss.data(), f.coins.data())
            : VESK_KEM_prepared_decapsulate(f.decaps_key, f.ss.data(), f.ct.data());
    if (rc != 0) {
      state.SkipWithError("operation failed");
      break;
    }
    benchmark::ClobberMemory();
  }
}

// The draw of 32 bytes that hedged signing and random encapsulation make.
void BM_LibraryRandom32(benchmark::State &state) {
  std::uint8_t buf[32];
  for (auto _ : state) {
    if (VESK_KEM_randombytes(buf, sizeof buf) != 0) {
      state.SkipWithError("no randomness");
      break;
    }
    benchmark::ClobberMemory();
  }
}

// ---- Through EVP

EVP_PKEY *generate(benchmark::State &state, const char *name, const std::string &query) {
  EVP_PKEY *key = nullptr;
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(provider_libctx(), name, query.c_str());
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_generate(ctx, &key) != 1) {
    key = nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  if (key == nullptr) {
    ERR_print_errors_fp(stderr);
    state.SkipWithError("no key from the provider");
  }
  return key;
}

bool sign(EVP_MD_CTX *md, EVP_PKEY *key, const std::string &query, const Bytes &m, Bytes &sig,
          std::size_t &len) {
  len = sig.size();
  return EVP_DigestSignInit_ex(md, nullptr, nullptr, provider_libctx(), query.c_str(), key, nullptr) == 1 &&
         EVP_DigestSign(md, sig.data(), &len, m.data(), m.size()) == 1;
}

void BM_EvpMlDsa65Sign(benchmark::State &state, const std::string &query) {
  EVP_PKEY *key = generate(state, "ML-DSA-65", query);
  if (key == nullptr) {
    return;
  }
  Bytes sig(kSig65);
  std::size_t len = 0;
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  std::size_t i = 0;
  for (auto _ : state) {
    if (!sign(md, key, query, messages()[i++ % kPool], sig, len)) {
      state.SkipWithError("signing failed");
      break;
    }
  }
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(key);
}

void BM_EvpMlDsa65Verify(benchmark::State &state, const std::string &query) {
  EVP_PKEY *key = generate(state, "ML-DSA-65", query);
  if (key == nullptr) {
    return;
  }
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  std::vector<Bytes> signatures;
  for (const Bytes &m : messages()) {
    Bytes sig(kSig65);
    std::size_t len = 0;
    if (!sign(md, key, query, m, sig, len) || len != sig.size()) {
      state.SkipWithError("signing failed");
      break;
    }
    signatures.push_back(sig);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kPool;
    const Bytes &m = messages()[k], &sig = signatures[k];
    if (EVP_DigestVerifyInit_ex(md, nullptr, nullptr, provider_libctx(), query.c_str(), key, nullptr) != 1 ||
        EVP_DigestVerify(md, sig.data(), sig.size(), m.data(), m.size()) != 1) {
      state.SkipWithError("verification failed");
      break;
    }
  }
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(key);
}

void BM_EvpMlKem768(benchmark::State &state, const std::string &query, KemOp op) {
  EVP_PKEY *key = generate(state, "ML-KEM-768", query);
  if (key == nullptr) {
    return;
  }
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(provider_libctx(), key, query.c_str());
  Bytes ct(kCt768), ss(kSs), ikme = random_bytes(32);
  std::size_t ct_len = ct.size(), ss_len = ss.size();
  const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(kIkme, ikme.data(), ikme.size()), OSSL_PARAM_END};
  if (ctx == nullptr ||
      EVP_PKEY_encapsulate_init(ctx, op == KemOp::kEncapsDeterministic ? params : nullptr) != 1 ||
      EVP_PKEY_encapsulate(ctx, ct.data(), &ct_len, ss.data(), &ss_len) != 1 ||
      (op == KemOp::kDecaps && EVP_PKEY_decapsulate_init(ctx, nullptr) != 1)) {
    ERR_print_errors_fp(stderr);
    state.SkipWithError("cannot set up the KEM context");
  }
  for (auto _ : state) {
    ct_len = ct.size();
    ss_len = ss.size();
    const int rc = op == KemOp::kDecaps ? EVP_PKEY_decapsulate(ctx, ss.data(), &ss_len, ct.data(), ct.size())
                                        : EVP_PKEY_encapsulate(ctx, ct.data(), &ct_len, ss.data(), &ss_len);
    if (rc != 1) {
      state.SkipWithError("operation failed");
      break;
    }
  }
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
}

// True when the provider of the query has both algorithms (the default provider of OpenSSL 3.0
// has neither).
bool offers_both(const char *query) {
  EVP_KEYMGMT *dsa = EVP_KEYMGMT_fetch(provider_libctx(), "ML-DSA-65", query);
  EVP_KEYMGMT *kem = EVP_KEYMGMT_fetch(provider_libctx(), "ML-KEM-768", query);
  const bool both = dsa != nullptr && kem != nullptr;
  EVP_KEYMGMT_free(dsa);
  EVP_KEYMGMT_free(kem);
  ERR_clear_error();
  return both;
}

void register_all() {
  auto add = [](const std::string &name, auto fn, auto... args) {
    benchmark::RegisterBenchmark(name.c_str(), fn, args...)->Unit(benchmark::kMicrosecond);
  };
  add("Library/MlDsa65Sign", BM_LibraryMlDsa65Sign);
  add("Library/MlDsa65Verify", BM_LibraryMlDsa65Verify);
  add("Library/MlKem768Encaps", BM_LibraryMlKem768, KemOp::kEncaps);
  add("Library/MlKem768Decaps", BM_LibraryMlKem768, KemOp::kDecaps);
  add("Library/MlKem768EncapsDeterministic", BM_LibraryMlKem768, KemOp::kEncapsDeterministic);
  add("Library/Random32", BM_LibraryRandom32);
  if (provider_libctx() == nullptr) {
    std::fprintf(stderr, "the vesk or the default provider did not load: library calls only\n");
    return;
  }
  for (const char *provider : {"vesk", "default"}) {
    const std::string query = std::string("provider=") + provider;
    if (!offers_both(query.c_str())) {
      continue;
    }
    const std::string prefix = std::string("Evp/") + provider + "/";
    add(prefix + "MlDsa65Sign", BM_EvpMlDsa65Sign, query);
    add(prefix + "MlDsa65Verify", BM_EvpMlDsa65Verify, query);
    add(prefix + "MlKem768Encaps", BM_EvpMlKem768, query, KemOp::kEncaps);
    add(prefix + "MlKem768Decaps", BM_EvpMlKem768, query, KemOp::kDecaps);
    add(prefix + "MlKem768EncapsIkme", BM_EvpMlKem768, query, KemOp::kEncapsDeterministic);
  }
}

}  // namespace

int main(int argc, char **argv) { return run_benchmarks(argc, argv, register_all); }
