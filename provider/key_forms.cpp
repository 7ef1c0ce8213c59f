// The private-key forms of ML-KEM and ML-DSA key files, chosen as OpenSSL 3.5 chooses them: the
// provider configuration settings ml-kem.* and ml-dsa.* (output_formats, input_formats,
// retain_seed, prefer_seed), read once when the provider starts, and output_formats per call as an
// encoder parameter. The bare forms (the privateKey OCTET STRING holding the seed or the expanded
// key itself, as earlier drafts wrote them) are written here through OpenSSL's PKCS#8 structure.
#include <openssl/core_dispatch.h>
#include <openssl/crypto.h>
#include <openssl/objects.h>
#include <openssl/params.h>
#include <openssl/x509.h>
#include <strings.h>

#include <cstring>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

constexpr const char *kFormNames[kKeyFormCount] = {"seed-only", "priv-only", "seed-priv", "bare-seed",
                                                   "bare-priv"};
// OpenSSL 3.5's sixth form (the expanded key followed by the public key): accepted in a list and
// skipped, since this provider neither writes nor reads it.
constexpr const char *kSkippedForm = "oqskeypair";

constexpr unsigned kAllForms = (1u << kKeyFormCount) - 1;

KeyFormPolicy default_policy() {
  return KeyFormPolicy{{{KeyForm::SeedOnly, KeyForm::PrivOnly}, 2}, kAllForms, true, true};
}

bool token_is(const char *token, std::size_t len, const char *name) {
  return std::strlen(name) == len && strncasecmp(token, name, len) == 0;
}

void drop_seed(Key *key) {
  OPENSSL_cleanse(key->seed, sizeof(key->seed));
  key->has_seed = false;
}

// The form of a PrivateKeyInfo's privateKey contents, or -1 when it is none of the five (the
// library's older ML-DSA layouts, or no PrivateKeyInfo at all: the strict decoder judges those).
int form_of(const Alg *alg, const std::uint8_t *der, std::size_t len) {
  const unsigned char *p = der;
  PKCS8_PRIV_KEY_INFO *p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(len));
  const unsigned char *inner = nullptr;
  int inner_len = 0;
  int form = -1;
  if (p8 != nullptr && PKCS8_pkey_get0(nullptr, &inner, &inner_len, nullptr, p8) && inner != nullptr) {
    const auto n = static_cast<std::size_t>(inner_len);
    if (n == alg->seed_len + 2 && inner[0] == 0x80) {
      form = static_cast<int>(KeyForm::SeedOnly);
    } else if (n == alg->priv_len + 4 && inner[0] == 0x04) {
      form = static_cast<int>(KeyForm::PrivOnly);
    } else if (n > 2 && inner[0] == 0x30) {
      form = static_cast<int>(KeyForm::SeedPriv);
    } else if (n == alg->seed_len) {
      form = static_cast<int>(KeyForm::BareSeed);
    } else if (n == alg->priv_len) {
      form = static_cast<int>(KeyForm::BarePriv);
    }
  }
  PKCS8_PRIV_KEY_INFO_free(p8);  // clears its copy of the key
  return form;
}

// A PrivateKeyInfo whose privateKey OCTET STRING is the seed or the expanded key itself.
std::size_t encode_bare(const Key *key, KeyForm form, std::uint8_t *out, std::size_t cap) {
  const Alg *a = key->alg;
  const bool seed = form == KeyForm::BareSeed;
  if (!key->has_priv || (seed && !key->has_seed)) {
    return 0;
  }
  const std::size_t n = seed ? a->seed_len : a->priv_len;
  auto *copy = static_cast<unsigned char *>(OPENSSL_malloc(n));
  PKCS8_PRIV_KEY_INFO *p8 = PKCS8_PRIV_KEY_INFO_new();
  ASN1_OBJECT *oid = OBJ_txt2obj(a->oid, 1);
  if (copy == nullptr || p8 == nullptr || oid == nullptr) {
    OPENSSL_free(copy);
    PKCS8_PRIV_KEY_INFO_free(p8);
    ASN1_OBJECT_free(oid);
    return 0;
  }
  std::memcpy(copy, seed ? key->seed : key->priv, n);
  // With no algorithm parameters the call cannot fail; the structure owns oid and copy.
  PKCS8_pkey_set0(p8, oid, 0, V_ASN1_UNDEF, nullptr, copy, static_cast<int>(n));
  const int len = i2d_PKCS8_PRIV_KEY_INFO(p8, nullptr);
  std::size_t written = 0;
  if (len > 0 && (out == nullptr || static_cast<std::size_t>(len) <= cap)) {
    unsigned char *q = out;
    if (out == nullptr || i2d_PKCS8_PRIV_KEY_INFO(p8, &q) == len) {
      written = static_cast<std::size_t>(len);
    }
  }
  PKCS8_PRIV_KEY_INFO_free(p8);  // clears the copy of the key
  return written;
}

}  // namespace

