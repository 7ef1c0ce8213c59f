// ML-DSA private keys with a format choice: the three choices of the key standard (seed,
// expandedKey, and both, which is the nested layout), and imports that also hand back the
// public key, cut from a key that carries it or regenerated from the seed (FIPS 204
// ML-DSA.KeyGen_internal, Algorithm 6), after checking that every part belongs to one key pair.
#include <openssl/crypto.h>

#include <cstring>
#include <initializer_list>

#include "common/ct.h"
#include "common/declassify.h"
#include "common/secure.h"
#include "fips202/shake.h"
#include "mldsa/engine/packing.h"
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"
#include "mldsa/src/mldsa_interop/private_key_pem.h"
#include "vesk/engine/mldsa.h"
#include "vesk/mldsa.h"

namespace {

using vesk::mldsa::interop::KeyBytes;
using vesk::mldsa::interop::KeyForm;
using vesk::mldsa::interop::kParamSets;
using vesk::mldsa::interop::kSeedBytes;
using vesk::mldsa::interop::ParamSet;
using vesk::mldsa::interop::ParsedKey;

using KeypairFromSeed = int32_t (*)(uint8_t *, uint8_t *, const uint8_t *);

KeypairFromSeed keypair_for(const ParamSet *set) noexcept {
  if (set == &kParamSets[0]) {
    return VESK_MLDSA_ML_DSA_44_keypair_internal;
  }
  if (set == &kParamSets[1]) {
    return VESK_MLDSA_ML_DSA_65_keypair_internal;
  }
  return VESK_MLDSA_ML_DSA_87_keypair_internal;
}

bool known_format(int32_t format) noexcept {
  return format == VESK_MLDSA_KEY_FORMAT_BOTH || format == VESK_MLDSA_KEY_FORMAT_EXPANDED ||
         format == VESK_MLDSA_KEY_FORMAT_RAW || format == VESK_MLDSA_KEY_FORMAT_SEED ||
         format == VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY;
}

// FIPS 204 skEncode (Algorithm 24) stores tr = H(pk, 64) after rho and K.
constexpr std::size_t kTrOffset = 2 * vesk::mldsa::kSeedBytes;
using vesk::mldsa::kTrBytes;

// 0 when public_key hashes to the tr stored in the expanded key, non-zero otherwise. One
// SHAKE256 and a constant-time comparison.
uint8_t tr_differs(const ParamSet &set, const uint8_t *expanded, const uint8_t *public_key) noexcept {
  vesk::Wiped<uint8_t[kTrBytes]> tr;
  vesk::fips202::shake256(*tr, kTrBytes, public_key, set.public_key);
  return vesk::ct::compare_mask(*tr, expanded + kTrOffset, kTrBytes);
}

// FIPS 204 skDecode (Algorithm 25) gives rho, K, tr, s1, s2 and t0 of an expanded key. The
// public key follows from rho, s1 and s2 alone (t = A s1 + s2 split by Power2Round into t1 and
// t0, pk = pkEncode(rho, t1)), as the engine's mld_compute_t0_t1_tr_from_sk_components computes
// it. Writes that public key and returns 0 when the expanded key belongs to it (the stored t0 is
// the derived t0 and the stored tr the hash of the derived public key), non-zero otherwise.
using ComputeFromComponents = void (*)(int32_t *, int32_t *, uint8_t *, uint8_t *, const uint8_t *,
                                       const int32_t *, const int32_t *);

template <class P>
uint8_t derive_public_key(const uint8_t *expanded, uint8_t *public_key,
                          ComputeFromComponents compute) noexcept {
  struct Parts {
    uint8_t rho[vesk::mldsa::kSeedBytes], key[vesk::mldsa::kSeedBytes], tr[kTrBytes], derived_tr[kTrBytes];
    vesk::mldsa::PolyVec<P::l> s1;
    vesk::mldsa::PolyVec<P::k> s2, t0, derived_t0, t1;
  };
  vesk::Wiped<Parts> parts;
  vesk::mldsa::unpack_sk<P>(parts->rho, parts->tr, parts->key, parts->t0, parts->s1, parts->s2, expanded);
  compute(parts->derived_t0.vec[0].coeffs, parts->t1.vec[0].coeffs, parts->derived_tr, public_key, parts->rho,
          parts->s1.vec[0].coeffs, parts->s2.vec[0].coeffs);
  return vesk::ct::compare_mask(parts->derived_tr, parts->tr, kTrBytes) |
         vesk::ct::compare_mask(reinterpret_cast<const uint8_t *>(&parts->derived_t0),
                                reinterpret_cast<const uint8_t *>(&parts->t0), sizeof parts->t0);
}

uint8_t derive_public_key(const ParamSet &set, const uint8_t *expanded, uint8_t *public_key) noexcept {
  if (&set == &kParamSets[0]) {
    return derive_public_key<vesk::mldsa::MlDsa44>(expanded, public_key,
                                                   mld_compute_t0_t1_tr_from_sk_components44);
  }
  if (&set == &kParamSets[1]) {
    return derive_public_key<vesk::mldsa::MlDsa65>(expanded, public_key,
                                                   mld_compute_t0_t1_tr_from_sk_components65);
  }
  return derive_public_key<vesk::mldsa::MlDsa87>(expanded, public_key,
                                                 mld_compute_t0_t1_tr_from_sk_components87);
}

// A secure-heap buffer for a regenerated key pair (taken only when needed), wiped and released
// on every path.
class RegeneratedKeys {
 public:
  RegeneratedKeys(const ParamSet &set, bool needed) noexcept
      : size_(set.expanded + set.public_key),
        bytes_(needed ? static_cast<uint8_t *>(CRYPTO_secure_malloc(size_, __FILE__, __LINE__)) : nullptr),
        set_(set) {}
  ~RegeneratedKeys() {
    if (bytes_ == nullptr) {
      return;
    }
    OPENSSL_cleanse(bytes_, size_);
    CRYPTO_secure_free(bytes_, __FILE__, __LINE__);
  }
  RegeneratedKeys(const RegeneratedKeys &) = delete;
  RegeneratedKeys &operator=(const RegeneratedKeys &) = delete;

