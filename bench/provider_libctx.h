// The library contexts of the provider benchmarks. The vesk provider comes from the build tree,
// or from OPENSSL_MODULES when that is set (as where the programs run inside another system's
// tree, such as an OpenSSL 3.5 chroot); OpenSSL's default provider is loaded beside it.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdlib>

// A new library context with OpenSSL's default provider, and the vesk provider too when with_vesk
// is set, whose default property query is properties (none when null); null when a provider fails
// to load.
inline OSSL_LIB_CTX *make_provider_libctx(bool with_vesk, const char *properties) {
  OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
  if (ctx == nullptr) return nullptr;
  if (std::getenv("OPENSSL_MODULES") == nullptr)
    OSSL_PROVIDER_set_default_search_path(ctx, VESK_PROVIDER_DIR);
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
