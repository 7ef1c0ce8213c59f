// The key checks behind EVP_PKEY_check and its siblings (the key management's validate). Public
// part: lengths and the ML-KEM modulus check. Private part: the FIPS 203 hash check, the seed
// against the expanded key, ML-DSA's tr and t0. Both: the key pair rebuilt from the seed where
// there is one, else ML-KEM encapsulation and decapsulation, or ML-DSA signing and verification.
// SLH-DSA always has its seed (the head of the private key): its pair check recomputes PK.root.
#include <openssl/core_dispatch.h>
#include <openssl/crypto.h>
#include <openssl/proverr.h>

#include <cstring>

#include "provider/provider.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"

namespace vesk_provider {

namespace {

// The ML-KEM part's public-key length (the family's, or the ML-KEM part of a hybrid).
std::size_t mlkem_pub_len(const Alg *a) {
  return a->family == Family::Hybrid ? kem_alg_for_level(a->level)->pub_len : a->pub_len;
}

int check_public(const Key *key) {
  const Alg *a = key->alg;
  if (!key->has_pub) {
    return fail(PROV_R_NOT_A_PUBLIC_KEY, "no %s public key", a->name);
  }
  if ((a->family == Family::MlKem || a->family == Family::Hybrid) &&
      !mlkem_pub_ok(key->pub, mlkem_pub_len(a))) {
    return fail(PROV_R_INVALID_KEY, "%s public key fails the modulus check", a->name);
  }
  return 1;
}

// The key pair the seed gives, compared with the key's expanded key (and public key).
int rebuilt_from_seed(const Key *key, bool with_pub) {
  const Alg *a = key->alg;
  struct Fresh {  // wiped when it goes, with the prepared form key_from_seed makes
    Key key{};
    ~Fresh() {
      key_clear(&key);
      OPENSSL_cleanse(&key, sizeof(key));
    }
  } rebuilt;
  Key *fresh = &rebuilt.key;
  fresh->alg = a;
  fresh->prov = key->prov;
  std::memcpy(fresh->seed, key->seed, a->seed_len);
  int ok = key_from_seed(fresh);
  if (ok && a->family == Family::SlhDsa && CRYPTO_memcmp(fresh->pub, key->pub, a->pub_len) != 0) {
    ok = fail(PROV_R_INVALID_KEY, "%s PK.root is not the root its seeds give", a->name);
  }
  if (ok && CRYPTO_memcmp(fresh->priv, key->priv, a->priv_len) != 0) {
    ok = fail(PROV_R_INVALID_KEY, "%s private key does not match its seed", a->name);
  }
  if (ok && with_pub && CRYPTO_memcmp(fresh->pub, key->pub, mlkem_pub_len(a)) != 0) {
    ok = fail(PROV_R_INVALID_KEY, "%s public key does not match the private key", a->name);
  }
  return ok;
}

int check_private(const Key *key) {
  const Alg *a = key->alg;
  if (!key->has_priv) {
    return fail(PROV_R_NOT_A_PRIVATE_KEY, "no %s private key", a->name);
  }
  switch (a->family) {
    case Family::MlKem:
    case Family::Hybrid:
      if (!mlkem_priv_ok(key, key->priv)) {
        return 0;
      }
      break;
    case Family::MlDsa: {
      std::uint8_t pub[kMaxPub];
      if (!mldsa_pub_from_priv(a, key->priv, pub)) {
        return 0;
      }
      break;
    }
    case Family::SlhDsa:
      // The seed is the head of the private key; PK.root is checked with the pair.
      return 1;
  }
  return !key->has_seed || rebuilt_from_seed(key, false);
}

// ML-KEM without a seed: a secret encapsulated to the public key decapsulates with the private one.
int mlkem_round_trip(const Key *key) {
  const Alg *a = key->alg;
  const std::size_t ek_len = mlkem_pub_len(a);
  if (CRYPTO_memcmp(key->pub, key->priv + (ek_len - 32), ek_len) != 0) {
    return fail(PROV_R_INVALID_KEY, "%s public key does not match the private key", a->name);
  }
  std::uint8_t ct[1568], ss[32], ss2[32];
  int ok = VESK_KEM_encapsulate(a->level, ct, ss, key->pub) == 0 &&
           VESK_KEM_decapsulate(a->level, ss2, ct, key->priv) == 0 && CRYPTO_memcmp(ss, ss2, sizeof(ss)) == 0;
  OPENSSL_cleanse(ss, sizeof(ss));
  OPENSSL_cleanse(ss2, sizeof(ss2));
  if (!ok) {
    return fail(PROV_R_INVALID_KEY, "%s private key does not decapsulate to its public key", a->name);
  }
  return 1;
}

// ML-DSA without a seed: a signature made with the private key verifies with the public key.
int mldsa_round_trip(const Key *key) {
  using Sign = int32_t (*)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                           const uint8_t *, const uint8_t *, int);
  using Verify = int32_t (*)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                             const uint8_t *, int);
  const Alg *a = key->alg;
  const Sign sign = a->level == 2   ? VESK_MLDSA_ML_DSA_44_sign_internal
                    : a->level == 3 ? VESK_MLDSA_ML_DSA_65_sign_internal
                                    : VESK_MLDSA_ML_DSA_87_sign_internal;
  const Verify verify = a->level == 2   ? VESK_MLDSA_ML_DSA_44_verify_internal
                        : a->level == 3 ? VESK_MLDSA_ML_DSA_65_verify_internal
                                        : VESK_MLDSA_ML_DSA_87_verify_internal;
  static const std::uint8_t message[] = "key pair check";
  const std::uint8_t rnd[32] = {0};
  std::uint8_t sig[4627];
  uint64_t sig_len = 0;
  if (sign(sig, &sig_len, message, sizeof(message), nullptr, 0, rnd, key->priv, 0) != 0 ||
      verify(sig, sig_len, message, sizeof(message), nullptr, 0, key->pub, 0) != 0) {
    return fail(PROV_R_INVALID_KEY, "%s signature made with the private key does not verify", a->name);
  }
  return 1;
}

int check_pair(const Key *key) {
  if (key->has_seed) {
    return rebuilt_from_seed(key, true);
  }
  return key->alg->family == Family::MlDsa ? mldsa_round_trip(key) : mlkem_round_trip(key);
}

}  // namespace

int key_validate(const Key *key, int selection) {
  const bool pub = (selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0;
  const bool priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0;
  if (pub && !check_public(key)) {
    return 0;
  }
  if (priv && !check_private(key)) {
    return 0;
  }
  if (pub && priv && !check_pair(key)) {
    return 0;
  }
  if (key->alg->family == Family::Hybrid && (pub || priv)) {
    if (key->ecdh == nullptr) {
      return fail(PROV_R_MISSING_KEY, "no %s classical key", key->alg->name);
    }
    return ecdh_validate(key->prov, key->ecdh, selection);
  }
  return 1;
}

}  // namespace vesk_provider
