// ML-DSA-65 and ML-KEM-768 through EVP with keys held by EVP, on the vesk provider (loaded from
// the build tree): the same operations as prepared_bench measures on the library, so that the
// provider's share of the time shows in one comparison. Signing is one-shot EVP_DigestSign
// (initialised for every signature, as EVP one-shot signing requires) of random 64-byte messages;
// encapsulation and decapsulation reuse one initialised context.
#include <benchmark/benchmark.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

#include "provider_libctx.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

EVP_PKEY *generate(benchmark::State &state, const char *name) {
  OSSL_LIB_CTX *libctx = provider_libctx();
  EVP_PKEY *key = nullptr;
  EVP_PKEY_CTX *ctx = libctx != nullptr ? EVP_PKEY_CTX_new_from_name(libctx, name, "provider=vesk") : nullptr;
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_generate(ctx, &key) != 1) key = nullptr;
  EVP_PKEY_CTX_free(ctx);
  if (key == nullptr) {
    ERR_print_errors_fp(stderr);
    state.SkipWithError("no key from the vesk provider");
  }
  return key;
}

void BM_ProviderMlDsa65Sign(benchmark::State &state) {
  EVP_PKEY *key = generate(state, "ML-DSA-65");
  if (key == nullptr) return;
  std::vector<Bytes> messages(64, Bytes(64));
  for (Bytes &m : messages) RAND_bytes(m.data(), static_cast<int>(m.size()));
  Bytes sig(3309);
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  std::size_t i = 0;
  for (auto _ : state) {
    const Bytes &m = messages[i++ % messages.size()];
    std::size_t len = sig.size();
    if (EVP_DigestSignInit_ex(md, nullptr, nullptr, provider_libctx(), "provider=vesk", key, nullptr) != 1 ||
        EVP_DigestSign(md, sig.data(), &len, m.data(), m.size()) != 1) {
      state.SkipWithError("signing failed");
      break;
    }
  }
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(key);
}

void BM_ProviderMlDsa65Verify(benchmark::State &state) {
  EVP_PKEY *key = generate(state, "ML-DSA-65");
  if (key == nullptr) return;
  Bytes m(64, 0x3C), sig(3309);
  std::size_t len = sig.size();
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  if (EVP_DigestSignInit_ex(md, nullptr, nullptr, provider_libctx(), "provider=vesk", key, nullptr) != 1 ||
      EVP_DigestSign(md, sig.data(), &len, m.data(), m.size()) != 1)
    state.SkipWithError("signing failed");
  for (auto _ : state) {
    if (EVP_DigestVerifyInit_ex(md, nullptr, nullptr, provider_libctx(), "provider=vesk", key, nullptr) !=
            1 ||
        EVP_DigestVerify(md, sig.data(), len, m.data(), m.size()) != 1) {
      state.SkipWithError("verification failed");
      break;
    }
  }
  EVP_MD_CTX_free(md);
  EVP_PKEY_free(key);
}

void BM_ProviderMlKem768(benchmark::State &state, bool decaps) {
  EVP_PKEY *key = generate(state, "ML-KEM-768");
  if (key == nullptr) return;
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(provider_libctx(), key, "provider=vesk");
  Bytes ct(1088), ss(32);
  std::size_t ct_len = ct.size(), ss_len = ss.size();
  if (ctx == nullptr || EVP_PKEY_encapsulate_init(ctx, nullptr) != 1 ||
      EVP_PKEY_encapsulate(ctx, ct.data(), &ct_len, ss.data(), &ss_len) != 1 ||
      (decaps && EVP_PKEY_decapsulate_init(ctx, nullptr) != 1))
    state.SkipWithError("cannot set up the KEM context");
  for (auto _ : state) {
    ct_len = ct.size();
    ss_len = ss.size();
    const int rc = decaps ? EVP_PKEY_decapsulate(ctx, ss.data(), &ss_len, ct.data(), ct.size())
                          : EVP_PKEY_encapsulate(ctx, ct.data(), &ct_len, ss.data(), &ss_len);
    if (rc != 1) {
      state.SkipWithError("operation failed");
      break;
    }
  }
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
}

BENCHMARK(BM_ProviderMlDsa65Sign)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProviderMlDsa65Verify)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProviderMlKem768, encaps, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProviderMlKem768, decaps, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
