// SubjectPublicKeyInfo and PrivateKeyInfo DER through the library's key-file functions; ML-KEM and
// ML-DSA private keys in the standard choice the caller names.
#include <openssl/crypto.h>
#include <openssl/x509.h>

#include <cstring>

#include "provider/provider.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace vesk_provider {

namespace {

// Large enough for every key file of the table (ML-DSA-87 with seed, expanded and public key).
constexpr std::size_t kDerCap = 16384;

struct DerBuffer {
  std::uint8_t bytes[kDerCap];
  ~DerBuffer() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
};

std::size_t deliver(const std::uint8_t *der, std::size_t len, std::uint8_t *out, std::size_t cap) {
  if (out == nullptr) return len;
  if (cap < len) return 0;
  std::memcpy(out, der, len);
  return len;
}

}  // namespace

// The file is exactly one DER SEQUENCE (definite, minimal length), with nothing after it.
bool one_sequence(const std::uint8_t *der, std::size_t len) {
  if (len < 2 || der[0] != 0x30) return false;
  std::size_t body = der[1], header = 2;
  if (body >= 0x80) {
    const std::size_t n = body & 0x7F;
    if (n == 0 || n > 3 || len < 2 + n || der[2] == 0) return false;
    body = 0;
    for (std::size_t i = 0; i < n; ++i) body = (body << 8) | der[2 + i];
    if (body < 0x80 || (n > 1 && body < (std::size_t{1} << (8 * (n - 1))))) return false;
    header += n;
  }
  return header + body == len;
}

std::size_t encode_spki(const Key *key, std::uint8_t *out, std::size_t cap) {
  const Alg *a = key->alg;
  if (!key->has_pub || a->family == Family::Hybrid) return 0;
  DerBuffer der;
  uint64_t len = sizeof(der.bytes);
  int32_t status = -1;
  switch (a->family) {
    case Family::MlKem:
      status = VESK_KEM_export_public_key_der(key->pub, a->pub_len, der.bytes, &len);
      break;
    case Family::MlDsa:
      status = VESK_MLDSA_export_public_key_der(key->pub, a->pub_len, der.bytes, &len);
      break;
    case Family::SlhDsa:
      status = VESK_SLHDSA_export_public_key_der_ex(a->level, key->pub, a->pub_len, der.bytes, &len);
      break;
    case Family::Hybrid:
      break;
  }
  return status == 0 ? deliver(der.bytes, len, out, cap) : 0;
}

std::size_t encode_pki(const Key *key, KeyForm form, std::uint8_t *out, std::size_t cap) {
  const Alg *a = key->alg;
  if (!key->has_priv || a->family == Family::Hybrid) return 0;
  const bool seed = form == KeyForm::SeedOnly || form == KeyForm::SeedPriv;
  if (a->family != Family::SlhDsa &&
      ((seed && !key->has_seed) || form == KeyForm::BareSeed || form == KeyForm::BarePriv))
    return 0;
  DerBuffer der;
  uint64_t len = sizeof(der.bytes);
  int32_t status = -1;
  switch (a->family) {
    case Family::MlKem: {
      const int32_t choice = form == KeyForm::SeedOnly   ? VESK_KEM_KEY_FORMAT_SEED
                             : form == KeyForm::SeedPriv ? VESK_KEM_KEY_FORMAT_BOTH
                                                         : VESK_KEM_KEY_FORMAT_EXPANDED_KEY;
      status = VESK_KEM_export_private_key_der_ex(a->level, choice, seed ? key->seed : nullptr, key->priv,
                                                  der.bytes, &len);
      break;
    }
    case Family::MlDsa:
      if (seed) {
        DerBuffer both;  // the seed followed by the expanded key, of which the form's parts are written
        std::memcpy(both.bytes, key->seed, 32);
        std::memcpy(both.bytes + 32, key->priv, a->priv_len);
        status = VESK_MLDSA_export_private_key_der_format(
            both.bytes, 32 + a->priv_len, der.bytes, &len,
            form == KeyForm::SeedOnly ? VESK_MLDSA_KEY_FORMAT_SEED : VESK_MLDSA_KEY_FORMAT_BOTH);
      } else {
        status = VESK_MLDSA_export_private_key_der_format(key->priv, a->priv_len, der.bytes, &len,
                                                          VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY);
      }
      break;
    case Family::SlhDsa:
      status = VESK_SLHDSA_export_private_key_der_ex(a->level, key->priv, a->priv_len, der.bytes, &len);
      break;
    case Family::Hybrid:
      break;
  }
  return status == 0 ? deliver(der.bytes, len, out, cap) : 0;
}

