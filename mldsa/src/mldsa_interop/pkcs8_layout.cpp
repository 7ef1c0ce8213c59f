// Reading and writing the ML-DSA PKCS#8 layouts.
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"

#include <cstring>

namespace vesk::mldsa::interop {
namespace {

using vesk::der::Reader;

// Maps between ML-DSA key bytes and their PKCS#8 contents. Since the forms and layouts differ in
// length, the length chooses how the octets are read, and the DER tags inside are checked
// afterwards. Parsing settles only structure: whether seed, expanded key and public key belong
// together is left to check_key in key_format.cpp. The results are pointers into the caller's
// octets, which must outlive them.
constexpr KeyForm kForms[3] = {KeyForm::expanded, KeyForm::seed_and_expanded, KeyForm::expanded_and_public};

// The nested content: 30 L { 04 20 seed, 04 L expanded }, filling the whole outer OCTET STRING.
bool parse_nested(const std::uint8_t *content, std::size_t len, const ParamSet &set,
                  ParsedKey &out) noexcept {
  Reader in(content, len);
  Reader both(nullptr, 0);
  const std::uint8_t *seed = nullptr;
  const std::uint8_t *expanded = nullptr;
  std::size_t seed_len = 0;
  std::size_t expanded_len = 0;
  // Both at_end checks matter: the first refuses bytes after the SEQUENCE, the second a further
  // element inside it. The output is set only once everything has matched.
  if (!in.element(vesk::der::kTagSequence, both) || !in.at_end() ||
      !both.element(vesk::der::kTagOctetString, seed, seed_len) || seed_len != kSeedBytes ||
      !both.element(vesk::der::kTagOctetString, expanded, expanded_len) || expanded_len != set.expanded ||
      !both.at_end()) {
    return false;
  }
  out.seed = seed;
  out.expanded = expanded;
  return true;
}

// Content that is exactly one element with the given tag and content size.
bool single_element(const std::uint8_t *content, std::size_t len, std::uint8_t tag, std::size_t size,
                    const std::uint8_t *&inside) noexcept {
  Reader in(content, len);
  std::size_t inside_len = 0;
  // For a seed, the content is tag, length byte 20 (hex) and 32 bytes, so 34 in all.
  return in.element(tag, inside, inside_len) && inside_len == size && in.at_end();
}

}  // namespace

// Tries each set with each form and takes the first match. For ML-DSA-44 the lengths are 2560,
// 2592 and 2560 + 1312 = 3872; a length that fits nothing leaves the output untouched.
bool classify_key_length(std::uint64_t len, KeyBytes &out) noexcept {
  for (const ParamSet &set : kParamSets) {
    for (KeyForm form : kForms) {
      if (form_length(set, form) == len) {
        out.set = &set;
        out.form = form;
        return true;
      }
    }
  }
  return false;
}

// Needs a form that classify_key_length accepted for this key, as the offsets are not checked
// again. It leaves stored_public_key alone, because that comes from the PKCS#8 structure and not
// from the key bytes.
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
  if (!vesk::der::read_one_asymmetric_key(der, der_len, info)) {
    return false;
  }
  // Works on a local copy, so a refused file leaves the caller's result unchanged.
  ParsedKey parsed;
  for (const ParamSet &set : kParamSets) {
    if (vesk::der::oid_equals(info.oid, set.oid)) {
      parsed.set = &set;
    }
  }
  if (parsed.set == nullptr) {
    return false;
  }
  const ParamSet &set = *parsed.set;
  parsed.octets = info.private_key.data;
  parsed.octets_len = info.private_key.size;
  KeyBytes key;
  if (classify_key_length(parsed.octets_len, key)) {
    // A key labelled as another set is not this set's key.
    if (key.set != parsed.set) {
      return false;
    }
    split_key_bytes(parsed.octets, key, parsed);
  } else if (parsed.octets_len == content_size(set, nested_content(nullptr, nullptr))) {
    if (!parse_nested(parsed.octets, parsed.octets_len, set, parsed)) {
      return false;
    }
    parsed.form = KeyForm::seed_and_expanded;
  } else if (parsed.octets_len == kSeedBytes) {
    // The bare seed of earlier key drafts, with no choice around it (read, never written).
    parsed.seed = parsed.octets;
  } else if (parsed.octets_len == content_size(set, seed_content(nullptr))) {
    if (!single_element(parsed.octets, parsed.octets_len, kTagSeed, kSeedBytes, parsed.seed)) {
      return false;
    }
  } else if (parsed.octets_len == content_size(set, expanded_key_content(nullptr))) {
    if (!single_element(parsed.octets, parsed.octets_len, vesk::der::kTagOctetString, set.expanded,
                        parsed.expanded)) {
      return false;
    }
  } else {
    return false;
  }
  // The public key beside the private key is optional; only its size is checked here.
  if (!info.public_key.empty()) {
    if (info.public_key.size != set.public_key) {
      return false;
    }
    parsed.stored_public_key = info.public_key.data;
  }
  out = parsed;
  return true;
}

// Takes no capacity, so callers must first compare their buffer with der_size for the same set and
// content. The return value is what the exports report as the DER length.
std::size_t write_der(const ParamSet &set, const Content &c, std::uint8_t *out) noexcept {
  return vesk::der::write(out, [&](auto &w) { private_key_info(w, set, c); });
}

}  // namespace vesk::mldsa::interop
