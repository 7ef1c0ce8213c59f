// The library context of the provider benchmarks: the vesk provider from the build tree and
// OpenSSL's default provider beside it, loaded once (null when either fails to load).
#pragma once

#include <openssl/crypto.h>
#include <openssl/provider.h>

inline OSSL_LIB_CTX *provider_libctx() {
  static OSSL_LIB_CTX *libctx = [] {
    OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
    OSSL_PROVIDER_set_default_search_path(ctx, VESK_PROVIDER_DIR);
    if (OSSL_PROVIDER_load(ctx, "vesk") == nullptr || OSSL_PROVIDER_load(ctx, "default") == nullptr)
      return static_cast<OSSL_LIB_CTX *>(nullptr);
    return ctx;
  }();
  return libctx;
}
