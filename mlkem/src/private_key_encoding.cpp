// ML-KEM private keys as PKCS#8 / OneAsymmetricKey (RFC 5958) in the seed form of the ML-KEM
// key standard: the privateKey OCTET STRING holds a [0] IMPLICIT OCTET STRING with the 64-byte
// seed d || z of FIPS 203 key generation. Callers rebuild the key pair from the seed with
// VESK_KEM_keypair_from_seed. The DER is always 86 bytes:
//   30 54  02 01 00  30 0B 06 09 <OID>  04 42 80 40 <d || z>
#include <cstring>
#include <initializer_list>

#include "common/der.h"
#include "common/pem.h"
#include "common/secure.h"
#include "vesk/kem.h"

namespace {

constexpr std::size_t kSeedSize = 64;
constexpr std::size_t kSeedOffset = 22;
constexpr std::size_t kDerSize = kSeedOffset + kSeedSize;
static_assert(kDerSize == 86);

// The bytes before the seed, with the OID's last byte (offset 17) filled per set.
constexpr std::uint8_t kPrefix[kSeedOffset] = {
    0x30, 0x54,                                                    // SEQUENCE, 84 bytes
    0x02, 0x01, 0x00,                                              // INTEGER version 0
    0x30, 0x0B, 0x06, 0x09,                                        // AlgorithmIdentifier, OID
    0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x04, 0x00,          // 2.16.840.1.101.3.4.4.x
    0x04, 0x42,                                                    // privateKey OCTET STRING, 66 bytes
    0x80, 0x40,                                                    // [0] seed, 64 bytes
};
constexpr std::size_t kOidLastByte = 17;
static_assert(kPrefix[1] == kDerSize - 2 && kPrefix[19] == kSeedSize + 2 && kPrefix[21] == kSeedSize);

const std::uint8_t *oid_for_level(std::int32_t level) {
  switch (level) {
    case 1: return vesk::der::OID_ML_KEM_512;
    case 3: return vesk::der::OID_ML_KEM_768;
    case 5: return vesk::der::OID_ML_KEM_1024;
    default: return nullptr;
  }
}

void build_der(std::int32_t level, const std::uint8_t *seed, std::uint8_t *out) {
  std::memcpy(out, kPrefix, kSeedOffset);
  out[kOidLastByte] = oid_for_level(level)[vesk::der::kOidLength - 1];
  std::memcpy(out + kSeedOffset, seed, kSeedSize);
}

// Accepts exactly the 86-byte form with one of the three ML-KEM OIDs.
std::int32_t parse_der(const std::uint8_t *der, std::uint64_t der_len, std::int32_t *level, std::uint8_t *seed) {
  if (der_len != kDerSize) return VESK_KEM_ERROR_DECODING;
  if (std::memcmp(der, kPrefix, kOidLastByte) != 0 ||
      std::memcmp(der + kOidLastByte + 1, kPrefix + kOidLastByte + 1, kSeedOffset - kOidLastByte - 1) != 0)
    return VESK_KEM_ERROR_DECODING;
  std::int32_t found = 0;
  for (std::int32_t candidate : {1, 3, 5})
    if (der[kOidLastByte] == oid_for_level(candidate)[vesk::der::kOidLength - 1]) found = candidate;
  if (found == 0) return VESK_KEM_ERROR_DECODING;
  std::memcpy(seed, der + kSeedOffset, kSeedSize);
  *level = found;
  return VESK_KEM_SUCCESS;
}

}  // namespace

extern "C" {

int32_t VESK_KEM_export_private_key_der(int32_t level, const uint8_t seed[64], uint8_t *out, uint64_t *out_len) {
  if (seed == nullptr || out == nullptr || out_len == nullptr) return VESK_KEM_ERROR_NULL_POINTER;
  if (oid_for_level(level) == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  if (*out_len < kDerSize) {
    *out_len = kDerSize;
    return VESK_KEM_ERROR_BUFFER_TOO_SMALL;
  }
  build_der(level, seed, out);
  *out_len = kDerSize;
  return VESK_KEM_SUCCESS;
}

int32_t VESK_KEM_export_private_key_pem(int32_t level, const uint8_t seed[64], char *out, uint64_t *out_len) {
  if (seed == nullptr || out == nullptr || out_len == nullptr) return VESK_KEM_ERROR_NULL_POINTER;
  if (oid_for_level(level) == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  vesk::Wiped<std::uint8_t[kDerSize]> der;
  build_der(level, seed, *der);
  switch (vesk::pem::write_armoured(*der, kDerSize, vesk::pem::PEM_HEADER_PRIVATE, vesk::pem::PEM_FOOTER_PRIVATE,
                                    out, out_len)) {
    case vesk::pem::WriteResult::ok: return VESK_KEM_SUCCESS;
    case vesk::pem::WriteResult::too_small: return VESK_KEM_ERROR_BUFFER_TOO_SMALL;
    case vesk::pem::WriteResult::bio_failure: break;
  }
  return VESK_KEM_ERROR_BIO;
}

int32_t VESK_KEM_import_private_key_der(const uint8_t *der, uint64_t der_len, int32_t *level, uint8_t seed[64]) {
  if (der == nullptr || level == nullptr || seed == nullptr) return VESK_KEM_ERROR_NULL_POINTER;
  return parse_der(der, der_len, level, seed);
}

int32_t VESK_KEM_import_private_key_pem(const char *pem, int32_t *level, uint8_t seed[64]) {
  if (pem == nullptr || level == nullptr || seed == nullptr) return VESK_KEM_ERROR_NULL_POINTER;
  // Room for one byte more than the form needs, so that a longer body is seen and refused.
  vesk::Wiped<std::uint8_t[kDerSize + 1]> der;
  const long got = vesk::pem::read_armoured(pem, vesk::pem::kBeginPrivate, vesk::pem::kEndPrivate, *der, sizeof *der);
  if (got == vesk::pem::kBioFailure) return VESK_KEM_ERROR_BIO;
  if (got <= 0) return VESK_KEM_ERROR_DECODING;
  return parse_der(*der, static_cast<std::uint64_t>(got), level, seed);
}

}  // extern "C"
