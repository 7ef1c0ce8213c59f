// What the provider benchmarks share: their library contexts, and a main that registers the
// benchmarks once the command line is read. The vesk provider comes from the build tree, or from
// OPENSSL_MODULES when that is set (as where the programs run inside another system's tree, such
// as an OpenSSL 3.5 chroot); OpenSSL's default provider is loaded beside it.
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdlib>

// A new library context with OpenSSL's default provider, and the vesk provider too when with_vesk
// is set, whose default property query is properties (none when null); null when a provider fails
// to load.
inline OSSL_LIB_CTX *make_provider_libctx(bool with_vesk, const char *properties) {
  OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
  if (ctx == nullptr) {
    return nullptr;
  }
  if (std::getenv("OPENSSL_MODULES") == nullptr) {
    OSSL_PROVIDER_set_default_search_path(ctx, VESK_PROVIDER_DIR);
  }
  if ((with_vesk && OSSL_PROVIDER_load(ctx, "vesk") == nullptr) ||
      OSSL_PROVIDER_load(ctx, "default") == nullptr ||
      (properties != nullptr && EVP_set_default_properties(ctx, properties) != 1)) {
    OSSL_LIB_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

// The context both providers serve, loaded once, with no preference between them.
inline OSSL_LIB_CTX *provider_libctx() {
  static OSSL_LIB_CTX *libctx = make_provider_libctx(true, nullptr);
  return libctx;
}

// The body of a benchmark program's main: its benchmarks are registered by register_all, which
// may ask which providers load and what they offer.
inline int run_benchmarks(int argc, char **argv, void (*register_all)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
