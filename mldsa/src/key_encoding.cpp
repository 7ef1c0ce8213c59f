// ML-DSA keys in DER and PEM: public keys as SubjectPublicKeyInfo, private keys in the plain
// PKCS#8 layout (one OCTET STRING holding the caller's key bytes).
#include "mldsa/src/key_encoding.h"

#include <cstring>

#include "common/der.h"
#include "common/pem.h"
#include "common/secure.h"
#include "common/spki.h"
#include "mldsa/src/mldsa_interop/pkcs8_layout.h"
#include "mldsa/src/mldsa_interop/private_key_pem.h"
#include "vesk/mldsa.h"

namespace {

using vesk::mldsa::interop::KeyBytes;

// Checks the arguments of the plain private-key exports and imports, then leaves the encoding to
// mldsa::interop. The DER functions do the work, and the PEM functions wrap them through a
// callback, so both encodings accept the same keys and apply the same checks. Lengths are in-out:
// the buffer's capacity goes in, and the size written or needed comes out. The first assertion
// pins the public-key wrapper at 22 bytes for every set, for example 1312 + 22 = 1334.
static_assert(vesk::spki::der_size(1312) == 1334 && vesk::spki::der_size(1952) == 1974 &&
              vesk::spki::der_size(2592) == 2614);
// Ties the status codes of spki to the API's values, so a code can pass between the layers
// untranslated; changing one side alone stops the build.
static_assert(vesk::spki::kInvalidArgument == VESK_MLDSA_ERROR_INVALID_ARGUMENT &&
              vesk::spki::kNullPointer == VESK_MLDSA_ERROR_NULL_POINTER &&
              vesk::spki::kDecoding == VESK_MLDSA_ERROR_DECODING &&
              vesk::spki::kResource == VESK_MLDSA_ERROR_MEMORY &&
              vesk::spki::kBufferTooSmall == VESK_MLDSA_ERROR_BUFFER_TOO_SMALL);

}  // namespace

extern "C" {

// ---- Private keys, plain layout ---------------------------------------------------------------

int32_t VESK_MLDSA_export_private_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                          uint64_t *der_len) {
  if (key == nullptr || der == nullptr || der_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  KeyBytes form;
  // The length alone selects both the parameter set and the form: 2560 bytes is an ML-DSA-44
  // expanded key, 2592 the same key behind its 32-byte seed.
  if (!vesk::mldsa::interop::classify_key_length(key_len, form)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  const vesk::mldsa::interop::Content content = vesk::mldsa::interop::plain_content(key, key_len);
  const std::size_t size = vesk::mldsa::interop::der_size(*form.set, content);
  // A short buffer gets the needed size back and nothing is written to der; this must come before
  // write_der, which is given no capacity.
  if (*der_len < size) {
    *der_len = size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  *der_len = vesk::mldsa::interop::write_der(*form.set, content, der);
  return VESK_MLDSA_SUCCESS;
}

// The key bytes: the expanded key, or the whole expanded-and-public form, after the checks of
// mldsa::interop::import_private_key.
int32_t VESK_MLDSA_import_private_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                          uint64_t *key_len) {
  if (der == nullptr || key == nullptr || key_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // The null public-key outputs make an expanded-and-public key come back whole and keep a public
  // key from being derived; a seed is still expanded into its key.
  return vesk::mldsa::interop::import_private_key(der, der_len, key, key_len, nullptr, nullptr);
}

int32_t VESK_MLDSA_export_private_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                          uint64_t *pem_len) {
  if (key == nullptr || pem == nullptr || pem_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa::interop::export_private_pem(
      [&](uint8_t *der, uint64_t *der_len) {
        return VESK_MLDSA_export_private_key_der(key, key_len, der, der_len);
      },
      pem, pem_len);
}

int32_t VESK_MLDSA_import_private_key_pem(const char *pem, uint8_t *key, uint64_t *key_len) {
  if (pem == nullptr || key == nullptr || key_len == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa::interop::import_private_pem(pem, [&](const uint8_t *der, uint64_t der_len) {
    return VESK_MLDSA_import_private_key_der(der, der_len, key, key_len);
  });
}

}  // extern "C"
