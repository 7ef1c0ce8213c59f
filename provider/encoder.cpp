// Encoders of every key: PrivateKeyInfo, EncryptedPrivateKeyInfo and SubjectPublicKeyInfo in DER
// and PEM, and a text dump. PEM text is base64-encoded here, in buffers wiped before release.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pkcs12.h>
#include <openssl/proverr.h>
#include <openssl/x509.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// Serialises one provider key to an OpenSSL core BIO, with each pairing of structure and output
// format built as its own template instance and its own dispatch table. A context made by newctx
// carries the optional cipher and private-key form lists from set_ctx_params to encode. For the
// DER and PEM outputs, encode fills a single wiped buffer, lets encrypt_pki replace its contents
// in place when encryption applies, and then sends it out raw or through write_pem. Text output
// skips that buffer and goes straight to write_text. At the end, encoder_algorithms crosses the
// non-hybrid algorithms with the table of kinds to give the list the provider offers.
enum class Structure { PrivateKeyInfo, EncryptedPrivateKeyInfo, SubjectPublicKeyInfo, Text };
enum class Output { Der, Pem, Text };

// Created from zeroed memory with no constructor run, so every member has to be valid as all zero
// bytes. The context owns cipher, which may be null for no encryption, and only borrows prov.
struct EncCtx {
  ProvCtx *prov;
  EVP_CIPHER *cipher;
  // ml-kem.output_formats / ml-dsa.output_formats set on this context (else the provider's).
  FormList forms[2];
  // Tells "list never set" apart from a list that was parsed; while it is false, encode passes a
  // null list on.
  bool has_forms[2];
};

// The index is shared by this array, forms, has_forms and the f computed in encode: 0 for ML-KEM,
// 1 for ML-DSA. Reordering one of them means reordering all of them.
constexpr const char *kOutputFormats[2] = {"ml-kem.output_formats", "ml-dsa.output_formats"};

// Bounds the plain DER and also the encrypted DER that overwrites it, so it must leave room for
// the salt, IV, algorithm identifiers and padding that encryption adds. A result that does not fit
// is an error, not a truncation.
constexpr std::size_t kBufCap = 16384;

// A buffer of key-file bytes, wiped when it goes.
struct Wiped {
  // Both p and cap stay fixed after construction, while len counts the bytes in use. The
  // destructor wipes all of cap, so leftovers beyond len go too.
  std::uint8_t *p = nullptr;
  std::size_t cap = 0;
  std::size_t len = 0;
  // A failed allocation leaves p null and cap 0, which the destructor accepts; the code that
  // creates the buffer has to test p before writing.
  explicit Wiped(std::size_t n) : p(static_cast<std::uint8_t *>(OPENSSL_malloc(n))), cap(p ? n : 0) {}
  ~Wiped() { OPENSSL_clear_free(p, cap); }
  // A copy would free and wipe the same memory twice.
  Wiped(const Wiped &) = delete;
  Wiped &operator=(const Wiped &) = delete;
};

void *newctx(void *provctx) {
  auto *ctx = static_cast<EncCtx *>(OPENSSL_zalloc(sizeof(EncCtx)));
  if (ctx != nullptr) {
    ctx->prov = static_cast<ProvCtx *>(provctx);
  }
  return ctx;
}

void freectx(void *vctx) {
  auto *ctx = static_cast<EncCtx *>(vctx);
  if (ctx == nullptr) {
    return;
  }
  EVP_CIPHER_free(ctx->cipher);
  OPENSSL_free(ctx);
}

