// Generated from slhdsa/src/key_shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The exported SLH-DSA key-encoding functions over the encodings of slhdsa/src/key_encoding.h.
#include "slhdsa/src/key_encoding.h"
#include "vesk/slhdsa.h"

using namespace vesk::slhdsa_keys;

extern "C" {

// ---- public keys
int32_t VESK_SLHDSA_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                          uint64_t *der_len) {
  // Set id 0 leaves the label to the key's length: 32 bytes give set 1, 48 set 3 and 64 set 5. A
  // 32-byte key made for set 2 or 7 is therefore written with set 1's OID.
  return export_key_der(Part::public_key, key, key_len, der, der_len, 0);
}
int32_t VESK_SLHDSA_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                          uint64_t *key_len) {
  // The OID must still name a set whose key size matches; the null only means the caller is not
  // told which one. A 32-byte key under suffix 21 (set 2) is accepted here.
  return import_key_der(Part::public_key, der, der_len, key, key_len, nullptr);
}
int32_t VESK_SLHDSA_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                          uint64_t *pem_len) {
  // A null pem reports the size with the closing zero byte; a finished export reports the text
  // length without it, one less.
  return export_key_pem(Part::public_key, key, key_len, pem, pem_len, 0);
}
int32_t VESK_SLHDSA_import_public_key_pem(const char *pem, uint64_t pem_len, uint8_t *key,
                                          uint64_t *key_len) {
  // pem_len is not consulted further down: the text must end in a zero byte.
  return import_key_pem(Part::public_key, pem, pem_len, key, key_len, nullptr);
}

// ---- private keys
int32_t VESK_SLHDSA_export_private_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                           uint64_t *der_len) {
  // Lengths of 64, 96 and 128 bytes select sets 1, 3 and 5. Another length is refused even when
  // der is null, so a size query also tests the length.
  return export_key_der(Part::secret_key, key, key_len, der, der_len, 0);
}
int32_t VESK_SLHDSA_import_private_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                           uint64_t *key_len) {
  // If the DER carries a public key too, it must equal the second half of the private key, bytes
  // 32 to 63 of a 64-byte one, or the import fails as a decoding error.
  return import_key_der(Part::secret_key, der, der_len, key, key_len, nullptr);
}
int32_t VESK_SLHDSA_export_private_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                           uint64_t *pem_len) {
  return export_key_pem(Part::secret_key, key, key_len, pem, pem_len, 0);
}
int32_t VESK_SLHDSA_import_private_key_pem(const char *pem, uint64_t pem_len, uint8_t *key,
                                           uint64_t *key_len) {
  return import_key_pem(Part::secret_key, pem, pem_len, key, key_len, nullptr);
}

// ---- public keys, the _ex forms
int32_t VESK_SLHDSA_export_public_key_der_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                             uint8_t *der, uint64_t *der_len) {
  // The set and length test comes before the null checks, so a null key with a wrong length yields
  // INVALID_ARGUMENT. Set id 0 fails it as well and cannot fall back to labelling by length.
  return export_for_set(Part::public_key, export_key_der, set_id, key, key_len, der, der_len);
}
int32_t VESK_SLHDSA_import_public_key_der_ex(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                             uint64_t *key_len, int32_t *set_id) {
  // set_id is written only on success, which includes a size query with a null key; after an error
  // it keeps its old value.
  return import_key_der(Part::public_key, der, der_len, key, key_len, set_id);
}
int32_t VESK_SLHDSA_export_public_key_pem_ex(int32_t set_id, const uint8_t *key, uint64_t key_len, char *pem,
                                             uint64_t *pem_len) {
  return export_for_set(Part::public_key, export_key_pem, set_id, key, key_len, pem, pem_len);
}
int32_t VESK_SLHDSA_import_public_key_pem_ex(const char *pem, uint64_t pem_len, uint8_t *key,
                                             uint64_t *key_len, int32_t *set_id) {
  return import_key_pem(Part::public_key, pem, pem_len, key, key_len, set_id);
}

// ---- private keys, the _ex forms
int32_t VESK_SLHDSA_export_private_key_der_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                              uint8_t *der, uint64_t *der_len) {
  // Set 7 with a 64-byte key writes suffix 26, where the plain export would write 20.
  return export_for_set(Part::secret_key, export_key_der, set_id, key, key_len, der, der_len);
}
int32_t VESK_SLHDSA_import_private_key_der_ex(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                              uint64_t *key_len, int32_t *set_id) {
  return import_key_der(Part::secret_key, der, der_len, key, key_len, set_id);
}
int32_t VESK_SLHDSA_export_private_key_pem_ex(int32_t set_id, const uint8_t *key, uint64_t key_len, char *pem,
                                              uint64_t *pem_len) {
  return export_for_set(Part::secret_key, export_key_pem, set_id, key, key_len, pem, pem_len);
}
int32_t VESK_SLHDSA_import_private_key_pem_ex(const char *pem, uint64_t pem_len, uint8_t *key,
                                              uint64_t *key_len, int32_t *set_id) {
  // The DER is decoded into a 1024-byte stack buffer that is wiped whether or not the import
  // succeeds.
  return import_key_pem(Part::secret_key, pem, pem_len, key, key_len, set_id);
}

}  // extern "C"
