// PEM armour of ML-DSA private keys (label PRIVATE KEY), shared by the plain and the
// format-aware encoders. The DER lives in a local buffer that is wiped on every path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/pem.h"
#include "common/secure.h"
#include "common/spki.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa::interop {

// Largest private-key DER the PEM paths handle: the 7488-byte expanded-and-public ML-DSA-87 key
// plus 24, with room for a version-1 public key and attributes.
inline constexpr std::size_t kPrivateDerCapacity = 16384;

// Runs export_der(der, &der_len) into the local buffer and armours the result into pem.
template <class ExportDer>
std::int32_t export_private_pem(ExportDer export_der, char *pem, std::uint64_t *pem_len) noexcept {
  std::uint8_t der[kPrivateDerCapacity];
  vesk::WipeGuard wipe_der(der, sizeof der);
  std::uint64_t der_len = sizeof der;
  const std::int32_t status = export_der(der, &der_len);
  if (status != VESK_MLDSA_SUCCESS) {
    return status;
  }
  return vesk::spki::armour(der, der_len, vesk::pem::kHeaderPrivate, vesk::pem::kFooterPrivate, pem, pem_len);
}

// Decodes at most kPrivateDerCapacity bytes of the armoured body of text and hands them to
// import_der(der, der_len).
template <class ImportDer>
std::int32_t import_private_pem(const char *text, ImportDer import_der) noexcept {
  std::uint8_t der[kPrivateDerCapacity];
  vesk::WipeGuard wipe_der(der, sizeof der);
  const long got =
      vesk::pem::read_armoured(text, vesk::pem::kBeginPrivate, vesk::pem::kEndPrivate, der, sizeof der);
  if (got == vesk::pem::kBioFailure) {
    return VESK_MLDSA_ERROR_MEMORY;
  }
  if (got <= 0) {
    return VESK_MLDSA_ERROR_DECODING;
  }
  return import_der(der, static_cast<std::uint64_t>(got));
}

}  // namespace vesk::mldsa::interop
