// The vesk provider loaded from the build tree into a library context of its own, beside the
// default provider, for the in-process provider suites.
#pragma once

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/vectors.h"

namespace vesk::test {

// Wraps OpenSSL's EVP, encoder and decoder calls so that tests can make, import, export and use
// keys with little set-up. One process-wide object owns the library context, which key creation,
// decoding and encapsulation all reach through libctx(). Keys and operation contexts are held in
// owning pointers, so early returns release them. Failure shows up as a null key, an empty
// container or false, with the reason left in OpenSSL's error queue for ossl_errors() to collect.
class ProviderEnv {
 public:
  static ProviderEnv &get() {
    // Built on the first call and shared by all later ones, so the providers are loaded once per
    // process.
    static ProviderEnv env;
    return env;
  }
  OSSL_LIB_CTX *libctx() const { return libctx_; }
  OSSL_PROVIDER *vesk() const { return vesk_; }

 private:
  ProviderEnv() {
    libctx_ = OSSL_LIB_CTX_new();
    // The path must be set before the load by name below, which searches it for the module.
    OSSL_PROVIDER_set_default_search_path(libctx_, VESK_PROVIDER_DIR);
    vesk_ = OSSL_PROVIDER_load(libctx_, "vesk");
    // Loading any provider explicitly turns off OpenSSL's automatic fallback to the default one,
    // so it has to be loaded by name as well.
    default_ = OSSL_PROVIDER_load(libctx_, "default");
  }
  ~ProviderEnv() {
    // The providers belong to the context, so they are unloaded before it is freed.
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
  // ERR_get_error removes the oldest entry of the calling thread's queue, so the text runs from
  // oldest to newest and a second call returns an empty string.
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
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx.get()) <= 0) {
    return nullptr;
  }
  if (seed != nullptr) {
    // The parameter only points at the seed bytes, hence the const_cast; the settings are applied
    // after keygen_init because they belong to the operation it starts.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_octet_string("seed", const_cast<unsigned char *>(seed->data()), seed->size()),
        OSSL_PARAM_construct_end()};
    if (EVP_PKEY_CTX_set_params(ctx.get(), params) <= 0) {
      return nullptr;
    }
  }
  if (EVP_PKEY_keygen(ctx.get(), &key) <= 0) {
    return nullptr;
  }
  return Pkey(key);
}

// A key from raw parameters (pub, priv, seed) through EVP_PKEY_fromdata.
inline Pkey from_data(const char *alg, int selection,
                      const std::vector<std::pair<const char *, std::vector<unsigned char>>> &fields) {
  std::vector<OSSL_PARAM> params;
  // Bound by reference because each OSSL_PARAM keeps a pointer into the bytes; a loop copy would
  // be gone before fromdata reads it.
  for (const auto &[name, bytes] : fields) {
    params.push_back(
        OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char *>(bytes.data()), bytes.size()));
  }
  params.push_back(OSSL_PARAM_construct_end());
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), alg, nullptr));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, params.data()) <= 0) {
    return nullptr;
  }
  return Pkey(key);
}

inline std::vector<unsigned char> octets(const EVP_PKEY *key, const char *name) {
  // A value longer than 8192 bytes makes the query fail and gives an empty vector, the same result
  // as a missing parameter.
  std::vector<unsigned char> out(8192);
  std::size_t len = 0;
  if (EVP_PKEY_get_octet_string_param(key, name, out.data(), out.size(), &len) != 1) {
    return {};
  }
  out.resize(len);
  return out;
}

// Key files through OSSL_ENCODER / OSSL_DECODER.
inline std::string encode(EVP_PKEY *key, int selection, const char *type, const char *structure,
                          const char *pass = nullptr) {
  OSSL_ENCODER_CTX *ctx = OSSL_ENCODER_CTX_new_for_pkey(key, selection, type, structure, nullptr);
  unsigned char *data = nullptr;
  std::size_t len = 0;
  // Without a passphrase no cipher is set and a private key is written unencrypted.
  if (ctx != nullptr && pass != nullptr) {
    OSSL_ENCODER_CTX_set_cipher(ctx, "AES-256-CBC", nullptr);
    OSSL_ENCODER_CTX_set_passphrase(ctx, reinterpret_cast<const unsigned char *>(pass), std::strlen(pass));
  }
  // With data null on entry, the encoder allocates the buffer itself and the caller must free it.
  const bool ok = ctx != nullptr && OSSL_ENCODER_to_data(ctx, &data, &len) == 1;
  OSSL_ENCODER_CTX_free(ctx);
  // Built with an explicit length because DER output may contain zero bytes.
  std::string out = ok ? std::string(reinterpret_cast<char *>(data), len) : std::string();
  OPENSSL_free(data);
  return out;
}

