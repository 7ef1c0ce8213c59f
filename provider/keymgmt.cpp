// Key management for every algorithm of the table: generation (from fresh randomness or a given
// seed), import and export of pub, priv and seed, matching, the size and security queries, and
// the encoded public key that TLS key shares travel in.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/params.h>

#include <array>
#include <cstring>
#include <utility>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

bool has_signature(const Alg *a) { return a->family == Family::MlDsa || a->family == Family::SlhDsa; }

// ---- Generation -------------------------------------------------------------------------------

struct GenCtx {
  ProvCtx *prov;
  const Alg *alg;
  int selection;
  bool has_seed;
  std::uint8_t seed[kMaxSeed];
};

int gen_set_params(void *vgen, const OSSL_PARAM params[]) {
  auto *gen = static_cast<GenCtx *>(vgen);
  if (params == nullptr) return 1;
  const OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate_const(params, kParamSeed)) != nullptr) {
    const void *data = nullptr;
    std::size_t len = 0;
    if (!OSSL_PARAM_get_octet_string_ptr(p, &data, &len) || len != gen->alg->seed_len)
      return fail("seed of the wrong length");
    std::memcpy(gen->seed, data, len);
    gen->has_seed = true;
  }
  // libssl names the group it asks for; it must be this algorithm.
  if ((p = OSSL_PARAM_locate_const(params, OSSL_PKEY_PARAM_GROUP_NAME)) != nullptr) {
    const char *group = nullptr;
    if (!OSSL_PARAM_get_utf8_string_ptr(p, &group) || std::strcmp(group, gen->alg->name) != 0)
      return fail("group name of another algorithm");
  }
  return 1;
}

const OSSL_PARAM *gen_settable_params(void *, void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(kParamSeed, nullptr, 0),
                                      OSSL_PARAM_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

void *gen_init_for(void *provctx, const Alg *alg, int selection, const OSSL_PARAM params[]) {
  auto *gen = static_cast<GenCtx *>(OPENSSL_zalloc(sizeof(GenCtx)));
  if (gen == nullptr) return nullptr;
  gen->prov = static_cast<ProvCtx *>(provctx);
  gen->alg = alg;
  gen->selection = selection;
  if (!gen_set_params(gen, params)) {
    OPENSSL_clear_free(gen, sizeof(GenCtx));
    return nullptr;
  }
  return gen;
}

void *gen(void *vgen, OSSL_CALLBACK *, void *) {
  auto *g = static_cast<GenCtx *>(vgen);
  Key *key = key_new(g->prov, g->alg);
  if (key == nullptr) return nullptr;
  // Parameter generation (libssl's peer key of a group) yields a key without key material.
  if ((g->selection & OSSL_KEYMGMT_SELECT_KEYPAIR) == 0) return key;
  int ok;
  if (g->has_seed)
    std::memcpy(key->seed, g->seed, g->alg->seed_len);
  else if (!random_bytes(key->seed, g->alg->seed_len)) {
    key_free(key);
    return nullptr;
  }
  ok = g->alg->family == Family::Hybrid ? hybrid_generate(key) : key_from_seed(key);
  if (!ok) {
    key_free(key);
    return nullptr;
  }
  apply_retain_seed(key);
  return key;
}

void gen_cleanup(void *vgen) { OPENSSL_clear_free(vgen, sizeof(GenCtx)); }

// ---- Life cycle ---------------------------------------------------------------------------------

void free_key(void *key) { key_free(static_cast<Key *>(key)); }

// The decoders hand over a Key* by reference; the loaded key now belongs to the caller.
void *load(const void *reference, std::size_t size) {
  if (reference == nullptr || size != sizeof(Key *)) return nullptr;
  Key **slot = static_cast<Key **>(const_cast<void *>(reference));
  Key *key = *slot;
  *slot = nullptr;
  return key;
}

int has(const void *vkey, int selection) {
  const auto *key = static_cast<const Key *>(vkey);
  if (key == nullptr) return 0;
  bool ok = true;
  const bool hybrid = key->alg->family == Family::Hybrid;
  if ((selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0) ok = ok && key->has_pub && (!hybrid || key->ecdh);
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0) ok = ok && key->has_priv && (!hybrid || key->ecdh);
  return ok;
}

int match(const void *va, const void *vb, int selection) {
  const auto *a = static_cast<const Key *>(va);
  const auto *b = static_cast<const Key *>(vb);
  // Hybrid keys are ephemeral key shares: never equal to another.
  if (a->alg != b->alg || a->alg->family == Family::Hybrid) return 0;
  if ((selection & OSSL_KEYMGMT_SELECT_KEYPAIR) == 0) return 1;
  bool compared = false;
  if (a->has_pub && b->has_pub) {
    if (CRYPTO_memcmp(a->pub, b->pub, a->alg->pub_len) != 0) return 0;
    compared = true;
  }
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && a->has_priv && b->has_priv) {
    if (CRYPTO_memcmp(a->priv, b->priv, a->alg->priv_len) != 0) return 0;
    compared = true;
  }
  return compared;
}

