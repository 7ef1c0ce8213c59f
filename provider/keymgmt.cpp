// Key management for every algorithm of the table: generation (from fresh randomness or a given
// seed), import and export of pub, priv and seed, matching, the size and security queries, and
// the encoded public key that TLS key shares travel in.
#include <openssl/core_names.h>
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

// Implements OpenSSL's key management interface over the Key object, with one dispatch table per
// entry of kAlgs. A key starts empty in new_key and is filled by import or set_params, or it comes
// out of gen, with a GenCtx carrying the choices from gen_init and gen_set_params. The functions
// here work out what a selection asks for and which keys may change, and leave key building and
// checking to the key_ and hybrid_ functions. A key takes material once: import and set_params
// refuse one that already holds some. Hybrid keys can be generated and exchange key shares, but
// are not imported, exported or matched.
bool has_signature(const Alg *a) { return a->family == Family::MlDsa || a->family == Family::SlhDsa; }

// ---- Generation -------------------------------------------------------------------------------

struct GenCtx {
  ProvCtx *prov;
  const Alg *alg;
  // The OSSL_KEYMGMT_SELECT_ bits from gen_init; gen reads them to choose between a real key pair
  // and an empty key.
  int selection;
  // Tells a seed given by the caller from the zeroed buffer; without it gen draws random bytes.
  bool has_seed;
  std::uint8_t seed[kMaxSeed];
};

// Runs from gen_init_for and also directly through the dispatch table, so it may be called several
// times on one context; a later seed replaces an earlier one. Null params mean there is nothing to
// set.
int gen_set_params(void *vgen, const OSSL_PARAM params[]) {
  auto *gen = static_cast<GenCtx *>(vgen);
  if (params == nullptr) {
    return 1;
  }
  const OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate_const(params, kParamSeed)) != nullptr) {
    const void *data = nullptr;
    std::size_t len = 0;
    // The exact length check also bounds the copy into gen->seed. If the parameter is not an octet
    // string, len is still 0 and the message reports 0 bytes.
    if (!OSSL_PARAM_get_octet_string_ptr(p, &data, &len) || len != gen->alg->seed_len) {
      return fail(PROV_R_INVALID_SEED_LENGTH, "wrong %s seed length: %zu bytes, expected %zu", gen->alg->name,
                  len, gen->alg->seed_len);
    }
    // The seed is copied because the parameter's memory belongs to the caller and need not last
    // until gen runs.
    std::memcpy(gen->seed, data, len);
    gen->has_seed = true;
  }
  // libssl names the group it asks for; it must be this algorithm.
  if ((p = OSSL_PARAM_locate_const(params, OSSL_PKEY_PARAM_GROUP_NAME)) != nullptr) {
    // Stays null when the parameter is not a UTF-8 string, which is why the message has a
    // substitute for it.
    const char *group = nullptr;
    if (!OSSL_PARAM_get_utf8_string_ptr(p, &group) || std::strcmp(group, gen->alg->name) != 0) {
      return fail(PROV_R_ALGORITHM_MISMATCH, "group %s asked of the %s key management",
                  group == nullptr ? "(none)" : group, gen->alg->name);
    }
  }
  return 1;
}