// Parameters that are absent leave the earlier setting alone, so the function can be called
// several times to build up a context. The form lists are handled before the cipher, and the first
// bad one ends the call.
int set_ctx_params(void *vctx, const OSSL_PARAM params[]) {
  auto *ctx = static_cast<EncCtx *>(vctx);
  for (std::size_t f = 0; f < 2; ++f) {
    const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, kOutputFormats[f]);
    const char *list = nullptr;
    if (p == nullptr) {
      continue;
    }
    if (!OSSL_PARAM_get_utf8_string_ptr(p, &list) || !parse_form_list(list, &ctx->forms[f])) {
      return fail(PROV_R_FAILED_TO_SET_PARAMETER, "unknown private-key form in the list");
    }
    // Set only once the list has parsed, since encode takes the flag as leave to use forms[f].
    ctx->has_forms[f] = true;
  }
  const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, OSSL_ENCODER_PARAM_CIPHER);
  if (p == nullptr) {
    return 1;
  }
  const char *name = nullptr, *props = nullptr;
  if (!OSSL_PARAM_get_utf8_string_ptr(p, &name)) {
    return 0;
  }
  // The property query matters only together with a cipher name; sent alone, it is never reached
  // because of the return above.
  if (const OSSL_PARAM *q = OSSL_PARAM_locate_const(params, OSSL_ENCODER_PARAM_PROPERTIES)) {
    if (!OSSL_PARAM_get_utf8_string_ptr(q, &props)) {
      return 0;
    }
  }
  // The old cipher goes before the new name is examined, so a null or empty name switches
  // encryption off instead of keeping the previous choice.
  EVP_CIPHER_free(ctx->cipher);
  ctx->cipher = nullptr;
  if (name == nullptr || name[0] == '\0') {
    return 1;  // no encryption
  }
  ctx->cipher = EVP_CIPHER_fetch(ctx->prov->libctx, name, props);
  return ctx->cipher != nullptr;
}

// Has to list the same names that set_ctx_params looks up, because callers learn from here what
// they may set.
const OSSL_PARAM *settable_ctx_params(void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_utf8_string(OSSL_ENCODER_PARAM_CIPHER, nullptr, 0),
                                      OSSL_PARAM_utf8_string(OSSL_ENCODER_PARAM_PROPERTIES, nullptr, 0),
                                      OSSL_PARAM_utf8_string(kOutputFormats[0], nullptr, 0),
                                      OSSL_PARAM_utf8_string(kOutputFormats[1], nullptr, 0), OSSL_PARAM_END};
  return params;
}

// The usual rule: the most sensitive part the caller asks for decides.
int check_selection(int selection, int mask) {
  // No selection at all means the caller is only asking what is possible, and every structure
  // accepts it.
  if (selection == 0) {
    return 1;
  }
  // The order runs from most to least sensitive and the first part found settles the answer. A key
  // pair selection against the public-key mask, for example, matches the private bit first, finds
  // it missing from the mask and returns 0, so a private key request never ends up as a
  // SubjectPublicKeyInfo.
  for (int part : {OSSL_KEYMGMT_SELECT_PRIVATE_KEY, OSSL_KEYMGMT_SELECT_PUBLIC_KEY,
                   OSSL_KEYMGMT_SELECT_ALL_PARAMETERS}) {
    if ((selection & part) != 0) {
      return (mask & part) != 0;
    }
  }
  return 0;
}

template <Structure S>
int does_selection(void *, int selection) {
  switch (S) {
    case Structure::PrivateKeyInfo:
    case Structure::EncryptedPrivateKeyInfo:
      return check_selection(selection, OSSL_KEYMGMT_SELECT_PRIVATE_KEY);
    case Structure::SubjectPublicKeyInfo:
      return check_selection(selection, OSSL_KEYMGMT_SELECT_PUBLIC_KEY);
    case Structure::Text:
      return check_selection(selection, OSSL_KEYMGMT_SELECT_ALL);
  }
  return 0;
}

