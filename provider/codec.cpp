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
  if (out == nullptr) {
    return len;
  }
  if (cap < len) {
    return 0;
  }
  std::memcpy(out, der, len);
  return len;
}

}  // namespace

// The file is exactly one DER SEQUENCE (definite, minimal length), with nothing after it.
bool one_sequence(const std::uint8_t *der, std::size_t len) {
  if (len < 2 || der[0] != 0x30) {
    return false;
  }
  std::size_t body = der[1], header = 2;
  if (body >= 0x80) {
    const std::size_t n = body & 0x7F;
    if (n == 0 || n > 3 || len < 2 + n || der[2] == 0) {
      return false;
    }
    body = 0;
    for (std::size_t i = 0; i < n; ++i) {
      body = (body << 8) | der[2 + i];
    }
    if (body < 0x80 || (n > 1 && body < (std::size_t{1} << (8 * (n - 1))))) {
      return false;
    }
    header += n;
  }
  return header + body == len;
}

namespace {

// A DER header at p (within end): the tag, and the content's start and length. False when the
// header is not one of a definite length within the input.
bool der_header(const std::uint8_t *&p, const std::uint8_t *end, std::uint8_t *tag, std::size_t *len) {
  if (end - p < 2) {
    return false;
  }
  *tag = p[0];
  std::size_t n = p[1];
  p += 2;
  if (n >= 0x80) {
    const std::size_t bytes = n & 0x7F;
    if (bytes == 0 || bytes > 3 || static_cast<std::size_t>(end - p) < bytes) {
      return false;
    }
    n = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      n = (n << 8) | *p++;
    }
  }
  *len = n;
  return static_cast<std::size_t>(end - p) >= n;
}

}  // namespace

bool names_algorithm(const std::uint8_t *der, std::size_t len, const Alg *alg, bool private_key) {
  std::uint8_t aid[16];
  const std::size_t aid_len = algorithm_identifier(alg, aid, sizeof(aid));
  const std::uint8_t *p = der, *end = der + len;
  std::uint8_t tag = 0;
  std::size_t n = 0;
  if (aid_len == 0 || !der_header(p, end, &tag, &n) || tag != 0x30) {
    return false;
  }
  if (private_key) {  // the version INTEGER comes first
    if (!der_header(p, end, &tag, &n) || tag != 0x02) {
      return false;
    }
    p += n;
  }
  // The AlgorithmIdentifier's SEQUENCE header, then the OID (the same bytes as the set's own).
  const std::uint8_t *alg_id = p;
  if (!der_header(p, end, &tag, &n) || tag != 0x30) {
    return false;
  }
  const std::uint8_t *oid = p;
  return static_cast<std::size_t>(end - oid) >= aid_len - 2 && oid - alg_id == 2 &&
         std::memcmp(oid, aid + 2, aid_len - 2) == 0;
}

std::size_t encode_spki(const Key *key, std::uint8_t *out, std::size_t cap) {
  const Alg *a = key->alg;
  if (!key->has_pub || a->family == Family::Hybrid) {
    return 0;
  }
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
  if (!key->has_priv || a->family == Family::Hybrid) {
    return 0;
  }
  const bool seed = form == KeyForm::SeedOnly || form == KeyForm::SeedPriv;
  if (a->family != Family::SlhDsa &&
      ((seed && !key->has_seed) || form == KeyForm::BareSeed || form == KeyForm::BarePriv)) {
    return 0;
  }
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
  if (!one_sequence(der, len)) {
    return nullptr;
  }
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
      if (set_id != alg->level) {
        status = -1;
      }
      break;
    case Family::Hybrid:
      break;
  }
  if (status != 0 || pub_len != alg->pub_len) {
    return nullptr;
  }
  Key *key = key_new(prov, alg);
  if (key != nullptr && !key_set_pub(key, pub, pub_len)) {
    key_free(key);
    key = nullptr;
  }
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
  if (!PKCS8_pkey_get0(nullptr, &inner, &inner_len, nullptr, p8) || inner == nullptr) {
    return nullptr;
  }
  const auto n = static_cast<std::size_t>(inner_len);
  if (n == 32) {
    return inner;  // the bare seed of earlier key drafts
  }
  if (n == 34 && inner[0] == 0x80 && inner[1] == 0x20) {
    return inner + 2;
  }
  if (n == priv_len + 42 && inner[0] == 0x30 && inner[1] == 0x82 && inner[4] == 0x04 && inner[5] == 0x20) {
    return inner + 6;
  }
  if (n == priv_len + 32) {
    return inner;
  }
  return nullptr;
}

// Every layout the library reads: the expanded key alone (its public key is computed), the
// expanded key followed by the public key, and the forms with the seed (the key is rebuilt from
// it and must match the file's expanded key and public key).
Key *decode_mldsa_pki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  DerBuffer sk;  // room for the expanded-and-public layout, which the import returns whole first
  std::uint8_t pk[kMaxPub];
  uint64_t sk_len = sizeof(sk.bytes), pk_len = sizeof(pk);
  int32_t status = VESK_MLDSA_import_private_key_der_format(der, len, sk.bytes, &sk_len, pk, &pk_len);
  if (status == VESK_MLDSA_ERROR_DECODING) {
    // The library also refuses an expanded key whose derived public key does not match it; read
    // it again without the public key, so that key_set_priv below names the check that fails.
    sk_len = sizeof(sk.bytes);
    pk_len = 0;
    status = VESK_MLDSA_import_private_key_der_format(der, len, sk.bytes, &sk_len, nullptr, nullptr);
  }
  if (status != 0 || sk_len != alg->priv_len) {
    return nullptr;  // not a key of this set
  }
  Key *key = key_new(prov, alg);
  if (key == nullptr) {
    return nullptr;
  }
  const unsigned char *p = der;
  PKCS8_PRIV_KEY_INFO *p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(len));
  const std::uint8_t *seed = p8 == nullptr ? nullptr : mldsa_seed_in(p8, alg->priv_len);
  bool ok = seed != nullptr ? key_set_seed(key, seed, alg->seed_len) && key_match_priv(key, sk.bytes, sk_len)
                            : key_set_priv(key, sk.bytes, sk_len);
  PKCS8_PRIV_KEY_INFO_free(p8);
  if (ok && pk_len == alg->pub_len) {
    ok = key_set_pub(key, pk, pk_len);
  }
  if (!ok) {
    key_free(key);
    return nullptr;
  }
  return key;
}

}  // namespace

Key *decode_pki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len) {
  if (!one_sequence(der, len)) {
    return nullptr;
  }
  switch (alg->family) {
    case Family::MlKem: {
      // Any of the three choices; the library has checked that seed and expanded key agree.
      Key *key = key_new(prov, alg);
      if (key == nullptr) {
        return nullptr;
      }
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
