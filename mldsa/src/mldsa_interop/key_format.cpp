// ML-DSA private keys with a format choice: the nested layout that stores both the
// key-generation seed and the expanded key, and imports that also hand back the public key,
// cut from a key that carries it or regenerated from the seed (FIPS 204 ML-DSA.KeyGen_internal,
// Algorithm 6) and checked against the stored expanded key.
#include <openssl/crypto.h>

#include <cstring>

#include "common/ct.h"
#include "common/declassify.h"
#include "common/secure.h"
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"
#include "mldsa/src/mldsa_interop/private_key_pem.h"
#include "vesk/mldsa.h"

namespace {

using mldsa::interop::KeyBytes;
using mldsa::interop::KeyForm;
using mldsa::interop::kParamSets;
using mldsa::interop::kSeedBytes;
using mldsa::interop::ParamSet;
using mldsa::interop::ParsedKey;

using KeypairFromSeed = int32_t (*)(uint8_t *, uint8_t *, const uint8_t *);

KeypairFromSeed keypair_for(const ParamSet *set) noexcept {
  if (set == &kParamSets[0]) return VESK_MLDSA_ML_DSA_44_keypair_internal;
  if (set == &kParamSets[1]) return VESK_MLDSA_ML_DSA_65_keypair_internal;
  return VESK_MLDSA_ML_DSA_87_keypair_internal;
}

bool known_format(int32_t format) noexcept {
  return format == VESK_MLDSA_KEY_FORMAT_BOTH || format == VESK_MLDSA_KEY_FORMAT_EXPANDED ||
         format == VESK_MLDSA_KEY_FORMAT_RAW;
}

// Regenerates the key pair from the stored seed into pk (P bytes) and a secure-heap temporary,
// and compares the regenerated expanded key with the imported one in constant time. Returns 0,
// the key generation's status, -11 when the temporary cannot be had, or -7 on a mismatch (in
// which case both outputs are wiped and both lengths report 0).
int32_t regenerate_public_key(const ParsedKey &parsed, uint8_t *sk, uint64_t *sk_len, uint8_t *pk,
                              uint64_t *pk_len) noexcept {
  const ParamSet &set = *parsed.set;
  vesk::Wiped<uint8_t[kSeedBytes]> seed;
  std::memcpy(*seed, parsed.seed, kSeedBytes);
  if (*pk_len < set.public_key) {
    *pk_len = set.public_key;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  auto *regenerated = static_cast<uint8_t *>(CRYPTO_secure_malloc(set.expanded, __FILE__, __LINE__));
  if (regenerated == nullptr) return VESK_MLDSA_ERROR_MEMORY;
  const int32_t status = keypair_for(&set)(pk, regenerated, *seed);
  const uint8_t differs =
      status == VESK_MLDSA_SUCCESS ? vesk::ct::diff_bytes(regenerated, sk, set.expanded) : 0;
  OPENSSL_cleanse(regenerated, set.expanded);
  CRYPTO_secure_free(regenerated, __FILE__, __LINE__);
  if (status != VESK_MLDSA_SUCCESS) return status;
  // Whether the two match is the import's status, so the verdict (not the bytes compared) is
  // public.
  if (vesk::ct::declassified(differs) != 0) {
    // The seed and the expanded key belong to different key pairs.
    vesk::secure_zero(sk, set.expanded);
    vesk::secure_zero(pk, set.public_key);
    *sk_len = 0;
    *pk_len = 0;
    return VESK_MLDSA_ERROR_DECODING;
  }
  *pk_len = set.public_key;
  return VESK_MLDSA_SUCCESS;
}

}  // namespace

extern "C" {

int32_t VESK_MLDSA_export_private_key_der_format(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                 uint64_t *der_len, int32_t format) {
  if (!known_format(format)) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  if (format == VESK_MLDSA_KEY_FORMAT_RAW)
    return VESK_MLDSA_export_private_key_der(key, key_len, der, der_len);
  KeyBytes form;
  const bool known_length = mldsa::interop::classify_key_length(key_len, form);
  if (format == VESK_MLDSA_KEY_FORMAT_EXPANDED) {
    // An expanded-and-public key is cut to its leading expanded key.
    if (known_length && form.form == KeyForm::expanded_and_public) key_len = form.set->expanded;
    return VESK_MLDSA_export_private_key_der(key, key_len, der, der_len);
  }
  if (key == nullptr || der == nullptr || der_len == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  if (!known_length || form.form != KeyForm::seed_and_expanded) return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  const std::size_t size = mldsa::interop::nested_der_size(*form.set);
  if (*der_len < size) {
    *der_len = size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  mldsa::interop::write_nested(key, *form.set, der);
  *der_len = size;
  return VESK_MLDSA_SUCCESS;
}

int32_t VESK_MLDSA_import_private_key_der_format(const uint8_t *der, uint64_t der_len, uint8_t *sk,
                                                 uint64_t *sk_len, uint8_t *pk, uint64_t *pk_len) {
  const int32_t status = VESK_MLDSA_import_private_key_der(der, der_len, sk, sk_len);
  if (status != VESK_MLDSA_SUCCESS) return status;
  if (pk == nullptr || pk_len == nullptr) return VESK_MLDSA_SUCCESS;
  ParsedKey parsed;
  if (!mldsa::interop::parse_private_key(der, der_len, parsed)) return VESK_MLDSA_ERROR_DECODING;
  const ParamSet &set = *parsed.set;
  switch (parsed.form) {
    case KeyForm::expanded_and_public:
      if (*pk_len < set.public_key) {
        *pk_len = set.public_key;
        return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
      }
      std::memcpy(pk, parsed.octets + set.expanded, set.public_key);
      *pk_len = set.public_key;
      *sk_len = set.expanded;
      return VESK_MLDSA_SUCCESS;
    case KeyForm::expanded:
      // Stored without seed or public key: there is nothing to hand back.
      *pk_len = 0;
      return VESK_MLDSA_SUCCESS;
    case KeyForm::seed_and_expanded:
      break;
  }
  return regenerate_public_key(parsed, sk, sk_len, pk, pk_len);
}

int32_t VESK_MLDSA_export_private_key_pem_format(const uint8_t *key, uint64_t key_len, char *pem,
                                                 uint64_t *pem_len, int32_t format) {
  if (key == nullptr || pem == nullptr || pem_len == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return mldsa::interop::export_private_pem(
      [&](uint8_t *der, uint64_t *der_len) {
        return VESK_MLDSA_export_private_key_der_format(key, key_len, der, der_len, format);
      },
      pem, pem_len);
}

int32_t VESK_MLDSA_import_private_key_pem_format(const char *pem, uint8_t *sk, uint64_t *sk_len, uint8_t *pk,
                                                 uint64_t *pk_len) {
  if (pem == nullptr || sk == nullptr || sk_len == nullptr) return VESK_MLDSA_ERROR_NULL_POINTER;
  return mldsa::interop::import_private_pem(pem, [&](const uint8_t *der, uint64_t der_len) {
    return VESK_MLDSA_import_private_key_der_format(der, der_len, sk, sk_len, pk, pk_len);
  });
}

}  // extern "C"