const OSSL_PARAM *gen_settable_params(void *, void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(kParamSeed, nullptr, 0),
                                      OSSL_PARAM_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

// The common part of the gen_init instances, which differ just in the alg they pass.
void *gen_init_for(void *provctx, const Alg *alg, int selection, const OSSL_PARAM params[]) {
  auto *gen = static_cast<GenCtx *>(OPENSSL_zalloc(sizeof(GenCtx)));
  if (gen == nullptr) {
    return nullptr;
  }
  gen->prov = static_cast<ProvCtx *>(provctx);
  gen->alg = alg;
  gen->selection = selection;
  if (!gen_set_params(gen, params)) {
    // The seed is read before the group name, so a group mismatch can arrive with a seed already
    // in the context; it is wiped along with the memory.
    OPENSSL_clear_free(gen, sizeof(GenCtx));
    return nullptr;
  }
  return gen;
}

// Makes the key in the order seed, key pair, retention policy. The context is only read, so it
// stays with the caller until gen_cleanup. The progress callback is not used.
void *gen(void *vgen, OSSL_CALLBACK *, void *) {
  auto *g = static_cast<GenCtx *>(vgen);
  Key *key = key_new(g->prov, g->alg);
  if (key == nullptr) {
    return nullptr;
  }
  // Parameter generation (libssl's peer key of a group) yields a key without key material.
  if ((g->selection & OSSL_KEYMGMT_SELECT_KEYPAIR) == 0) {
    return key;
  }
  int ok;
  if (g->has_seed) {
    // The seed goes into the key itself, because key_from_seed reads it from there.
    std::memcpy(key->seed, g->seed, g->alg->seed_len);
  } else if (!random_bytes(key->seed, g->alg->seed_len)) {
    fail(PROV_R_FAILED_TO_GENERATE_KEY, "no randomness for the %s seed", g->alg->name);
    key_free(key);
    return nullptr;
  }
  // A hybrid needs a classical key beside the ML-KEM one, so it has its own generator.
  ok = g->alg->family == Family::Hybrid ? hybrid_generate(key) : key_from_seed(key);
  if (!ok) {
    key_free(key);
    return nullptr;
  }
  // Has to come last: the seed is needed to build the pair, and is dropped afterwards if the
  // configuration says not to keep it. The expanded key stays usable without it.
  apply_retain_seed(key);
  return key;
}

// Wipes as it frees, since the context may hold a caller's seed.
void gen_cleanup(void *vgen) { OPENSSL_clear_free(vgen, sizeof(GenCtx)); }

// ---- Life cycle ---------------------------------------------------------------------------------

void free_key(void *key) { key_free(static_cast<Key *>(key)); }

// The decoders hand over a Key* by reference; the loaded key now belongs to the caller.
void *load(const void *reference, std::size_t size) {
  // The reference must be exactly the size of a pointer, because its bytes are read as a Key*
  // below.
  if (reference == nullptr || size != sizeof(Key *)) {
    return nullptr;
  }
  // The constness is cast away to null the slot: once load has taken the key, the decoder's
  // cleanup no longer finds it there and cannot free it a second time.
  Key **slot = static_cast<Key **>(const_cast<void *>(reference));
  Key *key = *slot;
  *slot = nullptr;
  return key;
}

// Reports presence and does no checking of the key. Selection bits other than public and private
// are not looked at, so asking for parameters alone is true for any key that is not null.
int has(const void *vkey, int selection) {
  const auto *key = static_cast<const Key *>(vkey);
  if (key == nullptr) {
    return 0;
  }
  bool ok = true;
  const bool hybrid = key->alg->family == Family::Hybrid;
  if ((selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0) {
    // A hybrid counts as present when both its ML-KEM and its classical part are there.
    ok = ok && key->has_pub && (!hybrid || key->ecdh);
  }
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0) {
    ok = ok && key->has_priv && (!hybrid || key->ecdh);
  }
  return ok;
}

// Two keys match when every part that could be compared is equal and at least one was compared. A
// key with just a public part and one with just a private part share nothing to compare and do not
// match.
int match(const void *va, const void *vb, int selection) {
  const auto *a = static_cast<const Key *>(va);
  const auto *b = static_cast<const Key *>(vb);
  // Hybrid keys are ephemeral key shares: never equal to another.
  if (a->alg != b->alg || a->alg->family == Family::Hybrid) {
    return 0;
  }
  // With no key part selected, the shared algorithm entry tested above is enough.
  if ((selection & OSSL_KEYMGMT_SELECT_KEYPAIR) == 0) {
    return 1;
  }
  bool compared = false;
  // The public parts are compared even if the selection names the private key alone, so two
  // public-only keys can still be matched under that selection.
  if (a->has_pub && b->has_pub) {
    if (CRYPTO_memcmp(a->pub, b->pub, a->alg->pub_len) != 0) {
      return 0;
    }
    compared = true;
  }
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && a->has_priv && b->has_priv) {
    if (CRYPTO_memcmp(a->priv, b->priv, a->alg->priv_len) != 0) {
      return 0;
    }
    compared = true;
  }
  return compared;
}

