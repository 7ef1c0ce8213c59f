// The SLH-DSA key encodings behind the exported DER and PEM functions (slhdsa/src/key_exports.cpp,
// written from slhdsa/src/key_shell.cmake), for either part of a key pair. set_id 0 on export
// labels a key by its length alone (the SHA2 "s" set of its security level); a non-null set_out
// on import receives the set read from the OID. Results are the VESK_SLHDSA_* codes of
// vesk/slhdsa.h.
#pragma once

#include <cstdint>

#include "vesk/slhdsa.h"

namespace vesk::slhdsa_keys {

// The public key (SubjectPublicKeyInfo) or the private key (PKCS#8).
enum class Part { public_key, secret_key };

int32_t export_key_der(Part part, const uint8_t *key, uint64_t key_len, uint8_t *der, uint64_t *der_len,
                       int32_t set_id) noexcept;
int32_t import_key_der(Part part, const uint8_t *der, uint64_t der_len, uint8_t *key, uint64_t *key_len,
                       int32_t *set_out) noexcept;
int32_t export_key_pem(Part part, const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len,
                       int32_t set_id) noexcept;
int32_t import_key_pem(Part part, const char *pem, uint64_t pem_len, uint8_t *key, uint64_t *key_len,
                       int32_t *set_out) noexcept;

// Whether set_id names a set whose key of that part has key_len bytes.
bool key_fits_set(Part part, int32_t set_id, uint64_t key_len) noexcept;

// An export of the _ex forms: the set and the key length are checked before anything else
// (VESK_SLHDSA_ERROR_INVALID_ARGUMENT, nothing read or written), then the export runs for that set.
template <class Out>
int32_t export_for_set(
    Part part, int32_t (*export_)(Part, const uint8_t *, uint64_t, Out *, uint64_t *, int32_t) noexcept,
    int32_t set_id, const uint8_t *key, uint64_t key_len, Out *out, uint64_t *out_len) noexcept {
  if (!key_fits_set(part, set_id, key_len)) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return export_(part, key, key_len, out, out_len, set_id);
}

}  // namespace vesk::slhdsa_keys
