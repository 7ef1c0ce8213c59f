// PKCS#8 / OneAsymmetricKey (RFC 5958) layouts of ML-DSA private keys: the plain layout, one
// OCTET STRING around the caller's key bytes, and the nested layout holding the key-generation
// seed and the expanded key. Shared by the plain and the format-aware encoders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/der.h"
#include "mldsa/engine/params.h"

namespace vesk::mldsa::interop {

// The 32-byte seed ξ of FIPS 204 key generation (ML-DSA.KeyGen_internal, Algorithm 6).
inline constexpr std::size_t kSeedBytes = 32;

struct ParamSet {
  std::size_t public_key;  // P
  std::size_t expanded;    // E, the expanded private key of FIPS 204
  const std::uint8_t *oid;
};
// The key sizes of a set, from the engine's parameter set.
template <class P>
constexpr ParamSet param_set(const std::uint8_t *oid) {
  return {P::kPublicKeyBytes, P::kSecretKeyBytes, oid};
}
inline constexpr ParamSet kParamSets[3] = {
    param_set<MlDsa44>(vesk::der::kOidMlDsa44),
    param_set<MlDsa65>(vesk::der::kOidMlDsa65),
    param_set<MlDsa87>(vesk::der::kOidMlDsa87),
};

// The three key-byte forms the encoders know.
enum class KeyForm { expanded, seed_and_expanded, expanded_and_public };

constexpr std::size_t form_length(const ParamSet &set, KeyForm form) noexcept {
  switch (form) {
    case KeyForm::expanded:
      return set.expanded;
    case KeyForm::seed_and_expanded:
      return kSeedBytes + set.expanded;
    case KeyForm::expanded_and_public:
      return set.expanded + set.public_key;
  }
  return 0;
}
static_assert(form_length(kParamSets[0], KeyForm::seed_and_expanded) == 2592 &&
              form_length(kParamSets[1], KeyForm::seed_and_expanded) == 4064 &&
              form_length(kParamSets[2], KeyForm::seed_and_expanded) == 4928);
static_assert(form_length(kParamSets[0], KeyForm::expanded_and_public) == 3872 &&
              form_length(kParamSets[1], KeyForm::expanded_and_public) == 5984 &&
              form_length(kParamSets[2], KeyForm::expanded_and_public) == 7488);

// The layouts the encoders write: a OneAsymmetricKey (version 0, the set's OID) whose privateKey
// OCTET STRING holds
//   plain         the caller's key bytes, unchanged (any of the nine key-byte forms)
//   nested        SEQUENCE { OCTET STRING seed, OCTET STRING expanded }: the both choice of the
//                 key standard
//   seed          [0] IMPLICIT OCTET STRING seed: the seed choice
//   expanded_key  OCTET STRING expanded: the expandedKey choice
enum class Layout { plain, nested, seed, expanded_key };
using vesk::der::kTagSeed;

// What one layout holds; pointers may be null where only sizes are wanted.
struct Content {
  Layout layout = Layout::plain;
  const std::uint8_t *bytes = nullptr;  // plain: len key bytes
  std::size_t len = 0;
  const std::uint8_t *seed = nullptr;      // nested and seed: kSeedBytes
  const std::uint8_t *expanded = nullptr;  // nested and expanded_key: the set's expanded key
};
constexpr Content plain_content(const std::uint8_t *key, std::size_t len) noexcept {
  return {Layout::plain, key, len, nullptr, nullptr};
}
constexpr Content nested_content(const std::uint8_t *seed, const std::uint8_t *expanded) noexcept {
  return {Layout::nested, nullptr, 0, seed, expanded};
}
constexpr Content seed_content(const std::uint8_t *seed) noexcept {
  return {Layout::seed, nullptr, 0, seed, nullptr};
}
constexpr Content expanded_key_content(const std::uint8_t *expanded) noexcept {
  return {Layout::expanded_key, nullptr, 0, nullptr, expanded};
}

// The privateKey content of a layout, as a body for vesk::der's Sizer and Writer.
template <class W>
constexpr void private_key_content(W &w, const ParamSet &set, const Content &c) noexcept {
  using vesk::der::KeyChoice;
  if (c.layout == Layout::plain) {
    w.bytes(c.bytes, c.len);
    return;
  }
  const KeyChoice choice = c.layout == Layout::nested ? KeyChoice::both
                           : c.layout == Layout::seed ? KeyChoice::seed
                                                      : KeyChoice::expanded_key;
  vesk::der::private_key_choice(w, choice, c.seed, kSeedBytes, c.expanded, set.expanded);
}
template <class W>
constexpr void private_key_info(W &w, const ParamSet &set, const Content &c) noexcept {
  vesk::der::one_asymmetric_key(w, set.oid, [&](auto &key) { private_key_content(key, set, c); });
}

// The privateKey OCTET STRING content length of a layout, and the size of its whole DER.
constexpr std::size_t content_size(const ParamSet &set, const Content &c) noexcept {
  return vesk::der::measure([&](auto &w) { private_key_content(w, set, c); });
}
constexpr std::size_t der_size(const ParamSet &set, const Content &c) noexcept {
  return vesk::der::measure([&](auto &w) { private_key_info(w, set, c); });
}
// Writes the DER (der_size bytes) and returns its size.
std::size_t write_der(const ParamSet &set, const Content &c, std::uint8_t *out) noexcept;

// Plain layout: 30 82 L, 02 01 00, 30 0B 06 09 OID, 04 82 n, then the n key bytes.
static_assert(der_size(kParamSets[0], plain_content(nullptr, 2560)) == 2560 + 24 &&
              der_size(kParamSets[2], plain_content(nullptr, 7488)) == 7488 + 24);
// Nested layout: the outer OCTET STRING holds 30 82 L 04 20 seed 04 82 E expanded.
static_assert(der_size(kParamSets[0], nested_content(nullptr, nullptr)) == 2626 &&
              der_size(kParamSets[1], nested_content(nullptr, nullptr)) == 4098 &&
              der_size(kParamSets[2], nested_content(nullptr, nullptr)) == 4962);
static_assert(content_size(kParamSets[1], nested_content(nullptr, nullptr)) == 4074);
// The seed choice: the privateKey OCTET STRING holds 80 20 and the 32-byte seed.
static_assert(content_size(kParamSets[0], seed_content(nullptr)) == 34 &&
              der_size(kParamSets[0], seed_content(nullptr)) == 54);
// The expandedKey choice: the privateKey OCTET STRING holds 04 82 E and the expanded key.
static_assert(der_size(kParamSets[0], expanded_key_content(nullptr)) == 2588 &&
              der_size(kParamSets[2], expanded_key_content(nullptr)) == 4924);

// The set and form of a key-byte length (one of nine), false for any other length.
struct KeyBytes {
  const ParamSet *set = nullptr;
  KeyForm form = KeyForm::expanded;
};
bool classify_key_length(std::uint64_t len, KeyBytes &out) noexcept;

// A parsed private-key DER. Pointers point into the DER.
struct ParsedKey {
  const ParamSet *set = nullptr;
  KeyForm form = KeyForm::expanded;      // seed_and_expanded for the nested layout too
  const std::uint8_t *octets = nullptr;  // the privateKey OCTET STRING content
  std::size_t octets_len = 0;
  const std::uint8_t *seed = nullptr;               // kSeedBytes, when the key carries the seed
  const std::uint8_t *expanded = nullptr;           // set->expanded bytes
  const std::uint8_t *public_key = nullptr;         // set->public_key bytes of the expanded-and-public form
  const std::uint8_t *stored_public_key = nullptr;  // the version-1 [1] public key, set->public_key bytes
};

// The parts of key bytes of a known form (the set, the form, the octets, and the seed, the
// expanded key and the public key each form holds); stored_public_key is left as it is.
void split_key_bytes(const std::uint8_t *key, const KeyBytes &form, ParsedKey &out) noexcept;

// Reads a private key through the strict PKCS#8 reader: the OID must be one of the three ML-DSA
// OIDs and the privateKey content one of that set's layouts (the bare key-byte forms, or the
// seed, expandedKey or both choice of the key standard; the both choice is the nested layout); a [1] public
// key must have the set's public-key size (whether it belongs to the private key is for the caller to check).
// Never reads outside der[0..der_len).
bool parse_private_key(const std::uint8_t *der, std::uint64_t der_len, ParsedKey &out) noexcept;

// The private-key import of the plain and the format-aware functions (pointers der, sk and
// sk_len checked by the caller). Every part the DER holds must belong to one key pair: a seed
// rebuilds the key pair, which must give the stored expanded key and any stored public key;
// without a seed, a stored public key must hash to the tr inside the expanded key. On a
// mismatch both outputs are wiped, both lengths report 0 and the result is
// VESK_MLDSA_ERROR_DECODING. Without a
// public-key output (pk or pk_len null) the key bytes are the expanded key, or the whole
// expanded-and-public form; with one, the expanded key and the public key: found, rebuilt from
// the seed, or derived from an expanded key stored alone (whose tr and t0 must be those of the
// derived public key).
std::int32_t import_private_key(const std::uint8_t *der, std::uint64_t der_len, std::uint8_t *sk,
                                std::uint64_t *sk_len, std::uint8_t *pk, std::uint64_t *pk_len) noexcept;

}  // namespace vesk::mldsa::interop