// The duplicate holds what the selection names and nothing else: with the public part alone, no
// private key, no seed, and for a hybrid only the classical public key.
void *dup(const void *vfrom, int selection) {
  const auto *from = static_cast<const Key *>(vfrom);
  Key *key = key_new(from->prov, from->alg);
  if (key == nullptr) {
    return nullptr;
  }
  const bool want_pub = (selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0;
  const bool want_priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0;
  if (want_pub && from->has_pub) {
    std::memcpy(key->pub, from->pub, sizeof(key->pub));
    key->has_pub = true;
  }
  // The seed travels with the private part, since whoever has it can rebuild the private key.
  // has_seed is copied as it is, so a key whose seed was dropped gives a duplicate without one.
  if (want_priv && from->has_priv) {
    std::memcpy(key->priv, from->priv, sizeof(key->priv));
    std::memcpy(key->seed, from->seed, sizeof(key->seed));
    key->has_priv = true;
    key->has_seed = from->has_seed;
  }
  if (from->ecdh != nullptr && (want_pub || want_priv)) {
    // EVP_PKEY_dup would carry the classical private key along, so a public-only duplicate gets a
    // copy made from the public part.
    key->ecdh =
        want_priv ? EVP_PKEY_dup(from->ecdh) : ecdh_public_copy(from->prov, from->alg->curve, from->ecdh);
    if (key->ecdh == nullptr) {
      key_free(key);
      return nullptr;
    }
  }
  // The prepared form is built anew from the copied bytes, not shared: each Key frees its own, and
  // a shared pointer would be freed twice. A duplicate without material passes here too.
  if (!key_prepare(key)) {
    key_free(key);
    return nullptr;
  }
  return key;
}

// The last argument, OpenSSL's choice between a quick and a full check, is ignored; both run the
// same checks.
int validate(const void *vkey, int selection, int) {
  return key_validate(static_cast<const Key *>(vkey), selection);
}

// ---- Import and export --------------------------------------------------------------------------

const OSSL_PARAM *key_types(int) {
  // One list serves import and export and does not depend on the selection.
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, nullptr, 0),
                                      OSSL_PARAM_octet_string(kParamSeed, nullptr, 0), OSSL_PARAM_END};
  return params;
}

// Finds an octet string parameter and gives a pointer into the caller's memory, without copying.
// The result is valid as long as params is, so callers copy what they keep.
bool octets(const OSSL_PARAM params[], const char *name, const void **data, std::size_t *len) {
  const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, name);
  if (p == nullptr) {
    return false;
  }
  return OSSL_PARAM_get_octet_string_ptr(p, data, len) != 0;
}