// PKCS#8 encryption of a PrivateKeyInfo with the context's cipher and the caller's passphrase.
int encrypt_pki(EncCtx *ctx, Wiped &der, OSSL_PASSPHRASE_CALLBACK *cb, void *cbarg) {
  // The caller, encode, tests the same two conditions again to pick its error code, so the checks
  // in both places have to stay in step.
  if (ctx->cipher == nullptr || cb == nullptr) {
    return 0;
  }
  char pass[1024];
  std::size_t pass_len = 0;
  OSSL_PARAM pw_params[] = {OSSL_PARAM_construct_end()};
  int ok = cb(pass, sizeof(pass), &pass_len, pw_params, cbarg);
  // d2i and i2d advance the pointer they are given, so they get the copies p and q; der.p must
  // keep pointing at the start of the allocation for the destructor.
  const unsigned char *p = der.p;
  PKCS8_PRIV_KEY_INFO *p8 = ok ? d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.len)) : nullptr;
  // With -1 as the algorithm number, OpenSSL uses PBES2 with the given cipher; the null salt and
  // the zero lengths and iteration count ask for its defaults.
  X509_SIG *sig = p8 == nullptr ? nullptr
                                : PKCS8_encrypt_ex(-1, ctx->cipher, pass, static_cast<int>(pass_len), nullptr,
                                                   0, 0, p8, ctx->prov->libctx, nullptr);
  // Runs whether the callback, the parse or the encryption failed, so the passphrase does not stay
  // on the stack.
  OPENSSL_cleanse(pass, sizeof(pass));
  PKCS8_PRIV_KEY_INFO_free(p8);  // frees (and clears) its copy of the key
  if (sig == nullptr) {
    return 0;
  }
  // The first call only measures. The size is compared with the buffer before anything is
  // overwritten, as i2d itself knows no limit.
  const int n = i2d_X509_SIG(sig, nullptr);
  ok = n > 0 && static_cast<std::size_t>(n) <= der.cap;
  if (ok) {
    unsigned char *q = der.p;
    // The plain key is wiped over the whole capacity first, so none of it can remain around the
    // encrypted bytes.
    OPENSSL_cleanse(der.p, der.cap);
    der.len = static_cast<std::size_t>(i2d_X509_SIG(sig, &q));
  }
  X509_SIG_free(sig);
  return ok;
}

int write_pem(OSSL_CORE_BIO *out, const char *label, const Wiped &der) {
  char line[80];
  // The longest label in use, ENCRYPTED PRIVATE KEY, makes a line of 38 characters, well within
  // the 80 bytes.
  int ok = std::snprintf(line, sizeof(line), "-----BEGIN %s-----\n", label) > 0 &&
           core_bio_write(out, line, std::strlen(line));
  // 48 bytes become exactly 64 base64 characters, and as 48 is a multiple of 3, padding can appear
  // only on the last line. A 100-byte structure is cut into 48, 48 and 4 bytes, giving lines of
  // 64, 64 and 8 characters.
  for (std::size_t off = 0; ok && off < der.len; off += 48) {
    const std::size_t n = der.len - off < 48 ? der.len - off : 48;
    const int chars =
        EVP_EncodeBlock(reinterpret_cast<unsigned char *>(line), der.p + off, static_cast<int>(n));
    // Replaces the terminating NUL that EVP_EncodeBlock writes, hence the explicit length in the
    // write below.
    line[chars] = '\n';
    ok = core_bio_write(out, line, static_cast<std::size_t>(chars) + 1);
  }
  // The line held base64 of the key, so it is wiped even when a write failed, and before the
  // buffer is reused for the closing label.
  OPENSSL_cleanse(line, sizeof(line));
  ok = ok && std::snprintf(line, sizeof(line), "-----END %s-----\n", label) > 0 &&
       core_bio_write(out, line, std::strlen(line));
  return ok;
}