void *dup(const void *vfrom, int selection) {
  const auto *from = static_cast<const Key *>(vfrom);
  Key *key = key_new(from->prov, from->alg);
  if (key == nullptr) return nullptr;
  if ((selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0 && from->has_pub) {
    std::memcpy(key->pub, from->pub, sizeof(key->pub));
    key->has_pub = true;
  }
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && from->has_priv) {
    std::memcpy(key->priv, from->priv, sizeof(key->priv));
    std::memcpy(key->seed, from->seed, sizeof(key->seed));
    key->has_priv = true;
    key->has_seed = from->has_seed;
  }
  if (from->ecdh != nullptr && (key->ecdh = EVP_PKEY_dup(from->ecdh)) == nullptr) {
    key_free(key);
    return nullptr;
  }
  return key;
}

// ---- Import and export --------------------------------------------------------------------------

const OSSL_PARAM *key_types(int) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(kParamSeed, nullptr, 0), OSSL_PARAM_END};
  return params;
}

bool octets(const OSSL_PARAM params[], const char *name, const void **data, std::size_t *len) {
  const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, name);
  if (p == nullptr) return false;
  return OSSL_PARAM_get_octet_string_ptr(p, data, len) != 0;
}

// A seed rebuilds the key pair; a private key given beside it, or a public key, must agree.
int import(void *vkey, int selection, const OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  if (a->family == Family::Hybrid) return fail("hybrid keys are not imported");
  const void *pub = nullptr, *priv = nullptr, *seed = nullptr;
  std::size_t pub_len = 0, priv_len = 0, seed_len = 0;
  const bool want_priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0;
  const bool want_pub = (selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0;
  const bool got_pub = want_pub && octets(params, OSSL_PKEY_PARAM_PUB_KEY, &pub, &pub_len);
  const bool got_priv = want_priv && octets(params, OSSL_PKEY_PARAM_PRIV_KEY, &priv, &priv_len);
  const bool got_seed = want_priv && octets(params, kParamSeed, &seed, &seed_len);
  if (!got_pub && !got_priv && !got_seed) return fail("no key material");
  if (got_pub && (pub_len != a->pub_len || (a->family == Family::MlKem &&
                                            !mlkem_pub_ok(static_cast<const std::uint8_t *>(pub), pub_len))))
    return fail("malformed public key");
  if (got_seed) {
    if (seed_len != a->seed_len) return fail("seed of the wrong length");
    std::memcpy(key->seed, seed, seed_len);
    if (!key_from_seed(key)) return fail("key generation from the seed failed");
    if (got_priv && (priv_len != a->priv_len || CRYPTO_memcmp(priv, key->priv, priv_len) != 0)) {
      OPENSSL_cleanse(key->priv, sizeof(key->priv));
      OPENSSL_cleanse(key->seed, sizeof(key->seed));
      key->has_priv = key->has_seed = key->has_pub = false;
      return fail("the private key does not match its seed");
    }
  } else if (got_priv) {
    if (!key_set_priv(key, static_cast<const std::uint8_t *>(priv), priv_len))
      return fail("malformed private key");
  }
  if (got_pub) {
    if (key->has_pub && CRYPTO_memcmp(key->pub, pub, pub_len) != 0) {
      OPENSSL_cleanse(key->priv, sizeof(key->priv));
      OPENSSL_cleanse(key->seed, sizeof(key->seed));
      key->has_priv = key->has_seed = key->has_pub = false;
      return fail("the public key does not match the private key");
    }
    std::memcpy(key->pub, pub, pub_len);
    key->has_pub = true;
  }
  return 1;
}

int export_key(void *vkey, int selection, OSSL_CALLBACK *cb, void *arg) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  if (a->family == Family::Hybrid) return 0;
  OSSL_PARAM params[4];
  int n = 0;
  if ((selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0 && key->has_pub)
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, key->pub, a->pub_len);
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && key->has_priv) {
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, key->priv, a->priv_len);
    if (key->has_seed) params[n++] = OSSL_PARAM_construct_octet_string(kParamSeed, key->seed, a->seed_len);
  }
  params[n] = OSSL_PARAM_construct_end();
  return cb(params, arg);
}