// A seed rebuilds the key pair; a private key given beside it, or a public key, must agree. The
// checks of key_set_priv and key_set_pub run; a refused import leaves the key empty.
int import(void *vkey, int selection, const OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  if (a->family == Family::Hybrid) {
    return fail(PROV_R_NOT_SUPPORTED, "%s keys cannot be imported", a->name);
  }
  // Checked before any parameter is read, so a refused second import leaves the existing key
  // untouched; the clearing at the end applies to keys that were empty at the start.
  if (key_has_material(key)) {
    return fail(PROV_R_INVALID_KEY, "%s keys cannot be mutated", family_name(a));
  }
  const void *pub = nullptr, *priv = nullptr, *seed = nullptr;
  std::size_t pub_len = 0, priv_len = 0, seed_len = 0;
  const bool want_priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0;
  const bool want_pub = (selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0;
  const bool got_pub = want_pub && octets(params, OSSL_PKEY_PARAM_PUB_KEY, &pub, &pub_len);
  const bool got_priv = want_priv && octets(params, OSSL_PKEY_PARAM_PRIV_KEY, &priv, &priv_len);
  // A seed is private material, so it is looked up under the private selection. With the public
  // selection alone, a seed or private key among the parameters is ignored.
  const bool got_seed = want_priv && octets(params, kParamSeed, &seed, &seed_len);
  if (!got_pub && !got_priv && !got_seed) {
    return fail(PROV_R_MISSING_KEY, "no %s key material", a->name);
  }
  const auto *pub_bytes = static_cast<const std::uint8_t *>(pub);
  const auto *priv_bytes = static_cast<const std::uint8_t *>(priv);
  int ok = 1;
  if (got_seed) {
    // With seed, private and public key all given, the seed builds the pair, key_match_priv
    // compares the private key, and key_set_pub below finds has_pub set and compares the public
    // key.
    ok = key_set_seed(key, static_cast<const std::uint8_t *>(seed), seed_len) &&
         (!got_priv || key_match_priv(key, priv_bytes, priv_len));
  } else if (got_priv) {
    ok = key_set_priv(key, priv_bytes, priv_len);
  }
  // Must follow the private part. Were the public key stored first, building the pair would
  // overwrite it and a mismatch would go unnoticed.
  if (ok && got_pub) {
    ok = key_set_pub(key, pub_bytes, pub_len);
  }
  if (!ok) {
    // A mismatch can show up after the pair has been built, so everything is removed and the
    // object is empty again.
    key_clear(key);
  }
  return ok;
}

// Hands the selected parts to cb and returns its result. The parameters point straight into the
// key's buffers, so they hold as long as the key is neither changed nor freed.
int export_key(void *vkey, int selection, OSSL_CALLBACK *cb, void *arg) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  if (a->family == Family::Hybrid) {
    return fail(PROV_R_NOT_SUPPORTED, "%s keys cannot be exported", a->name);
  }
  // Room for the public key, the private key, the seed and the end marker, which is the most that
  // can be added below.
  OSSL_PARAM params[4];
  int n = 0;
  if ((selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0 && key->has_pub) {
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, key->pub, a->pub_len);
  }
  if ((selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0 && key->has_priv) {
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PRIV_KEY, key->priv, a->priv_len);
    // The seed has no selection bit of its own and goes out with the private key, if it was
    // retained.
    if (key->has_seed) {
      params[n++] = OSSL_PARAM_construct_octet_string(kParamSeed, key->seed, a->seed_len);
    }
  }
  params[n] = OSSL_PARAM_construct_end();
  return cb(params, arg);
}

// ---- Queries ----------------------------------------------------------------------------------

const OSSL_PARAM *gettable_params(void *) {
  // The same list for all algorithms, though not each one answers all of it: get_params sets the
  // mandatory digest for the signature families and leaves pub, priv and seed unset for hybrids.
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

// Answers the parameters the caller put in the array and passes over the rest. Asking for a key
// part that the key does not hold makes the call fail, though values set before that point remain
// in the array.
int get_params(void *vkey, OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_BITS)) != nullptr && !OSSL_PARAM_set_int(p, a->bits)) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_SECURITY_BITS)) != nullptr &&
      !OSSL_PARAM_set_int(p, a->security_bits)) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_MAX_SIZE)) != nullptr &&
      !OSSL_PARAM_set_int(p, static_cast<int>(a->out_len))) {
    return 0;
  }
  // Signatures over the whole message: no digest may be named (X.509 signing takes this).
  if (has_signature(a) && (p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_MANDATORY_DIGEST)) != nullptr &&
      !OSSL_PARAM_set_utf8_string(p, "")) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY)) != nullptr) {
    // A hybrid's share combines both parts and is not stored in one piece, so it is put together
    // in a local buffer; for the other families the encoded form is the public key itself.
    if (a->family == Family::Hybrid) {
      std::uint8_t share[kMaxPub + 97];
      std::size_t len = 0;
      if (!hybrid_encoded_pub(key, share, sizeof(share), &len) ||
          !OSSL_PARAM_set_octet_string(p, share, len)) {
        return 0;
      }
    } else if (!key->has_pub || !OSSL_PARAM_set_octet_string(p, key->pub, a->pub_len)) {
      return 0;
    }
  }
  // The raw key parts below are not given out for a hybrid. The call still succeeds, and the
  // caller can tell from the unmodified parameters.
  if (a->family == Family::Hybrid) {
    return 1;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_PUB_KEY)) != nullptr &&
      (!key->has_pub || !OSSL_PARAM_set_octet_string(p, key->pub, a->pub_len))) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PKEY_PARAM_PRIV_KEY)) != nullptr &&
      (!key->has_priv || !OSSL_PARAM_set_octet_string(p, key->priv, a->priv_len))) {
    return 0;
  }
  // Fails for a key whose seed was dropped by the retention setting or that was imported without
  // one, even though its private key is complete.
  if ((p = OSSL_PARAM_locate(params, kParamSeed)) != nullptr &&
      (!key->has_seed || !OSSL_PARAM_set_octet_string(p, key->seed, a->seed_len))) {
    return 0;
  }
  return 1;
}