Key *decode_spki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  if (!one_sequence(der, len)) return nullptr;
  std::uint8_t pub[kMaxPub];
  uint64_t pub_len = sizeof(pub);
  int32_t set_id = 0;
  int32_t status = -1;
  switch (alg->family) {
    case Family::MlKem:
      status = VESK_KEM_import_public_key_der(der, len, pub, &pub_len);
      break;
    case Family::MlDsa:
      status = VESK_MLDSA_import_public_key_der(der, len, pub, &pub_len);
      break;
    case Family::SlhDsa:
      status = VESK_SLHDSA_import_public_key_der_ex(der, len, pub, &pub_len, &set_id);
      if (set_id != alg->level) status = -1;
      break;
    case Family::Hybrid:
      break;
  }
  if (status != 0 || pub_len != alg->pub_len) return nullptr;
  if (alg->family == Family::MlKem && !mlkem_pub_ok(pub, pub_len)) return nullptr;
  Key *key = key_new(prov, alg);
  if (key == nullptr) return nullptr;
  std::memcpy(key->pub, pub, pub_len);
  key->has_pub = true;
  return key;
}

namespace {

// The 32-byte ML-DSA seed inside a PrivateKeyInfo the library has already accepted: the seed
// choice (80 20 xi), the both choice (30 82 LL LL 04 20 xi 04 82 ...), or the library's plain
// layout of the seed followed by the expanded key. Null when the file holds no seed (the library
// returns the expanded key, not the seed).
const std::uint8_t *mldsa_seed_in(const PKCS8_PRIV_KEY_INFO *p8, std::size_t priv_len) {
  const unsigned char *inner = nullptr;
  int inner_len = 0;
  if (!PKCS8_pkey_get0(nullptr, &inner, &inner_len, nullptr, p8) || inner == nullptr) return nullptr;
  const auto n = static_cast<std::size_t>(inner_len);
  if (n == 34 && inner[0] == 0x80 && inner[1] == 0x20) return inner + 2;
  if (n == priv_len + 42 && inner[0] == 0x30 && inner[1] == 0x82 && inner[4] == 0x04 && inner[5] == 0x20)
    return inner + 6;
  if (n == priv_len + 32) return inner;
  return nullptr;
}

Key *decode_mldsa_pki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  Key *key = key_new(prov, alg);
  if (key == nullptr) return nullptr;
  uint64_t sk_len = sizeof(key->priv), pk_len = sizeof(key->pub);
  if (VESK_MLDSA_import_private_key_der_format(der, len, key->priv, &sk_len, key->pub, &pk_len) != 0 ||
      sk_len != alg->priv_len) {
    key_free(key);
    return nullptr;
  }
  key->has_priv = true;
  key->has_pub = pk_len == alg->pub_len;
  const unsigned char *p = der;
  PKCS8_PRIV_KEY_INFO *p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(len));
  const std::uint8_t *seed = p8 == nullptr ? nullptr : mldsa_seed_in(p8, alg->priv_len);
  bool ok = true;
  if (seed != nullptr) {
    // Keep the seed, so the key is written back in the seed choice; it must give the same key.
    Key *fresh = key_new(prov, alg);
    ok = fresh != nullptr;
    if (ok) {
      std::memcpy(fresh->seed, seed, 32);
      ok = key_from_seed(fresh) && CRYPTO_memcmp(fresh->priv, key->priv, alg->priv_len) == 0 &&
           (!key->has_pub || CRYPTO_memcmp(fresh->pub, key->pub, alg->pub_len) == 0);
    }
    if (ok) {
      key_free(key);
      key = fresh;
    } else {
      key_free(fresh);
    }
  }
  PKCS8_PRIV_KEY_INFO_free(p8);
  if (!ok) {
    key_free(key);
    return nullptr;
  }
  return key;
}

}  // namespace

Key *decode_pki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  if (!one_sequence(der, len)) return nullptr;
  switch (alg->family) {
    case Family::MlKem: {
      // Any of the three choices; the library has checked that seed and expanded key agree.
      Key *key = key_new(prov, alg);
      if (key == nullptr) return nullptr;
      int32_t level = 0, format = 0;
      uint64_t dk_len = alg->priv_len;
      DerBuffer dk;
      const bool ok =
          VESK_KEM_import_private_key_der_ex(der, len, &level, dk.bytes, &dk_len, key->seed, &format) == 0 &&
          level == alg->level && dk_len == alg->priv_len &&
          (format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY ? key_set_priv(key, dk.bytes, dk_len)
                                                      : key_from_seed(key));
      if (!ok) {
        key_free(key);
        return nullptr;
      }
      return key;
    }
    case Family::MlDsa:
      return decode_mldsa_pki(prov, alg, der, len);
    case Family::SlhDsa: {
      std::uint8_t sk[128];
      uint64_t sk_len = sizeof(sk);
      int32_t set_id = 0;
      Key *key = nullptr;
      if (VESK_SLHDSA_import_private_key_der_ex(der, len, sk, &sk_len, &set_id) == 0 &&
          set_id == alg->level && (key = key_new(prov, alg)) != nullptr && !key_set_priv(key, sk, sk_len)) {
        key_free(key);
        key = nullptr;
      }
      OPENSSL_cleanse(sk, sizeof(sk));
      return key;
    }
    case Family::Hybrid:
      break;
  }
  return nullptr;
}

}  // namespace vesk_provider