int write_hex(OSSL_CORE_BIO *out, const char *title, const std::uint8_t *data, std::size_t len) {
  char line[80];
  int ok =
      std::snprintf(line, sizeof(line), "%s:\n", title) > 0 && core_bio_write(out, line, std::strlen(line));
  // A full line takes 4 spaces, 15 pairs of digits, 15 colons and a newline, 50 characters in all,
  // so line cannot overflow.
  for (std::size_t off = 0; ok && off < len; off += 15) {
    std::size_t pos = 0;
    line[pos++] = ' ', line[pos++] = ' ', line[pos++] = ' ', line[pos++] = ' ';
    for (std::size_t i = off; i < len && i < off + 15; ++i) {
      static const char digits[] = "0123456789abcdef";
      line[pos++] = digits[data[i] >> 4];
      line[pos++] = digits[data[i] & 15];
      // Only the very last byte of the data goes without a colon. With 16 bytes, the first line
      // ends in a colon after its 15th byte and the second holds one bare pair.
      if (i + 1 < len) {
        line[pos++] = ':';
      }
    }
    line[pos++] = '\n';
    ok = core_bio_write(out, line, pos);
  }
  OPENSSL_cleanse(line, sizeof(line));
  return ok;
}

// OpenSSL 3.5's layout and labels, so that `openssl pkey -text` prints the same for a key file
// under either: ML-KEM's seed, dk and ek; ML-DSA's seed, priv and pub; SLH-DSA's priv (the four
// n-byte parts) and pub. Its seed is not printed: it is the start of priv.
int write_text(OSSL_CORE_BIO *out, const Key *key, int selection) {
  const Alg *a = key->alg;
  // When the private part is requested but absent, the dump falls back to the public key and its
  // heading; with neither present nothing is written.
  const bool priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && key->has_priv;
  if (!priv && !key->has_pub) {
    return 0;
  }
  const bool mlkem = a->family == Family::MlKem;
  char line[80];
  std::snprintf(line, sizeof(line), "%s %s:\n", a->name, priv ? "Private-Key" : "Public-Key");
  int ok = core_bio_write(out, line, std::strlen(line));
  if (priv && key->has_seed && a->family != Family::SlhDsa) {
    ok = ok && write_hex(out, "seed", key->seed, a->seed_len);
  }
  if (priv) {
    ok = ok && write_hex(out, mlkem ? "dk" : "priv", key->priv, a->priv_len);
  }
  if (key->has_pub) {
    ok = ok && write_hex(out, mlkem ? "ek" : "pub", key->pub, a->pub_len);
  }
  return ok;
}

template <Structure S, Output O>
int encode(void *vctx, OSSL_CORE_BIO *out, const void *obj, const OSSL_PARAM[], int selection,
           OSSL_PASSPHRASE_CALLBACK *cb, void *cbarg) {
  auto *ctx = static_cast<EncCtx *>(vctx);
  const auto *key = static_cast<const Key *>(obj);
  // Hybrid keys have no file format here, which matches their being skipped in encoder_algorithms.
  if (key == nullptr || key->alg->family == Family::Hybrid) {
    return 0;
  }
  if constexpr (S == Structure::Text) {
    return write_text(out, key, selection);
  } else {
    Wiped der(kBufCap);
    if (der.p == nullptr) {
      return allocation_failed();
    }
    const char *label = "PUBLIC KEY";
    if constexpr (S == Structure::SubjectPublicKeyInfo) {
      // Both encoders report failure as length 0, which is dealt with once, further down, for
      // either branch.
      der.len = encode_spki(key, der.p, der.cap);
    } else {
      const std::size_t f = key->alg->family == Family::MlDsa ? 1 : 0;
      der.len = encode_private_key(key, ctx->has_forms[f] ? &ctx->forms[f] : nullptr, der.p, der.cap);
      label = "PRIVATE KEY";
      // An encrypted structure, or a plain one with a cipher set, is written encrypted.
      if (der.len != 0 && (S == Structure::EncryptedPrivateKeyInfo || ctx->cipher != nullptr)) {
        if (!encrypt_pki(ctx, der, cb, cbarg)) {
          return fail(ctx->cipher == nullptr ? PROV_R_MISSING_CIPHER
                      : cb == nullptr        ? PROV_R_MISSING_PASS
                                             : PROV_R_CIPHER_OPERATION_FAILED,
                      "cannot encrypt the %s private key", key->alg->name);
        }
        label = "ENCRYPTED PRIVATE KEY";
      }
    }
    // Works out why nothing was encoded: the needed half of the key is missing, or it is there but
    // does not go into the requested form.
    if (der.len == 0) {
      if constexpr (S == Structure::SubjectPublicKeyInfo) {
        if (!key->has_pub) {
          return fail(PROV_R_NOT_A_PUBLIC_KEY, "no %s public key to write", key->alg->name);
        }
      } else if (!key->has_priv) {
        return fail(PROV_R_NOT_A_PRIVATE_KEY, "no %s private key to write", key->alg->name);
      }
      return fail(PROV_R_BAD_ENCODING, "the %s key cannot be written in this form", key->alg->name);
    }
    if constexpr (O == Output::Pem) {
      return write_pem(out, label, der);
    }
    return core_bio_write(out, der.p, der.len);
  }
}

