// Reading and writing the ML-DSA PKCS#8 layouts.
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"

#include <cstring>

namespace mldsa::interop {
namespace {

using vesk::der::Reader;

constexpr KeyForm kForms[3] = {KeyForm::expanded, KeyForm::seed_and_expanded, KeyForm::expanded_and_public};

// version 0 and the AlgorithmIdentifier without parameters: 02 01 00 30 0B 06 09 OID.
std::uint8_t *write_version_and_algorithm(std::uint8_t *p, const ParamSet &set) noexcept {
  *p++ = vesk::der::kTagInteger;
  *p++ = 0x01;
  *p++ = 0x00;
  *p++ = vesk::der::kTagSequence;
  p += vesk::der::asn1_encode_length(p, 2 + vesk::der::kOidLength);
  *p++ = vesk::der::kTagOid;
  *p++ = vesk::der::kOidLength;
  std::memcpy(p, set.oid, vesk::der::kOidLength);
  return p + vesk::der::kOidLength;
}

// The fixed two-byte long form (0x82, big-endian) of the inner nested lengths.
std::uint8_t *write_long2(std::uint8_t *p, std::size_t len) noexcept {
  *p++ = 0x82;
  *p++ = static_cast<std::uint8_t>(len >> 8);
  *p++ = static_cast<std::uint8_t>(len);
  return p;
}

// The nested content: 30 L { 04 20 seed, 04 L expanded }, filling the whole outer OCTET STRING.
bool parse_nested(const std::uint8_t *content, std::size_t len, const ParamSet &set,
                  ParsedKey &out) noexcept {
  Reader in(content, len);
  Reader both(nullptr, 0);
  const std::uint8_t *seed = nullptr;
  const std::uint8_t *expanded = nullptr;
  std::size_t seed_len = 0;
  std::size_t expanded_len = 0;
  if (!in.element(vesk::der::kTagSequence, both) || !in.at_end() ||
      !both.element(vesk::der::kTagOctetString, seed, seed_len) || seed_len != kSeedBytes ||
      !both.element(vesk::der::kTagOctetString, expanded, expanded_len) || expanded_len != set.expanded ||
      !both.at_end())
    return false;
  out.seed = seed;
  out.expanded = expanded;
  return true;
}

// Content that is exactly one element with the given tag and content size.
bool single_element(const std::uint8_t *content, std::size_t len, std::uint8_t tag, std::size_t size,
                    const std::uint8_t *&inside) noexcept {
  Reader in(content, len);
  std::size_t inside_len = 0;
  return in.element(tag, inside, inside_len) && inside_len == size && in.at_end();
}

// SEQUENCE, version 0 and the AlgorithmIdentifier, then the privateKey OCTET STRING header for
// content_len bytes; returns where the content goes.
std::uint8_t *write_header(std::uint8_t *p, const ParamSet &set, std::size_t content_len) noexcept {
  const std::size_t octets = 1 + vesk::der::encoded_length_size(content_len) + content_len;
  *p++ = vesk::der::kTagSequence;
  p += vesk::der::asn1_encode_length(p, 3 + 2 + 2 + vesk::der::kOidLength + octets);
  p = write_version_and_algorithm(p, set);
  *p++ = vesk::der::kTagOctetString;
  return p + vesk::der::asn1_encode_length(p, content_len);
}

}  // namespace

bool classify_key_length(std::uint64_t len, KeyBytes &out) noexcept {
  for (const ParamSet &set : kParamSets)
    for (KeyForm form : kForms)
      if (form_length(set, form) == len) {
        out.set = &set;
        out.form = form;
        return true;
      }
  return false;
}

void split_key_bytes(const std::uint8_t *key, const KeyBytes &form, ParsedKey &out) noexcept {
  out.set = form.set;
  out.form = form.form;
  out.octets = key;
  out.octets_len = form_length(*form.set, form.form);
  out.seed = nullptr;
  out.expanded = key;
  out.public_key = nullptr;
  if (form.form == KeyForm::seed_and_expanded) {
    out.seed = key;
    out.expanded = key + kSeedBytes;
  } else if (form.form == KeyForm::expanded_and_public) {
    out.public_key = key + form.set->expanded;
  }
}

bool parse_private_key(const std::uint8_t *der, std::uint64_t der_len, ParsedKey &out) noexcept {
  vesk::der::OneAsymmetricKey info;
  if (!vesk::der::read_one_asymmetric_key(der, der_len, info)) return false;
  ParsedKey parsed;
  for (const ParamSet &set : kParamSets)
    if (vesk::der::oid_equals(info.oid, set.oid)) parsed.set = &set;
  if (parsed.set == nullptr) return false;
  const ParamSet &set = *parsed.set;
  parsed.octets = info.private_key.data;
  parsed.octets_len = info.private_key.size;
  KeyBytes key;
  if (classify_key_length(parsed.octets_len, key)) {
    // A key labelled as another set is not this set's key.
    if (key.set != parsed.set) return false;
    split_key_bytes(parsed.octets, key, parsed);
  } else if (parsed.octets_len == nested_octet_length(set)) {
    if (!parse_nested(parsed.octets, parsed.octets_len, set, parsed)) return false;
    parsed.form = KeyForm::seed_and_expanded;
  } else if (parsed.octets_len == kSeedOctetLength) {
    if (!single_element(parsed.octets, parsed.octets_len, kTagSeed, kSeedBytes, parsed.seed)) return false;
  } else if (parsed.octets_len == expanded_key_octet_length(set)) {
    if (!single_element(parsed.octets, parsed.octets_len, vesk::der::kTagOctetString, set.expanded,
                        parsed.expanded))
      return false;
  } else {
    return false;
  }
  if (!info.public_key.empty()) {
    if (info.public_key.size != set.public_key) return false;
    parsed.stored_public_key = info.public_key.data;
  }
  out = parsed;
  return true;
}

void write_plain(const std::uint8_t *key, std::size_t len, const ParamSet &set, std::uint8_t *out) noexcept {
  std::uint8_t *p = out;
  *p++ = vesk::der::kTagSequence;
  p = write_long2(p, len + 20);
  p = write_version_and_algorithm(p, set);
  *p++ = vesk::der::kTagOctetString;
  p = write_long2(p, len);
  std::memcpy(p, key, len);
}

void write_nested(const std::uint8_t *seed_and_expanded, const ParamSet &set, std::uint8_t *out) noexcept {
  const std::size_t e = set.expanded;
  std::uint8_t *p = out;
  *p++ = vesk::der::kTagSequence;
  p += vesk::der::asn1_encode_length(p, e + 62);
  p = write_version_and_algorithm(p, set);
  *p++ = vesk::der::kTagOctetString;
  p += vesk::der::asn1_encode_length(p, nested_octet_length(set));
  *p++ = vesk::der::kTagSequence;
  p = write_long2(p, e + 38);
  *p++ = vesk::der::kTagOctetString;
  *p++ = kSeedBytes;
  std::memcpy(p, seed_and_expanded, kSeedBytes);
  p += kSeedBytes;
  *p++ = vesk::der::kTagOctetString;
  p = write_long2(p, e);
  std::memcpy(p, seed_and_expanded + kSeedBytes, e);
}

void write_seed(const std::uint8_t *seed, const ParamSet &set, std::uint8_t *out) noexcept {
  std::uint8_t *p = write_header(out, set, kSeedOctetLength);
  *p++ = kTagSeed;
  *p++ = kSeedBytes;
  std::memcpy(p, seed, kSeedBytes);
}

void write_expanded_key(const std::uint8_t *expanded, const ParamSet &set, std::uint8_t *out) noexcept {
  std::uint8_t *p = write_header(out, set, expanded_key_octet_length(set));
  *p++ = vesk::der::kTagOctetString;
  p = write_long2(p, set.expanded);
  std::memcpy(p, expanded, set.expanded);
}

}  // namespace mldsa::interop