  bool allocated() const noexcept { return bytes_ != nullptr; }
  uint8_t *expanded() noexcept { return bytes_; }
  uint8_t *public_key() noexcept { return bytes_ + set_.expanded; }

 private:
  std::size_t size_;
  uint8_t *bytes_;
  const ParamSet &set_;
};

// The key pair a parsed DER or the key bytes of an export describe, after every check that
// what they hold belongs together: a stored seed rebuilds the key pair (FIPS 204
// ML-DSA.KeyGen_internal, Algorithm 6), which must give the stored expanded key and every
// stored public key; without a seed, every stored public key must hash to the expanded key's
// tr. With derive (an expanded key alone, whose public key is wanted) the public key is derived
// from the expanded key, which must belong to it (derive_public_key). Returns VESK_MLDSA_SUCCESS,
// VESK_MLDSA_ERROR_DECODING when the parts disagree, VESK_MLDSA_ERROR_MEMORY when the secure
// buffer cannot be had, or the key generation's status.
int32_t check_key(const ParsedKey &parsed, RegeneratedKeys &rebuilt, const uint8_t *&expanded,
                  const uint8_t *&public_key, bool derive) noexcept {
  const ParamSet &set = *parsed.set;
  expanded = parsed.expanded;
  public_key = parsed.public_key != nullptr ? parsed.public_key : parsed.stored_public_key;
  uint8_t differs = 0;
  if (parsed.seed != nullptr) {
    if (!rebuilt.allocated()) {
      return VESK_MLDSA_ERROR_MEMORY;
    }
    vesk::Wiped<uint8_t[kSeedBytes]> seed;
    std::memcpy(*seed, parsed.seed, kSeedBytes);
    const int32_t status = keypair_for(&set)(rebuilt.public_key(), rebuilt.expanded(), *seed);
    if (status != VESK_MLDSA_SUCCESS) {
      return status;
    }
    if (parsed.expanded != nullptr) {
      differs |= vesk::ct::compare_mask(rebuilt.expanded(), parsed.expanded, set.expanded);
    }
    expanded = rebuilt.expanded();
    for (const uint8_t *stored : {parsed.public_key, parsed.stored_public_key}) {
      if (stored != nullptr) {
        differs |= vesk::ct::compare_mask(rebuilt.public_key(), stored, set.public_key);
      }
    }
    public_key = rebuilt.public_key();
  } else if (public_key != nullptr) {
    for (const uint8_t *stored : {parsed.public_key, parsed.stored_public_key}) {
      if (stored != nullptr) {
        differs |= tr_differs(set, parsed.expanded, stored);
      }
    }
  } else if (derive) {
    if (!rebuilt.allocated()) {
      return VESK_MLDSA_ERROR_MEMORY;
    }
    differs |= derive_public_key(set, parsed.expanded, rebuilt.public_key());
    public_key = rebuilt.public_key();
  }
  // Whether the parts agree is the import's status, so the verdict (not the bytes compared) is
  // public.
  return vesk::ct::declassified(differs) != 0 ? VESK_MLDSA_ERROR_DECODING : VESK_MLDSA_SUCCESS;
}

void wipe_output(uint8_t *out, uint64_t *len, std::size_t size) noexcept {
  if (out == nullptr || len == nullptr) {
    return;
  }
  vesk::secure_zero(out, *len < size ? *len : size);
  *len = 0;
}

}  // namespace