// Dispatch tables store every function under one generic pointer type, and the core casts it back
// according to the id beside it. The compiler therefore cannot notice a signature that does not
// match its id.
#define FN(f) reinterpret_cast<void (*)(void)>(f)

// One table per structure and output pair. The extra parentheses around encode<S, O> keep its
// comma from splitting the macro argument, and the zero entry ends the table.
template <Structure S, Output O>
const OSSL_DISPATCH functions[] = {{OSSL_FUNC_ENCODER_NEWCTX, FN(newctx)},
                                   {OSSL_FUNC_ENCODER_FREECTX, FN(freectx)},
                                   {OSSL_FUNC_ENCODER_SET_CTX_PARAMS, FN(set_ctx_params)},
                                   {OSSL_FUNC_ENCODER_SETTABLE_CTX_PARAMS, FN(settable_ctx_params)},
                                   {OSSL_FUNC_ENCODER_DOES_SELECTION, FN((does_selection<S>))},
                                   {OSSL_FUNC_ENCODER_ENCODE, FN((encode<S, O>))},
                                   {0, nullptr}};

struct Kind {
  const char *properties;
  const OSSL_DISPATCH *functions;
};

// OpenSSL picks an encoder by these property strings, so each must agree with the template
// arguments next to it; nothing checks that they do.
const Kind kKinds[] = {
    {"provider=vesk,output=der,structure=PrivateKeyInfo", functions<Structure::PrivateKeyInfo, Output::Der>},
    {"provider=vesk,output=pem,structure=PrivateKeyInfo", functions<Structure::PrivateKeyInfo, Output::Pem>},
    {"provider=vesk,output=der,structure=EncryptedPrivateKeyInfo",
     functions<Structure::EncryptedPrivateKeyInfo, Output::Der>},
    {"provider=vesk,output=pem,structure=EncryptedPrivateKeyInfo",
     functions<Structure::EncryptedPrivateKeyInfo, Output::Pem>},
    {"provider=vesk,output=der,structure=SubjectPublicKeyInfo",
     functions<Structure::SubjectPublicKeyInfo, Output::Der>},
    {"provider=vesk,output=pem,structure=SubjectPublicKeyInfo",
     functions<Structure::SubjectPublicKeyInfo, Output::Pem>},
    {"provider=vesk,output=text", functions<Structure::Text, Output::Text>},
};
constexpr std::size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

// The table is built on the first call and lives for the rest of the process, so the returned
// pointer stays valid.
const OSSL_ALGORITHM *encoder_algorithms() {
  static const auto table = [] {
    // Room for 18 algorithms in 7 kinds plus a terminator, 127 entries. Value initialisation
    // zeroes them all, so the entry after the last one filled ends the list; more than 18
    // non-hybrid algorithms would need a larger array.
    std::array<OSSL_ALGORITHM, 18 * kKindCount + 1> t{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kAlgCount; ++i) {
      if (kAlgs[i].family == Family::Hybrid) {
        continue;
      }
      for (const Kind &k : kKinds) {
        t[n++] = OSSL_ALGORITHM{kAlgs[i].names, k.properties, k.functions, kAlgs[i].name};
      }
    }
    return t;
  }();
  return table.data();
}

}  // namespace vesk_provider
