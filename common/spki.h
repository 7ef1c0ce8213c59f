// SubjectPublicKeyInfo (RFC 5280) of the KEM and ML-DSA families: the parameter set chosen by
// the key length, PEM through the armoured BIO path. One implementation for both families; each
// passes its three key sizes and OIDs. Every key of the two families is long enough for every
// length of the structure to take the two-byte long form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/der.h"

namespace vesk::spki {

// The status numbers these functions return; the KEM and the signature tables agree on them
// (each family checks its own macros against these).
enum : std::int32_t {
  kSuccess = 0,
  kInvalidArgument = -2,
  kNullPointer = -3,
  kDecoding = -7,
  kResource = -11,
  kBufferTooSmall = -13,
};

// One parameter set: raw public-key length and the OID that must label it.
struct KeyKind {
  std::size_t key_len;
  const std::uint8_t *oid;  // kOidLength content bytes
};
struct Family {
  KeyKind kinds[3];
};

// Total DER size for a key of n bytes: 30 82 L 30 0B 06 09 OID 03 82 L 00 key for the keys of
// the two families.
constexpr std::size_t der_size(std::size_t n) noexcept {
  return der::measure([&](auto &w) { der::subject_public_key_info(w, nullptr, nullptr, n); });
}
static_assert(der_size(800) == 800 + 22, "the shortest key takes the two-byte length forms");

// The PEM armour of a DER (pem::write_armoured) with these status numbers: 0, kBufferTooSmall
// (the capacity needed reported), kResource when the text buffer cannot be had. Shared by the
// public- and private-key PEM exports of the KEM and ML-DSA families.
std::int32_t armour(const std::uint8_t *der, std::size_t der_len, const char *begin_line,
                    const char *end_line, char *out, std::uint64_t *out_len) noexcept;

std::int32_t export_der(const Family &family, const std::uint8_t *key, std::uint64_t key_len,
                        std::uint8_t *out, std::uint64_t *out_len) noexcept;
std::int32_t import_der(const Family &family, const std::uint8_t *der, std::uint64_t der_len,
                        std::uint8_t *key, std::uint64_t *key_len) noexcept;
std::int32_t export_pem(const Family &family, const std::uint8_t *key, std::uint64_t key_len, char *out,
                        std::uint64_t *out_len) noexcept;
std::int32_t import_pem(const Family &family, const char *text, std::uint8_t *key,
                        std::uint64_t *key_len) noexcept;

}  // namespace vesk::spki