// ---- Queries ----------------------------------------------------------------------------------

const OSSL_PARAM *gettable_params(void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_int(OSSL_PKEY_PARAM_BITS, nullptr),
                                      OSSL_PARAM_int(OSSL_PKEY_PARAM_SECURITY_BITS, nullptr),
                                      OSSL_PARAM_int(OSSL_PKEY_PARAM_MAX_SIZE, nullptr),
                                      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(kParamSeed, nullptr, 0),
                                      OSSL_PARAM_utf8_string(OSSL_PKEY_PARAM_MANDATORY_DIGEST, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

int get_params(void *vkey, OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_BITS)) != nullptr &&
      !OSSL_PARAM_set_int(p, static_cast<int>(8 * a->pub_len)))
    return 0;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_SECURITY_BITS)) != nullptr &&
      !OSSL_PARAM_set_int(p, a->security_bits))
    return 0;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_MAX_SIZE)) != nullptr &&
      !OSSL_PARAM_set_int(p, static_cast<int>(a->out_len)))
    return 0;
  // Signatures over the whole message: no digest may be named (X.509 signing takes this).
  if (has_signature(a) && (p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_MANDATORY_DIGEST)) != nullptr &&
      !OSSL_PARAM_set_utf8_string(p, ""))
    return 0;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY)) != nullptr) {
    if (a->family == Family::Hybrid) {
      std::uint8_t share[kMaxPub + 97];
      std::size_t len = 0;
      if (!hybrid_encoded_pub(key, share, sizeof(share), &len) || !OSSL_PARAM_set_octet_string(p, share, len))
        return 0;
    } else if (!key->has_pub || !OSSL_PARAM_set_octet_string(p, key->pub, a->pub_len)) {
      return 0;
    }
  }
  if (a->family == Family::Hybrid) return 1;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_PUB_KEY)) != nullptr &&
      (!key->has_pub || !OSSL_PARAM_set_octet_string(p, key->pub, a->pub_len)))
    return 0;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_PRIV_KEY)) != nullptr &&
      (!key->has_priv || !OSSL_PARAM_set_octet_string(p, key->priv, a->priv_len)))
    return 0;
  if ((p = OSSL_PARAM_locate(params, kParamSeed)) != nullptr &&
      (!key->has_seed || !OSSL_PARAM_set_octet_string(p, key->seed, a->seed_len)))
    return 0;
  return 1;
}

