// SLH-DSA keys in DER and PEM: public keys as SubjectPublicKeyInfo, private keys as PKCS#8,
// with general DER lengths, the parameter set read from the OID on import, size queries with a
// null output, and PEM armour written by hand around OpenSSL's base64 lines.
//
// The plain exports label a key by its length alone (the SHA2 "s" set of its security level);
// the _ex forms take the set id and write that set's OID, and their imports report the set.
#include "slhdsa/src/key_encoding.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>

#include "common/ct.h"
#include "common/der.h"
#include "common/pem.h"
#include "common/secure.h"
#include "slhdsa/src/sets.h"
#include "vesk/slhdsa.h"

namespace {

namespace der = vesk::der;
namespace pem = vesk::pem;

// Key sizes of a set id from the family's table of sets (slhdsa/src/sets.cpp, checked there
// against the FIPS 205 shapes); 0 outside 1 ... 12.
std::size_t public_key_bytes(int32_t set_id) noexcept {
  const auto *row = vesk::slhdsa_sets::row_of(set_id);
  return row != nullptr ? row->public_key_bytes : 0;
}
std::size_t secret_key_bytes(int32_t set_id) noexcept {
  const auto *row = vesk::slhdsa_sets::row_of(set_id);
  return row != nullptr ? row->secret_key_bytes : 0;
}
bool valid_set(int32_t set_id) noexcept { return vesk::slhdsa_sets::row_of(set_id) != nullptr; }

// The last OID byte is the set id plus 19 (2.16.840.1.101.3.4.3.20 to .31).
constexpr uint8_t kOidSuffixOffset = 19;
constexpr uint8_t oid_suffix(int32_t set_id) noexcept {
  return static_cast<uint8_t>(set_id + kOidSuffixOffset);
}

// The set id of a last OID byte, 0 when it names no SLH-DSA set.
constexpr int32_t get_param_set_from_oid_suffix(uint8_t suffix) noexcept {
  return suffix >= 20 && suffix <= 31 ? suffix - kOidSuffixOffset : 0;
}
static_assert(get_param_set_from_oid_suffix(20) == 1 && get_param_set_from_oid_suffix(31) == 12 &&
              get_param_set_from_oid_suffix(19) == 0 && get_param_set_from_oid_suffix(32) == 0);

// The length-only labels: the SHA2 "s" set of the key's security level (sets 1, 3, 5).
constexpr int32_t kSha2SmallSets[3] = {1, 3, 5};
int32_t sha2_small_set_for_public_key(uint64_t n) noexcept {
  for (int32_t set_id : kSha2SmallSets) {
    if (public_key_bytes(set_id) == n) {
      return set_id;
    }
  }
  return 0;
}
int32_t sha2_small_set_for_secret_key(uint64_t n) noexcept {
  for (int32_t set_id : kSha2SmallSets) {
    if (secret_key_bytes(set_id) == n) {
      return set_id;
    }
  }
  return 0;
}

// The OID of a set: kOidBase and the set's suffix byte.
struct SetOid {
  uint8_t bytes[der::kOidLength];
};
constexpr SetOid oid_of(int32_t set_id) noexcept {
  SetOid oid{};
  for (std::size_t i = 0; i < sizeof der::kOidBase; ++i) {
    oid.bytes[i] = der::kOidBase[i];
  }
  oid.bytes[der::kOidLength - 1] = oid_suffix(set_id);
  return oid;
}

// The two structures, as bodies for the DER writer, for a key of n bytes. DER sizes are the
// writer's measure of them; 0 for a length beyond kMaxKeyLength, which the writer's three
// length bytes could not hold (no SLH-DSA key comes near that).
constexpr uint64_t kMaxKeyLength = 0xFFFF00;
constexpr auto public_key_info(const uint8_t *oid, const uint8_t *key, uint64_t n) noexcept {
  return [=](auto &w) { der::subject_public_key_info(w, oid, key, n); };
}
constexpr auto private_key_info(const uint8_t *oid, const uint8_t *key, uint64_t n) noexcept {
  return [=](auto &w) { der::one_asymmetric_key(w, oid, [&](auto &content) { content.bytes(key, n); }); };
}
template <class Body>
constexpr std::size_t der_size(uint64_t n, Body body) noexcept {
  return n > kMaxKeyLength ? 0 : der::measure(body);
}
static_assert(der_size(32, public_key_info(nullptr, nullptr, 32)) == 50 &&
              der_size(48, public_key_info(nullptr, nullptr, 48)) == 66 &&
              der_size(64, public_key_info(nullptr, nullptr, 64)) == 82);
static_assert(der_size(64, private_key_info(nullptr, nullptr, 64)) == 84 &&
              der_size(96, private_key_info(nullptr, nullptr, 96)) == 116 &&
              der_size(128, private_key_info(nullptr, nullptr, 128)) == 150);

// The set an AlgorithmIdentifier's OID names (kOidBase and a suffix byte), 0 when none.
int32_t set_of_oid(const der::Span &oid) noexcept {
  if (oid.size != der::kOidLength || std::memcmp(oid.data, der::kOidBase, sizeof der::kOidBase) != 0) {
    return 0;
  }
  return get_param_set_from_oid_suffix(oid.data[der::kOidLength - 1]);
}

// Copies the key found in a DER to the caller (or answers a size query) and reports the set.
int32_t deliver_key(const uint8_t *source, std::size_t size, int32_t set_id, uint8_t *key, uint64_t *key_len,
                    int32_t *set_out) noexcept {
  if (key != nullptr) {
    if (*key_len < size) {
      return VESK_SLHDSA_ERROR_BUFFER_TOO_SMALL;
    }
    std::memcpy(key, source, size);
  }
  *key_len = size;
  if (set_out != nullptr) {
    *set_out = set_id;
  }
  return VESK_SLHDSA_SUCCESS;
}

// The tail of the DER exports: a null output asks for the size (reported, nothing written); a
// buffer below size is refused with the length unchanged; a set id of 0 (no set for the key's
// length) is refused; otherwise the DER of body_of(OID of the set) is written.
template <class BodyOf>
int32_t write_export(std::size_t size, int32_t set_id, uint8_t *der_out, uint64_t *der_len,
                     BodyOf body_of) noexcept {
  if (der_out == nullptr) {
    *der_len = size;
    return VESK_SLHDSA_SUCCESS;
  }
  if (*der_len < size) {
    return VESK_SLHDSA_ERROR_BUFFER_TOO_SMALL;
  }
  if (set_id == 0) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  const SetOid oid = oid_of(set_id);
  *der_len = der::write(der_out, body_of(oid.bytes));
  return VESK_SLHDSA_SUCCESS;
}

// ---- Public keys ------------------------------------------------------------------------------

int32_t export_public_der(const uint8_t *key, uint64_t key_len, uint8_t *der_out, uint64_t *der_len,
                          int32_t set_id) noexcept {
  if (key == nullptr || der_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  const std::size_t size = der_size(key_len, public_key_info(nullptr, key, key_len));
  if (size == 0) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  if (set_id == 0) {
    set_id = sha2_small_set_for_public_key(key_len);
  }
  return write_export(size, set_id, der_out, der_len,
                      [&](const uint8_t *oid) { return public_key_info(oid, key, key_len); });
}

int32_t import_public_der(const uint8_t *der_in, uint64_t der_len, uint8_t *key, uint64_t *key_len,
                          int32_t *set_out) noexcept {
  if (der_in == nullptr || key_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  der::SubjectPublicKeyInfo info;
  if (!der::read_subject_public_key_info(der_in, der_len, info)) {
    return VESK_SLHDSA_ERROR_DECODING;
  }
  const int32_t set_id = set_of_oid(info.oid);
  if (set_id == 0 || info.key.size != public_key_bytes(set_id)) {
    return VESK_SLHDSA_ERROR_DECODING;
  }
  return deliver_key(info.key.data, info.key.size, set_id, key, key_len, set_out);
}

// The PEM text of a DER: begin line, base64 lines, end line, zero byte, written by hand. A null
// output is a size query (the size including the zero byte); a capacity below it leaves the
// length unchanged.
int32_t armour_by_hand(const uint8_t *der_bytes, std::size_t der_size, const char *begin_line,
                       const char *end_line, char *text, uint64_t *text_len) noexcept {
  pem::EncodedText base64;
  if (!pem::encode(base64, der_bytes, der_size, nullptr, nullptr)) {
    return VESK_SLHDSA_ERROR_ALLOCATION;
  }
  const std::size_t begin_size = std::strlen(begin_line);
  const std::size_t end_size = std::strlen(end_line);
  const std::size_t needed = begin_size + base64.size() + end_size + 1;
  if (text == nullptr) {
    *text_len = needed;
    return VESK_SLHDSA_SUCCESS;
  }
  if (*text_len < needed) {
    return VESK_SLHDSA_ERROR_BUFFER_TOO_SMALL;
  }
  char *p = text;
  std::memcpy(p, begin_line, begin_size);
  p += begin_size;
  std::memcpy(p, base64.data(), base64.size());
  p += base64.size();
  std::memcpy(p, end_line, end_size);
  p[end_size] = '\0';
  *text_len = needed - 1;
  return VESK_SLHDSA_SUCCESS;
}

// The PEM text of the DER that export_der writes into a heap buffer of size bytes; the buffer is
// wiped before it is released.
template <class ExportDer>
int32_t export_pem(std::size_t size, ExportDer export_der, const char *begin_line, const char *end_line,
                   char *text, uint64_t *text_len) noexcept {
  if (size == 0) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;  // a length the DER sizes refuse
  }
  auto *der_bytes = static_cast<uint8_t *>(std::malloc(size));
  if (der_bytes == nullptr) {
    return VESK_SLHDSA_ERROR_ALLOCATION;
  }
  uint64_t der_len = size;
  int32_t status = export_der(der_bytes, &der_len);
  if (status == VESK_SLHDSA_SUCCESS) {
    status = armour_by_hand(der_bytes, der_len, begin_line, end_line, text, text_len);
  }
  OPENSSL_cleanse(der_bytes, size);
  std::free(der_bytes);
  return status;
}

int32_t export_public_pem(const uint8_t *key, uint64_t key_len, char *text, uint64_t *text_len,
                          int32_t set_id) noexcept {
  if (key == nullptr || text_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  uint64_t size = 0;  // the DER export's size query: its length checks, then the size
  const int32_t status = export_public_der(key, key_len, nullptr, &size, set_id);
  if (status != VESK_SLHDSA_SUCCESS) {
    return status;
  }
  return export_pem(
      size,
      [&](uint8_t *der, uint64_t *der_len) { return export_public_der(key, key_len, der, der_len, set_id); },
      pem::kHeaderPublic, pem::kFooterPublic, text, text_len);
}

// Largest DER the PEM imports take: a SubjectPublicKeyInfo has no optional parts (at most 82
// bytes); a private key may carry its public key and attributes.
constexpr std::size_t kPublicPemDerCapacity = 128;
constexpr std::size_t kPrivatePemDerCapacity = 1024;

// Decodes the body between the armour lines into buf; the count read, 0 for nothing, or
// pem::kBioFailure.
long read_body(const char *text, const char *begin_marker, const char *end_marker, uint8_t *buf,
               std::size_t capacity) noexcept {
  pem::Body body;
  if (!pem::find_body_after_begin(text, begin_marker, end_marker, body)) {
    return 0;
  }
  return pem::decode(body.data, body.size, buf, capacity);
}

// Decodes the PEM body into a stack buffer of kCapacity bytes and hands it to import_der; the
// buffer is wiped on every path.
template <std::size_t kCapacity, class ImportDer>
int32_t import_pem(const char *text, const char *begin_marker, const char *end_marker,
                   ImportDer import_der) noexcept {
  uint8_t der_bytes[kCapacity] = {};
  const long got = read_body(text, begin_marker, end_marker, der_bytes, sizeof der_bytes);
  int32_t status = VESK_SLHDSA_ERROR_DECODING;
  if (got == pem::kBioFailure) {
    status = VESK_SLHDSA_ERROR_ALLOCATION;
  }
  if (got > 0) {
    status = import_der(der_bytes, static_cast<uint64_t>(got));
  }
  OPENSSL_cleanse(der_bytes, sizeof der_bytes);
  return status;
}

int32_t import_public_pem(const char *text, uint8_t *key, uint64_t *key_len, int32_t *set_out) noexcept {
  if (text == nullptr || key_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  return import_pem<kPublicPemDerCapacity>(text, pem::kBeginPublic, pem::kEndPublic,
                                           [&](const uint8_t *der, uint64_t der_len) {
                                             return import_public_der(der, der_len, key, key_len, set_out);
                                           });
}

// ---- Private keys -----------------------------------------------------------------------------

int32_t export_secret_der(const uint8_t *key, uint64_t key_len, uint8_t *der_out, uint64_t *der_len,
                          int32_t set_id) noexcept {
  if (key == nullptr || der_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (set_id == 0) {
    set_id = sha2_small_set_for_secret_key(key_len);
  }
  if (set_id == 0) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  const std::size_t size = der_size(key_len, private_key_info(nullptr, key, key_len));
  return write_export(size, set_id, der_out, der_len,
                      [&](const uint8_t *oid) { return private_key_info(oid, key, key_len); });
}

int32_t import_secret_der(const uint8_t *der_in, uint64_t der_len, uint8_t *key, uint64_t *key_len,
                          int32_t *set_out) noexcept {
  if (der_in == nullptr || key_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  der::OneAsymmetricKey info;
  if (!der::read_one_asymmetric_key(der_in, der_len, info)) {
    return VESK_SLHDSA_ERROR_DECODING;
  }
  const int32_t set_id = set_of_oid(info.oid);
  const std::size_t size = secret_key_bytes(set_id);
  if (set_id == 0 || info.private_key.size != size) {
    return VESK_SLHDSA_ERROR_DECODING;
  }
  // A stored public key must be the one the private key carries: FIPS 205 keeps
  // PK.seed || PK.root as the second half of SK.seed || SK.prf || PK.seed || PK.root.
  if (!info.public_key.empty() &&
      (info.public_key.size != size / 2 ||
       vesk::ct::compare_mask(info.public_key.data, info.private_key.data + size / 2, size / 2) != 0)) {
    return VESK_SLHDSA_ERROR_DECODING;
  }
  return deliver_key(info.private_key.data, size, set_id, key, key_len, set_out);
}

int32_t export_secret_pem(const uint8_t *key, uint64_t key_len, char *text, uint64_t *text_len,
                          int32_t set_id) noexcept {
  if (key == nullptr || text_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (sha2_small_set_for_secret_key(key_len) == 0) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return export_pem(
      der_size(key_len, private_key_info(nullptr, key, key_len)),
      [&](uint8_t *der, uint64_t *der_len) { return export_secret_der(key, key_len, der, der_len, set_id); },
      pem::kHeaderPrivate, pem::kFooterPrivate, text, text_len);
}

// Room for a version-1 key with its public key and a few attributes; a body that decodes to more
// is refused.
int32_t import_secret_pem(const char *text, uint8_t *key, uint64_t *key_len, int32_t *set_out) noexcept {
  if (text == nullptr || key_len == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  return import_pem<kPrivatePemDerCapacity>(text, pem::kBeginPrivate, pem::kEndPrivate,
                                            [&](const uint8_t *der, uint64_t der_len) {
                                              return import_secret_der(der, der_len, key, key_len, set_out);
                                            });
}

}  // namespace

namespace vesk::slhdsa_keys {

using enum Part;

int32_t export_key_der(Part part, const uint8_t *key, uint64_t key_len, uint8_t *der, uint64_t *der_len,
                       int32_t set_id) noexcept {
  return (part == public_key ? export_public_der : export_secret_der)(key, key_len, der, der_len, set_id);
}
int32_t import_key_der(Part part, const uint8_t *der, uint64_t der_len, uint8_t *key, uint64_t *key_len,
                       int32_t *set_out) noexcept {
  return (part == public_key ? import_public_der : import_secret_der)(der, der_len, key, key_len, set_out);
}
int32_t export_key_pem(Part part, const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len,
                       int32_t set_id) noexcept {
  return (part == public_key ? export_public_pem : export_secret_pem)(key, key_len, pem, pem_len, set_id);
}
int32_t import_key_pem(Part part, const char *pem, uint64_t /*pem_len: the text ends at its NUL*/,
                       uint8_t *key, uint64_t *key_len, int32_t *set_out) noexcept {
  return (part == public_key ? import_public_pem : import_secret_pem)(pem, key, key_len, set_out);
}

bool key_fits_set(Part part, int32_t set_id, uint64_t key_len) noexcept {
  return valid_set(set_id) && key_len == (part == public_key ? public_key_bytes : secret_key_bytes)(set_id);
}

}  // namespace vesk::slhdsa_keys
