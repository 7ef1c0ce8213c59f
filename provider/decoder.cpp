// Decoders of PrivateKeyInfo and SubjectPublicKeyInfo DER, one per algorithm. A decoder that meets
// another algorithm's key (or anything that is not a key of its own) declines without an error,
// so the next decoder of the chain can try.
#include <openssl/core_names.h>
#include <openssl/core_object.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/params.h>
#include <openssl/proverr.h>

#include <array>
#include <cstring>
#include <utility>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// Key files of the table are far smaller; anything larger is not ours.
constexpr std::size_t kMaxInput = 65536;

enum class Structure { PrivateKeyInfo, SubjectPublicKeyInfo };

struct DecCtx {
  ProvCtx *prov;
  const Alg *alg;
};

template <std::size_t I>
void *newctx(void *provctx) {
  auto *ctx = static_cast<DecCtx *>(OPENSSL_zalloc(sizeof(DecCtx)));
  if (ctx == nullptr) {
    allocation_failed();
    return nullptr;
  }
  ctx->prov = static_cast<ProvCtx *>(provctx);
  ctx->alg = &kAlgs[I];
  return ctx;
}

void freectx(void *ctx) { OPENSSL_free(ctx); }

template <Structure S>
int does_selection(void *, int selection) {
  if (selection == 0) {
    return 1;
  }
  const int mask =
      S == Structure::PrivateKeyInfo ? OSSL_KEYMGMT_SELECT_KEYPAIR : OSSL_KEYMGMT_SELECT_PUBLIC_KEY;
  return (selection & mask) != 0;
}

// Reads the whole input into a buffer that is wiped before it is released. 0 when the input is
// too large to be a key of ours or cannot be read.
std::size_t read_all(OSSL_CORE_BIO *in, std::uint8_t *buf, std::size_t cap) {
  std::size_t len = 0;
  for (;;) {
    std::size_t got = 0;
    if (len == cap) {
      std::uint8_t probe;
      return core_bio_read(in, &probe, 1, &got) && got != 0 ? 0 : len;
    }
    if (!core_bio_read(in, buf + len, cap - len, &got) || got == 0) {
      return len;
    }
    len += got;
  }
}

template <Structure S>
int decode(void *vctx, OSSL_CORE_BIO *in, int selection, OSSL_CALLBACK *data_cb, void *data_cbarg,
           OSSL_PASSPHRASE_CALLBACK *, void *) {
  auto *ctx = static_cast<DecCtx *>(vctx);
  if (!does_selection<S>(ctx, selection)) {
    return 1;
  }
  auto *buf = static_cast<std::uint8_t *>(OPENSSL_malloc(kMaxInput));
  if (buf == nullptr) {
    return allocation_failed();
  }
  const std::size_t len = read_all(in, buf, kMaxInput);
  constexpr bool kPrivate = S == Structure::PrivateKeyInfo;
  if (len == 0 || !names_algorithm(buf, len, ctx->alg, kPrivate)) {
    OPENSSL_clear_free(buf, kMaxInput);
    return 1;  // not ours: decline, no error
  }
  // A key of this algorithm that is malformed or fails a check is an error of its own (0 keeps
  // the error queue; a decline would replace it with OpenSSL's "no supported data").
  const unsigned long last_error = ERR_peek_last_error();
  Key *key = kPrivate ? decode_private_key(ctx->prov, ctx->alg, buf, len)
                      : decode_spki(ctx->prov, ctx->alg, buf, len);
  OPENSSL_clear_free(buf, kMaxInput);
  if (key == nullptr) {
    if (ERR_peek_last_error() == last_error) {
      fail(PROV_R_BAD_ENCODING, "invalid %s %s key file", ctx->alg->name, kPrivate ? "private" : "public");
    }
    return 0;
  }
  int type = OSSL_OBJECT_PKEY;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_int(OSSL_OBJECT_PARAM_TYPE, &type),
      OSSL_PARAM_construct_utf8_string(OSSL_OBJECT_PARAM_DATA_TYPE, const_cast<char *>(ctx->alg->name), 0),
      OSSL_PARAM_construct_octet_string(OSSL_OBJECT_PARAM_REFERENCE, &key, sizeof(key)),
      OSSL_PARAM_construct_end()};
  const int ok = data_cb(params, data_cbarg);
  key_free(key);  // null when the key management took it
  return ok;
}

#define FN(f) reinterpret_cast<void (*)(void)>(f)

template <std::size_t I, Structure S>
const OSSL_DISPATCH functions[] = {{OSSL_FUNC_DECODER_NEWCTX, FN(newctx<I>)},
                                   {OSSL_FUNC_DECODER_FREECTX, FN(freectx)},
                                   {OSSL_FUNC_DECODER_DOES_SELECTION, FN(does_selection<S>)},
                                   {OSSL_FUNC_DECODER_DECODE, FN(decode<S>)},
                                   {0, nullptr}};

template <std::size_t... I>
std::array<OSSL_ALGORITHM, 2 * sizeof...(I) + 1> make_table(std::index_sequence<I...>) {
  return {OSSL_ALGORITHM{kAlgs[I].names, "provider=vesk,input=der,structure=PrivateKeyInfo",
                         functions<I, Structure::PrivateKeyInfo>, kAlgs[I].name}...,
          OSSL_ALGORITHM{kAlgs[I].names, "provider=vesk,input=der,structure=SubjectPublicKeyInfo",
                         functions<I, Structure::SubjectPublicKeyInfo>, kAlgs[I].name}...,
          OSSL_ALGORITHM{nullptr, nullptr, nullptr, nullptr}};
}

}  // namespace

// The 18 algorithms with key files (the hybrids, last in the table, have none).
const OSSL_ALGORITHM *decoder_algorithms() {
  static const auto table = make_table(std::make_index_sequence<18>{});
  return table.data();
}

}  // namespace vesk_provider
