// SubjectPublicKeyInfo with two-byte lengths, for the KEM and ML-DSA families.
#include "common/spki.h"

#include <cstring>

#include "common/der.h"
#include "common/pem.h"

namespace vesk::spki {
namespace {

// The key length alone picks the parameter set, so the lengths within a family must differ: the
// first match wins. The result points into the caller's family and is nullptr when no set has that
// length.
const KeyKind *kind_for_length(const Family &family, std::uint64_t key_len) noexcept {
  for (const KeyKind &kind : family.kinds) {
    if (kind.key_len == key_len) {
      return &kind;
    }
  }
  return nullptr;
}

// Largest DER the PEM paths handle, room for the biggest key of either family.
constexpr std::size_t kPemDerCapacity = 4096;
// The 22 bytes around the key give 2592 + 22 = 2614, so a DER of the largest key fits the stack
// buffers of export_pem and import_pem.
static_assert(der_size(2592) <= kPemDerCapacity);

}  // namespace

std::int32_t armour(const std::uint8_t *der, std::size_t der_len, const char *begin_line,
                    const char *end_line, char *out, std::uint64_t *out_len) noexcept {
  switch (pem::write_armoured(der, der_len, begin_line, end_line, out, out_len)) {
    case pem::WriteResult::ok:
      return kSuccess;
    case pem::WriteResult::too_small:
      return kBufferTooSmall;
    // Leaves the switch for the kResource return below it, which also catches a value outside the
    // listed results.
    case pem::WriteResult::bio_failure:
      break;
  }
  return kResource;
}

std::int32_t export_der(const Family &family, const std::uint8_t *key, std::uint64_t key_len,
                        std::uint8_t *out, std::uint64_t *out_len) noexcept {
  if (key == nullptr || out == nullptr || out_len == nullptr) {
    return kNullPointer;
  }
  const KeyKind *kind = kind_for_length(family, key_len);
  if (kind == nullptr) {
    return kInvalidArgument;
  }
  // The size is worked out before anything is written, so a short buffer is left untouched. On
  // entry *out_len is the capacity and on return the size: a 1184-byte key needs 1206 bytes, and a
  // capacity of 1205 yields kBufferTooSmall with 1206 reported.
  const std::size_t size = der_size(kind->key_len);
  if (*out_len < size) {
    *out_len = size;
    return kBufferTooSmall;
  }
  *out_len =
      der::write(out, [&](auto &w) { der::subject_public_key_info(w, kind->oid, key, kind->key_len); });
  return kSuccess;
}

std::int32_t import_der(const Family &family, const std::uint8_t *der, std::uint64_t der_len,
                        std::uint8_t *key, std::uint64_t *key_len) noexcept {
  if (der == nullptr || key == nullptr || key_len == nullptr) {
    return kNullPointer;
  }
  der::SubjectPublicKeyInfo info;
  if (!der::read_subject_public_key_info(der, der_len, info)) {
    return kDecoding;
  }
  // The key length selects the set, whose OID must label it.
  const KeyKind *kind = kind_for_length(family, info.key.size);
  // The null test must come first, since kind->oid is read next. A key of one set's length under
  // another set's OID is refused as a decoding error.
  if (kind == nullptr || !der::oid_equals(info.oid, kind->oid)) {
    return kDecoding;
  }
  const std::size_t n = kind->key_len;
  if (*key_len < n) {
    *key_len = n;
    return kBufferTooSmall;
  }
  // Reached only after parsing, labelling and capacity have all passed, so a failed import never
  // writes to key.
  std::memcpy(key, info.key.data, n);
  *key_len = n;
  return kSuccess;
}

std::int32_t export_pem(const Family &family, const std::uint8_t *key, std::uint64_t key_len, char *out,
                        std::uint64_t *out_len) noexcept {
  if (key == nullptr || out == nullptr || out_len == nullptr) {
    return kNullPointer;
  }
  if (kind_for_length(family, key_len) == nullptr) {
    return kInvalidArgument;
  }
  std::uint8_t der[kPemDerCapacity];
  // Goes in as the capacity of der and comes back as the number of bytes written, which armour
  // then encodes.
  std::uint64_t der_len = sizeof der;
  const std::int32_t status = export_der(family, key, key_len, der, &der_len);
  if (status != kSuccess) {
    return status;
  }
  return armour(der, der_len, pem::kHeaderPublic, pem::kFooterPublic, out, out_len);
}

std::int32_t import_pem(const Family &family, const char *text, std::uint8_t *key,
                        std::uint64_t *key_len) noexcept {
  if (text == nullptr || key == nullptr || key_len == nullptr) {
    return kNullPointer;
  }
  std::uint8_t der[kPemDerCapacity];
  const long got = pem::read_armoured(text, pem::kBeginPublic, pem::kEndPublic, der, sizeof der);
  // Kept apart from the test below so that a resource failure is not reported as malformed text.
  if (got == pem::kBioFailure) {
    return kResource;
  }
  // Past this point got is positive, so the cast to an unsigned length cannot wrap.
  if (got <= 0) {
    return kDecoding;
  }
  return import_der(family, der, static_cast<std::uint64_t>(got), key, key_len);
}

}  // namespace vesk::spki