bool parse_form_list(const char *text, FormList *out) {
  FormList list{{}, 0};
  unsigned seen = 0;
  bool any = false;
  for (const char *p = text; *p != '\0';) {
    if (*p == ',' || *p == ' ' || *p == '\t') {
      ++p;
      continue;
    }
    const std::size_t len = std::strcspn(p, ", \t");
    any = true;
    bool known = token_is(p, len, kSkippedForm);
    for (std::size_t f = 0; f < kKeyFormCount && !known; ++f) {
      if (!token_is(p, len, kFormNames[f])) {
        continue;
      }
      known = true;
      if ((seen & (1u << f)) == 0) {
        list.order[list.count++] = static_cast<KeyForm>(f);
      }
      seen |= 1u << f;
    }
    if (!known) {
      return false;
    }
    p += len;
  }
  if (!any) {
    return false;
  }
  *out = list;
  return true;
}

// The boolean words OpenSSL accepts in configuration values.
bool parse_yes_no(const char *text, bool *out) {
  for (const char *word : {"1", "yes", "true", "on"}) {
    if (strcasecmp(text, word) == 0) {
      return *out = true, true;
    }
  }
  for (const char *word : {"0", "no", "false", "off"}) {
    if (strcasecmp(text, word) == 0) {
      return *out = false, true;
    }
  }
  return false;
}

const KeyFormPolicy *form_policy(const ProvCtx *prov, const Alg *alg) {
  if (alg->family == Family::MlKem) {
    return &prov->forms[0];
  }
  if (alg->family == Family::MlDsa) {
    return &prov->forms[1];
  }
  return nullptr;
}

int read_form_settings(ProvCtx *prov, const OSSL_DISPATCH *in) {
  prov->forms[0] = prov->forms[1] = default_policy();
  OSSL_FUNC_core_get_params_fn *get_params = nullptr;
  for (const OSSL_DISPATCH *f = in; f->function_id != 0; ++f) {
    if (f->function_id == OSSL_FUNC_CORE_GET_PARAMS) {
      get_params = OSSL_FUNC_core_get_params(f);
    }
  }
  if (get_params == nullptr) {
    return 1;
  }
  static constexpr const char *kNames[2][4] = {
      {"ml-kem.output_formats", "ml-kem.input_formats", "ml-kem.retain_seed", "ml-kem.prefer_seed"},
      {"ml-dsa.output_formats", "ml-dsa.input_formats", "ml-dsa.retain_seed", "ml-dsa.prefer_seed"}};
  char *values[2][4] = {};
  OSSL_PARAM params[9];
  std::size_t n = 0;
  for (std::size_t f = 0; f < 2; ++f) {
    for (std::size_t i = 0; i < 4; ++i) {
      params[n++] = OSSL_PARAM_construct_utf8_ptr(kNames[f][i], &values[f][i], 0);
    }
  }
  params[n] = OSSL_PARAM_construct_end();
  if (!get_params(prov->handle, params)) {
    return 0;
  }
  for (std::size_t f = 0; f < 2; ++f) {
    KeyFormPolicy &policy = prov->forms[f];
    FormList input{};
    if (values[f][0] != nullptr && !parse_form_list(values[f][0], &policy.output)) {
      return 0;
    }
    if (values[f][1] != nullptr) {
      if (!parse_form_list(values[f][1], &input)) {
        return 0;
      }
      policy.input = 0;
      for (std::size_t i = 0; i < input.count; ++i) {
        policy.input |= 1u << static_cast<unsigned>(input.order[i]);
      }
    }
    if (values[f][2] != nullptr && !parse_yes_no(values[f][2], &policy.retain_seed)) {
      return 0;
    }
    if (values[f][3] != nullptr && !parse_yes_no(values[f][3], &policy.prefer_seed)) {
      return 0;
    }
  }
  return 1;
}

std::size_t encode_private_key(const Key *key, const FormList *forms, std::uint8_t *out, std::size_t cap) {
  const KeyFormPolicy *policy = form_policy(key->prov, key->alg);
  if (policy == nullptr) {
    return encode_pki(key, KeyForm::PrivOnly, out, cap);
  }
  const FormList &list = forms != nullptr ? *forms : policy->output;
  for (std::size_t i = 0; i < list.count; ++i) {
    const KeyForm form = list.order[i];
    // The first form the key can give is written, or the encoding fails: a failure to write it
    // (a refused allocation, say) never falls through to another form.
    const bool seed = form == KeyForm::SeedOnly || form == KeyForm::SeedPriv || form == KeyForm::BareSeed;
    if (!key->has_priv || (seed && !key->has_seed)) {
      continue;
    }
    return form == KeyForm::BareSeed || form == KeyForm::BarePriv ? encode_bare(key, form, out, cap)
                                                                  : encode_pki(key, form, out, cap);
  }
  return 0;
}

Key *decode_private_key(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  const KeyFormPolicy *policy = form_policy(prov, alg);
  if (policy == nullptr) {
    return decode_pki(prov, alg, der, len);
  }
  const int form = form_of(alg, der, len);
  if (form >= 0 && (policy->input & (1u << form)) == 0) {
    return nullptr;
  }
  Key *key = decode_pki(prov, alg, der, len);
  // The library has checked that a seed-priv file's seed gives its expanded key, so "the expanded
  // key is used" comes down to not keeping the seed.
  if (key != nullptr &&
      (!policy->retain_seed || (form == static_cast<int>(KeyForm::SeedPriv) && !policy->prefer_seed))) {
    drop_seed(key);
  }
  return key;
}

void apply_retain_seed(Key *key) {
  const KeyFormPolicy *policy = form_policy(key->prov, key->alg);
  if (policy != nullptr && !policy->retain_seed) {
    drop_seed(key);
  }
}

}  // namespace vesk_provider
