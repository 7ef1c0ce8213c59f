// The vesk provider loaded from the build tree into a library context of its own, beside the
// default provider, for the in-process provider suites.
#pragma once

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <string>
#include <vector>

namespace vesk::test {

class ProviderEnv {
 public:
  static ProviderEnv &get() {
    static ProviderEnv env;
    return env;
  }
  OSSL_LIB_CTX *libctx() const { return libctx_; }
  OSSL_PROVIDER *vesk() const { return vesk_; }

 private:
  ProviderEnv() {
    libctx_ = OSSL_LIB_CTX_new();
    OSSL_PROVIDER_set_default_search_path(libctx_, VESK_PROVIDER_DIR);
    vesk_ = OSSL_PROVIDER_load(libctx_, "vesk");
    default_ = OSSL_PROVIDER_load(libctx_, "default");
  }
  ~ProviderEnv() {
    OSSL_PROVIDER_unload(vesk_);
    OSSL_PROVIDER_unload(default_);
    OSSL_LIB_CTX_free(libctx_);
  }
  OSSL_LIB_CTX *libctx_ = nullptr;
  OSSL_PROVIDER *vesk_ = nullptr;
  OSSL_PROVIDER *default_ = nullptr;
};

inline OSSL_LIB_CTX *libctx() { return ProviderEnv::get().libctx(); }

// The OpenSSL error queue as text (and cleared), for failure messages.
inline std::string ossl_errors() {
  std::string text;
  unsigned long e;
  char buf[256];
  while ((e = ERR_get_error()) != 0) {
    ERR_error_string_n(e, buf, sizeof(buf));
    text += buf;
    text += '\n';
  }
  return text;
}

struct PkeyDeleter {
  void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

// A fresh key of the algorithm (with a seed when given).
inline Pkey generate(const char *alg, const std::vector<unsigned char> *seed = nullptr) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), alg, nullptr));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx.get()) <= 0) return nullptr;
  if (seed != nullptr) {
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string("seed", const_cast<unsigned char *>(seed->data()), seed->size()),
        OSSL_PARAM_construct_end()};
    if (EVP_PKEY_CTX_set_params(ctx.get(), params) <= 0) return nullptr;
  }
  if (EVP_PKEY_keygen(ctx.get(), &key) <= 0) return nullptr;
  return Pkey(key);
}

// A key from raw parameters (pub, priv, seed) through EVP_PKEY_fromdata.
inline Pkey from_data(const char *alg, int selection,
                      const std::vector<std::pair<const char *, std::vector<unsigned char>>> &fields) {
  std::vector<OSSL_PARAM> params;
  for (const auto &[name, bytes] : fields)
    params.push_back(
        OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char *>(bytes.data()), bytes.size()));
  params.push_back(OSSL_PARAM_construct_end());
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), alg, nullptr));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, params.data()) <= 0)
    return nullptr;
  return Pkey(key);
}

inline std::vector<unsigned char> octets(const EVP_PKEY *key, const char *name) {
  std::vector<unsigned char> out(8192);
  std::size_t len = 0;
  if (EVP_PKEY_get_octet_string_param(key, name, out.data(), out.size(), &len) != 1) return {};
  out.resize(len);
  return out;
}

}  // namespace vesk::test