inline Pkey decode(const std::string &data, int selection, const char *type, const char *keytype = nullptr,
                   const char *pass = nullptr) {
  EVP_PKEY *key = nullptr;
  // The context keeps the address of key and writes the result there; a null keytype accepts any
  // key type.
  OSSL_DECODER_CTX *ctx =
      OSSL_DECODER_CTX_new_for_pkey(&key, type, nullptr, keytype, selection, libctx(), nullptr);
  if (ctx != nullptr && pass != nullptr) {
    OSSL_DECODER_CTX_set_passphrase(ctx, reinterpret_cast<const unsigned char *>(pass), std::strlen(pass));
  }
  // The decoder advances this pointer and lowers len as it consumes input, so both are local
  // copies.
  const auto *p = reinterpret_cast<const unsigned char *>(data.data());
  std::size_t len = data.size();
  const bool ok = ctx != nullptr && OSSL_DECODER_from_data(ctx, &p, &len) == 1;
  OSSL_DECODER_CTX_free(ctx);
  if (!ok) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return Pkey(key);
}

// The server side of a key share: a parameter-only key of the group with the peer's share set.
inline Pkey peer_key(const char *alg, const Bytes &share) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), alg, nullptr));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_paramgen_init(ctx.get()) <= 0 || EVP_PKEY_paramgen(ctx.get(), &key) <= 0) {
    return nullptr;
  }
  // Owned before the share is set, so a rejected share also frees the key.
  Pkey peer(key);
  if (EVP_PKEY_set1_encoded_public_key(peer.get(), share.data(), share.size()) != 1) {
    return nullptr;
  }
  return peer;
}

// Encapsulates to the key; false (with the buffers left as they were) on failure.
inline bool encapsulate(EVP_PKEY *key, Bytes &ct, Bytes &ss, const Bytes *ikme = nullptr) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  // Both entries start as terminators: without ikme the list is empty, and with it the second
  // entry still ends the list.
  OSSL_PARAM params[2] = {OSSL_PARAM_construct_end(), OSSL_PARAM_construct_end()};
  if (ikme != nullptr) {
    params[0] =
        OSSL_PARAM_construct_octet_string("ikme", const_cast<unsigned char *>(ikme->data()), ikme->size());
  }
  std::size_t ct_len = 0, ss_len = 0;
  // The first encapsulate call passes null outputs and only reports sizes. If it reports 1088 for
  // a ct of 1000 bytes, the function returns false before anything is written.
  if (ctx == nullptr || EVP_PKEY_encapsulate_init(ctx.get(), params) <= 0 ||
      EVP_PKEY_encapsulate(ctx.get(), nullptr, &ct_len, nullptr, &ss_len) <= 0 || ct_len > ct.size() ||
      ss_len > ss.size()) {
    return false;
  }
  // The lengths go in as buffer capacities and come back as bytes written, so they are reset from
  // the sizes just queried.
  ct_len = ct.size(), ss_len = ss.size();
  if (EVP_PKEY_encapsulate(ctx.get(), ct.data(), &ct_len, ss.data(), &ss_len) <= 0) {
    return false;
  }
  ct.resize(ct_len);
  ss.resize(ss_len);
  return true;
}

inline bool decapsulate(EVP_PKEY *key, const Bytes &ct, Bytes &ss) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t len = 0;
  // The same size query as in encapsulate: ss must arrive large enough for the secret and is cut
  // to its real length at the end.
  if (ctx == nullptr || EVP_PKEY_decapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_decapsulate(ctx.get(), nullptr, &len, ct.data(), ct.size()) <= 0 || len > ss.size()) {
    return false;
  }
  len = ss.size();
  if (EVP_PKEY_decapsulate(ctx.get(), ss.data(), &len, ct.data(), ct.size()) <= 0) {
    return false;
  }
  ss.resize(len);
  return true;
}

inline Bytes encoded_pub(EVP_PKEY *key) {
  unsigned char *pub = nullptr;
  // Returns 0 on failure, which makes the range below empty; on success the buffer is the caller's
  // to free once copied.
  const std::size_t len = EVP_PKEY_get1_encoded_public_key(key, &pub);
  Bytes out(pub, pub + len);
  OPENSSL_free(pub);
  return out;
}

}  // namespace vesk::test