const OSSL_PARAM *settable_params(void *) {
  // The encoded public key is the one thing that can be set on an existing key.
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

// The peer's key share, set on a key without key material (libssl's key of a group). A key that
// holds material is not changed, and a malformed share is refused before anything is written,
// so no encapsulation can start from it and a refused call leaves the key as it was.
int set_params(void *vkey, const OSSL_PARAM params[]) {
  auto *key = static_cast<Key *>(vkey);
  const Alg *a = key->alg;
  const void *data = nullptr;
  std::size_t len = 0;
  // Without a key share among the parameters there is nothing to do, which counts as success.
  if (!octets(params, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, &data, &len)) {
    return 1;
  }
  if (key_has_material(key)) {
    return fail(PROV_R_INVALID_KEY, "%s keys cannot be mutated", family_name(a));
  }
  const auto *in = static_cast<const std::uint8_t *>(data);
  // Both paths take the raw share and its length; for a key that is not a hybrid, key_set_pub
  // checks the length and, for ML-KEM, the coefficient range.
  return a->family == Family::Hybrid ? hybrid_set_encoded_pub(key, in, len) : key_set_pub(key, in, len);
}

// ---- Dispatch tables ------------------------------------------------------------------------------

template <std::size_t I>
void *new_key(void *provctx) {
  // OpenSSL passes just the provider context here, so the algorithm has to be part of the
  // function: each table index gets its own instance.
  return key_new(static_cast<ProvCtx *>(provctx), &kAlgs[I]);
}

// An instance per index for the same reason as new_key; the GenCtx remembers the algorithm, so the
// later generation calls need no template.
template <std::size_t I>
void *gen_init(void *provctx, int selection, const OSSL_PARAM params[]) {
  return gen_init_for(provctx, &kAlgs[I], selection, params);
}

// Dispatch tables hold one generic function pointer type. OpenSSL casts each entry back to the
// type its function id stands for, so an id paired with a function of another signature would
// compile and break at run time.
#define FN(f) reinterpret_cast<void (*)(void)>(f)

// One table per algorithm. new_key and gen_init are the entries that depend on I; the others find
// the algorithm through the Key or GenCtx they are given.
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
                                   {OSSL_FUNC_KEYMGMT_VALIDATE, FN(validate)},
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

// Expands the index sequence into one OSSL_ALGORITHM per entry of kAlgs, in table order, plus one
// for the all-null terminator that OpenSSL stops at.
template <std::size_t... I>
std::array<OSSL_ALGORITHM, sizeof...(I) + 1> make_table(std::index_sequence<I...>) {
  return {OSSL_ALGORITHM{kAlgs[I].names, "provider=vesk", functions<I>, kAlgs[I].name}...,
          OSSL_ALGORITHM{nullptr, nullptr, nullptr, nullptr}};
}

}  // namespace

const OSSL_ALGORITHM *keymgmt_algorithms() {
  // Built on the first call and kept for the life of the process, so the pointer returned stays
  // valid. A new entry in kAlgs is picked up through kAlgTableSize without a change here.
  static const auto table = make_table(std::make_index_sequence<kAlgTableSize>{});
  return table.data();
}

}  // namespace vesk_provider
