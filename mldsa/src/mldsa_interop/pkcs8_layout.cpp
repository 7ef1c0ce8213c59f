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

// The nested content: 30 L, 04 20 seed, 04 L expanded, all inside the outer OCTET STRING.
bool parse_nested(const std::uint8_t *content, std::size_t len, const ParamSet &set,
                  ParsedKey &out) noexcept {
  Reader in(content, len);
  std::uint64_t length = 0;
  if (!in.expect(vesk::der::kTagSequence) || !in.length(length)) return false;
  const std::uint8_t seed_header[2] = {vesk::der::kTagOctetString, kSeedBytes};
  const std::uint8_t *seed = nullptr;
  if (!in.expect(seed_header, sizeof seed_header) || !in.take(kSeedBytes, seed)) return false;
  const std::uint8_t *expanded = nullptr;
  if (!in.expect(vesk::der::kTagOctetString) || !in.length(length) || length != set.expanded ||
      !in.take(length, expanded))
    return false;
  out.seed = seed;
  out.expanded = expanded;
  return true;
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

bool parse_private_key(const std::uint8_t *der, std::uint64_t der_len, ParsedKey &out) noexcept {
  if (der_len < 10) return false;
  Reader in(der, der_len);
  std::uint64_t length = 0;
  // OneAsymmetricKey SEQUENCE (length not compared with the input), version INTEGER skipped by
  // its length, AlgorithmIdentifier SEQUENCE, OID remembered, then directly the privateKey.
  if (!in.expect(vesk::der::kTagSequence) || !in.length(length)) return false;
  if (!in.expect(vesk::der::kTagInteger) || !in.length(length) || !in.skip(length)) return false;
  if (!in.expect(vesk::der::kTagSequence) || !in.length(length)) return false;
  std::uint8_t oid_len = 0;
  const std::uint8_t *oid = nullptr;
  if (!in.expect(vesk::der::kTagOid) || !in.byte(oid_len) || !in.take(oid_len, oid)) return false;
  const std::uint8_t *octets = nullptr;
  if (!in.expect(vesk::der::kTagOctetString) || !in.length(length) || !in.take(length, octets)) return false;

  ParsedKey parsed;
  parsed.octets = octets;
  parsed.octets_len = static_cast<std::size_t>(length);
  KeyBytes key;
  if (classify_key_length(length, key)) {
    parsed.set = key.set;
    parsed.form = key.form;
    if (key.form == KeyForm::seed_and_expanded) {
      parsed.seed = octets;
      parsed.expanded = octets + kSeedBytes;
    } else {
      parsed.expanded = octets;
    }
  } else {
    for (const ParamSet &set : kParamSets)
      if (nested_octet_length(set) == length) parsed.set = &set;
    if (parsed.set == nullptr || !parse_nested(octets, parsed.octets_len, *parsed.set, parsed)) return false;
    parsed.form = KeyForm::seed_and_expanded;
    parsed.nested = true;
  }
  // A key labelled as another algorithm or another set is not this set's key.
  if (oid_len != vesk::der::kOidLength || std::memcmp(oid, parsed.set->oid, vesk::der::kOidLength) != 0)
    return false;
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

}  // namespace mldsa::interop
