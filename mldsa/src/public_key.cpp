// Generated from common/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The exported ML-DSA public-key functions over common/spki.h.
#include "mldsa/src/key_encoding.h"
#include "vesk/mldsa.h"

extern "C" {

// ---- public keys, ML-DSA
int32_t VESK_MLDSA_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                         uint64_t *der_len) {
  return vesk::spki::export_der(vesk::mldsa_front::kPublicKeys, key, key_len, der, der_len);
}
int32_t VESK_MLDSA_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                         uint64_t *key_len) {
  return vesk::spki::import_der(vesk::mldsa_front::kPublicKeys, der, der_len, key, key_len);
}
int32_t VESK_MLDSA_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem, uint64_t *pem_len) {
  return vesk::spki::export_pem(vesk::mldsa_front::kPublicKeys, key, key_len, pem, pem_len);
}
int32_t VESK_MLDSA_import_public_key_pem(const char *pem, uint8_t *key, uint64_t *key_len) {
  return vesk::spki::import_pem(vesk::mldsa_front::kPublicKeys, pem, key, key_len);
}

}  // extern "C"