const OSSL_PARAM *settable_params(void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

// The peer's key share: it replaces whatever the key held. A malformed share is refused here,
// so no encapsulation can start from it.
int set_params(void *vkey, const OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  const void *data = nullptr;
  std::size_t len = 0;
  if (!octets(params, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, &data, &len)) return 1;
  OPENSSL_cleanse(key->priv, sizeof(key->priv));
  OPENSSL_cleanse(key->seed, sizeof(key->seed));
  key->has_priv = key->has_seed = key->has_pub = false;
  const auto *in = static_cast<const std::uint8_t *>(data);
  if (a->family == Family::Hybrid) return hybrid_set_encoded_pub(key, in, len);
  if (len != a->pub_len) return fail("encoded public key of the wrong length");
  if (a->family == Family::MlKem && !mlkem_pub_ok(in, len))
    return fail("ML-KEM public key fails the modulus check");
  std::memcpy(key->pub, in, len);
  key->has_pub = true;
  return 1;
}

// ---- Dispatch tables ------------------------------------------------------------------------------

template <std::size_t I>
void *new_key(void *provctx) {
  return key_new(static_cast<ProvCtx *>(provctx), &kAlgs[I]);
}

template <std::size_t I>
void *gen_init(void *provctx, int selection, const OSSL_PARAM params[]) {
  return gen_init_for(provctx, &kAlgs[I], selection, params);
}

#define FN(f) reinterpret_cast<void (*)(void)>(f)

template <std::size_t I>
const OSSL_DISPATCH functions[] = {{OSSL_FUNC_KEYMGMT_NEW, FN(new_key<I>)},
                                   {OSSL_FUNC_KEYMGMT_FREE, FN(free_key)},
                                   {OSSL_FUNC_KEYMGMT_GEN_INIT, FN(gen_init<I>)},
                                   {OSSL_FUNC_KEYMGMT_GEN_SET_PARAMS, FN(gen_set_params)},
                                   {OSSL_FUNC_KEYMGMT_GEN_SETTABLE_PARAMS, FN(gen_settable_params)},
                                   {OSSL_FUNC_KEYMGMT_GEN, FN(gen)},
                                   {OSSL_FUNC_KEYMGMT_GEN_CLEANUP, FN(gen_cleanup)},
                                   {OSSL_FUNC_KEYMGMT_LOAD, FN(load)},
                                   {OSSL_FUNC_KEYMGMT_HAS, FN(has)},
                                   {OSSL_FUNC_KEYMGMT_MATCH, FN(match)},
                                   {OSSL_FUNC_KEYMGMT_DUP, FN(dup)},
                                   {OSSL_FUNC_KEYMGMT_IMPORT, FN(import)},
                                   {OSSL_FUNC_KEYMGMT_IMPORT_TYPES, FN(key_types)},
                                   {OSSL_FUNC_KEYMGMT_EXPORT, FN(export_key)},
                                   {OSSL_FUNC_KEYMGMT_EXPORT_TYPES, FN(key_types)},
                                   {OSSL_FUNC_KEYMGMT_GET_PARAMS, FN(get_params)},
                                   {OSSL_FUNC_KEYMGMT_GETTABLE_PARAMS, FN(gettable_params)},
                                   {OSSL_FUNC_KEYMGMT_SET_PARAMS, FN(set_params)},
                                   {OSSL_FUNC_KEYMGMT_SETTABLE_PARAMS, FN(settable_params)},
                                   {0, nullptr}};

template <std::size_t... I>
std::array<OSSL_ALGORITHM, sizeof...(I) + 1> make_table(std::index_sequence<I...>) {
  return {OSSL_ALGORITHM{kAlgs[I].names, "provider=vesk", functions<I>, kAlgs[I].name}...,
          OSSL_ALGORITHM{nullptr, nullptr, nullptr, nullptr}};
}

}  // namespace

const OSSL_ALGORITHM *keymgmt_algorithms() {
  static const auto table = make_table(std::make_index_sequence<kAlgTableSize>{});
  return table.data();
}

}  // namespace vesk_provider
