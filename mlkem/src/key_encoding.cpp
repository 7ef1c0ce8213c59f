// ML-KEM public keys as SubjectPublicKeyInfo in DER and PEM. The set is chosen by the key
// length and must match the OID on import.
#include "common/der.h"
#include "common/spki.h"
#include "mlkem/engine/params.h"
#include "vesk/kem.h"

namespace {

constexpr vesk::spki::Family kKemKeys = {{
    {mlkem::public_key_bytes<mlkem::MlKem512>(), vesk::der::kOidMlKem512},
    {mlkem::public_key_bytes<mlkem::MlKem768>(), vesk::der::kOidMlKem768},
    {mlkem::public_key_bytes<mlkem::MlKem1024>(), vesk::der::kOidMlKem1024},
}};
static_assert(vesk::spki::der_size(1184) == 1206);
static_assert(vesk::spki::kInvalidArgument == VESK_KEM_ERROR_INVALID_ARGUMENT &&
              vesk::spki::kNullPointer == VESK_KEM_ERROR_NULL_POINTER &&
              vesk::spki::kDecoding == VESK_KEM_ERROR_DECODING &&
              vesk::spki::kResource == VESK_KEM_ERROR_BIO &&
              vesk::spki::kBufferTooSmall == VESK_KEM_ERROR_BUFFER_TOO_SMALL);

}  // namespace

extern "C" {

int32_t VESK_KEM_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                       uint64_t *der_len) {
  return vesk::spki::export_der(kKemKeys, key, key_len, der, der_len);
}

int32_t VESK_KEM_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                       uint64_t *key_len) {
  return vesk::spki::import_der(kKemKeys, der, der_len, key, key_len);
}

int32_t VESK_KEM_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len) {
  return vesk::spki::export_pem(kKemKeys, key, key_len, pem, pem_len);
}

int32_t VESK_KEM_import_public_key_pem(const char *pem, uint8_t *key, uint64_t *key_len) {
  return vesk::spki::import_pem(kKemKeys, pem, key, key_len);
}

}  // extern "C"
