// SubjectPublicKeyInfo with two-byte lengths, for the KEM and ML-DSA families.
#include "common/spki.h"

#include <cstring>

#include "common/der.h"
#include "common/pem.h"

namespace vesk::spki {
namespace {

const KeyKind *kind_for_length(const Family &family, std::uint64_t key_len) noexcept {
  for (const KeyKind &kind : family.kinds)
    if (kind.key_len == key_len) return &kind;
  return nullptr;
}

void put_u16(std::uint8_t *out, std::size_t value) noexcept {
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

// Largest DER the PEM paths handle: the biggest key of either family (2592) plus 22 fits.
constexpr std::size_t kPemDerCapacity = 4096;

}  // namespace

std::int32_t export_der(const Family &family, const std::uint8_t *key, std::uint64_t key_len,
                        std::uint8_t *out, std::uint64_t *out_len) noexcept {
  if (key == nullptr || out == nullptr || out_len == nullptr) return kNullPointer;
  const KeyKind *kind = kind_for_length(family, key_len);
  if (kind == nullptr) return kInvalidArgument;
  const std::size_t n = kind->key_len;
  if (*out_len < der_size(n)) {
    *out_len = der_size(n);
    return kBufferTooSmall;
  }
  std::uint8_t *p = out;
  *p++ = der::kTagSequence;
  *p++ = 0x82;
  put_u16(p, n + 18);
  p += 2;
  *p++ = der::kTagSequence;
  *p++ = 0x0B;
  *p++ = der::kTagOid;
  *p++ = der::kOidLength;
  std::memcpy(p, kind->oid, der::kOidLength);
  p += der::kOidLength;
  *p++ = der::kTagBitString;
  *p++ = 0x82;
  put_u16(p, n + 1);
  p += 2;
  *p++ = 0x00;  // no unused bits
  std::memcpy(p, key, n);
  *out_len = der_size(n);
  return kSuccess;
}

std::int32_t import_der(const Family &family, const std::uint8_t *der, std::uint64_t der_len,
                        std::uint8_t *key, std::uint64_t *key_len) noexcept {
  if (der == nullptr || key == nullptr || key_len == nullptr) return kNullPointer;
  if (der_len < 10) return kDecoding;
  der::Reader in(der, der_len);
  std::uint64_t length = 0;
  // SubjectPublicKeyInfo SEQUENCE; its length is not compared with the input.
  if (!in.expect(der::kTagSequence) || !in.length(length)) return kDecoding;
  // AlgorithmIdentifier SEQUENCE, then the OID, remembered for the check below.
  if (!in.expect(der::kTagSequence) || !in.length(length)) return kDecoding;
  std::uint8_t oid_len = 0;
  const std::uint8_t *oid = nullptr;
  if (!in.expect(der::kTagOid) || !in.byte(oid_len) || !in.take(oid_len, oid)) return kDecoding;
  // An optional NULL parameter.
  if (in.expect(der::kTagNull) && !in.expect(0x00)) return kDecoding;
  // BIT STRING with no unused bits around the raw key.
  std::uint8_t unused_bits = 0;
  if (!in.expect(der::kTagBitString) || !in.length_within(length) || length == 0 || !in.byte(unused_bits) ||
      unused_bits != 0x00)
    return kDecoding;
  const KeyKind *kind = kind_for_length(family, length - 1);
  if (kind == nullptr) return kDecoding;
  // The label must be the OID of the set that the key length selects.
  if (oid_len != der::kOidLength || std::memcmp(oid, kind->oid, der::kOidLength) != 0) return kDecoding;
  const std::size_t n = kind->key_len;
  if (*key_len < n) {
    *key_len = n;
    return kBufferTooSmall;
  }
  std::memcpy(key, in.position(), n);
  *key_len = n;
  return kSuccess;
}

std::int32_t export_pem(const Family &family, const std::uint8_t *key, std::uint64_t key_len, char *out,
                        std::uint64_t *out_len) noexcept {
  if (key == nullptr || out == nullptr || out_len == nullptr) return kNullPointer;
  if (kind_for_length(family, key_len) == nullptr) return kInvalidArgument;
  std::uint8_t der[kPemDerCapacity];
  std::uint64_t der_len = sizeof der;
  const std::int32_t status = export_der(family, key, key_len, der, &der_len);
  if (status != kSuccess) return status;
  switch (pem::write_armoured(der, der_len, pem::PEM_HEADER_PUBLIC, pem::PEM_FOOTER_PUBLIC, out, out_len)) {
    case pem::WriteResult::ok:
      return kSuccess;
    case pem::WriteResult::too_small:
      return kBufferTooSmall;
    case pem::WriteResult::bio_failure:
      break;
  }
  return kResource;
}

std::int32_t import_pem(const Family &family, const char *text, std::uint8_t *key,
                        std::uint64_t *key_len) noexcept {
  if (text == nullptr || key == nullptr || key_len == nullptr) return kNullPointer;
  std::uint8_t der[kPemDerCapacity];
  const long got = pem::read_armoured(text, pem::kBeginPublic, pem::kEndPublic, der, sizeof der);
  if (got == pem::kBioFailure) return kResource;
  if (got <= 0) return kDecoding;
  return import_der(family, der, static_cast<std::uint64_t>(got), key, key_len);
}

}  // namespace vesk::spki