namespace vesk::mldsa::interop {

int32_t import_private_key(const uint8_t *der, uint64_t der_len, uint8_t *sk, uint64_t *sk_len, uint8_t *pk,
                           uint64_t *pk_len) noexcept {
  ParsedKey parsed;
  if (!parse_private_key(der, der_len, parsed)) {
    return VESK_MLDSA_ERROR_DECODING;
  }
  const ParamSet &set = *parsed.set;
  const bool wants_public_key = pk != nullptr && pk_len != nullptr;
  // Without a public-key output an expanded-and-public key is handed back whole.
  const bool whole = !wants_public_key && parsed.form == KeyForm::expanded_and_public;
  const std::size_t plain_size =
      parsed.form == KeyForm::expanded_and_public ? form_length(set, parsed.form) : set.expanded;
  if (*sk_len < plain_size) {
    *sk_len = plain_size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  // Every form gives the public key: stored, rebuilt from the seed, or derived from the
  // expanded key alone.
  if (wants_public_key && *pk_len < set.public_key) {
    *pk_len = set.public_key;
    *sk_len = plain_size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  const bool derive = wants_public_key && parsed.seed == nullptr && parsed.public_key == nullptr &&
                      parsed.stored_public_key == nullptr;
  RegeneratedKeys rebuilt(set, parsed.seed != nullptr || derive);
  const uint8_t *expanded = nullptr;
  const uint8_t *public_key = nullptr;
  const int32_t status = check_key(parsed, rebuilt, expanded, public_key, derive);
  if (status == VESK_MLDSA_ERROR_DECODING) {
    // The parts belong to different key pairs: nothing of either is handed out.
    wipe_output(sk, sk_len, plain_size);
    wipe_output(pk, pk_len, set.public_key);
    return status;
  }
  if (status != VESK_MLDSA_SUCCESS) {
    return status;
  }
  if (whole) {
    std::memcpy(sk, parsed.octets, plain_size);
    *sk_len = plain_size;
    return VESK_MLDSA_SUCCESS;
  }
  std::memcpy(sk, expanded, set.expanded);
  *sk_len = set.expanded;
  if (wants_public_key) {
    std::memcpy(pk, public_key, set.public_key);
    *pk_len = set.public_key;
  }
  return VESK_MLDSA_SUCCESS;
}

}  // namespace vesk::mldsa::interop

extern "C" {

int32_t VESK_MLDSA_export_private_key_der_format(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                 uint64_t *der_len, int32_t format) {
  if (!known_format(format)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  if (key == nullptr || der == nullptr || der_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  KeyBytes form;
  if (!vesk::mldsa::interop::classify_key_length(key_len, form)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  const ParamSet &set = *form.set;
  ParsedKey parts;
  vesk::mldsa::interop::split_key_bytes(key, form, parts);
  vesk::mldsa::interop::Content content;
  switch (format) {
    case VESK_MLDSA_KEY_FORMAT_RAW:
      content = vesk::mldsa::interop::plain_content(key, key_len);
      break;
    case VESK_MLDSA_KEY_FORMAT_EXPANDED:
      // An expanded-and-public key is cut to its leading expanded key.
      content = vesk::mldsa::interop::plain_content(
          key, form.form == KeyForm::expanded_and_public ? set.expanded : key_len);
      break;
    case VESK_MLDSA_KEY_FORMAT_BOTH:
    case VESK_MLDSA_KEY_FORMAT_SEED:
      // Both need the seed: the seed-and-expanded form.
      if (form.form != KeyForm::seed_and_expanded) {
        return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
      }
      content = format == VESK_MLDSA_KEY_FORMAT_BOTH
                    ? vesk::mldsa::interop::nested_content(parts.seed, parts.expanded)
                    : vesk::mldsa::interop::seed_content(parts.seed);
      break;
    default:  // VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY: the expanded part of any form
      content = vesk::mldsa::interop::expanded_key_content(parts.expanded);
      break;
  }
  const std::size_t size = vesk::mldsa::interop::der_size(set, content);
  if (*der_len < size) {
    *der_len = size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  // Whatever part the chosen layout keeps, the key it comes from must be one key pair, so that
  // no format writes a file the imports refuse or a key other than the one given.
  RegeneratedKeys rebuilt(set, parts.seed != nullptr);
  const uint8_t *expanded = nullptr;
  const uint8_t *public_key = nullptr;
  const int32_t status = check_key(parts, rebuilt, expanded, public_key, false);
  if (status != VESK_MLDSA_SUCCESS) {
    return status;
  }
  *der_len = vesk::mldsa::interop::write_der(set, content, der);
  return VESK_MLDSA_SUCCESS;
}

int32_t VESK_MLDSA_import_private_key_der_format(const uint8_t *der, uint64_t der_len, uint8_t *sk,
                                                 uint64_t *sk_len, uint8_t *pk, uint64_t *pk_len) {
  if (der == nullptr || sk == nullptr || sk_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa::interop::import_private_key(der, der_len, sk, sk_len, pk, pk_len);
}

int32_t VESK_MLDSA_export_private_key_pem_format(const uint8_t *key, uint64_t key_len, char *pem,
                                                 uint64_t *pem_len, int32_t format) {
  if (key == nullptr || pem == nullptr || pem_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa::interop::export_private_pem(
      [&](uint8_t *der, uint64_t *der_len) {
        return VESK_MLDSA_export_private_key_der_format(key, key_len, der, der_len, format);
      },
      pem, pem_len);
}

int32_t VESK_MLDSA_import_private_key_pem_format(const char *pem, uint8_t *sk, uint64_t *sk_len, uint8_t *pk,
                                                 uint64_t *pk_len) {
  if (pem == nullptr || sk == nullptr || sk_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa::interop::import_private_pem(pem, [&](const uint8_t *der, uint64_t der_len) {
    return VESK_MLDSA_import_private_key_der_format(der, der_len, sk, sk_len, pk, pk_len);
  });
}

}  // extern "C"
