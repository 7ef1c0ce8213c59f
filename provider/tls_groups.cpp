// The TLS-GROUP capability: the hybrid and pure ML-KEM groups of TLS 1.3. Every entry carries
// every field libssl reads; one missing field would make every SSL_CTX_new in the process fail.
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/tls1.h>

#include <cstring>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

struct Group {
  const char *name;       // the IANA name, case-sensitive in 3.0
  const char *algorithm;  // our key management and KEM
  unsigned int id;
  unsigned int security_bits;
};

const Group kGroups[] = {
    {"X25519MLKEM768", "X25519MLKEM768", 0x11EC, 192},
    {"SecP256r1MLKEM768", "SecP256r1MLKEM768", 0x11EB, 192},
    {"SecP384r1MLKEM1024", "SecP384r1MLKEM1024", 0x11ED, 256},
    {"MLKEM512", "ML-KEM-512", 0x0200, 128},
    {"MLKEM768", "ML-KEM-768", 0x0201, 192},
    {"MLKEM1024", "ML-KEM-1024", 0x0202, 256},
};

}  // namespace

int tls_group_capability(OSSL_CALLBACK *cb, void *arg) {
  for (const Group &g : kGroups) {
    unsigned int id = g.id, bits = g.security_bits, is_kem = 1;
    int min_tls = TLS1_3_VERSION, max_tls = 0, min_dtls = -1, max_dtls = -1;  // TLS 1.3 only, no DTLS
    const OSSL_PARAM params[] = {
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_NAME, const_cast<char *>(g.name), 0),
        // libssl names the key-generation group with name-internal: the algorithm itself.
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_NAME_INTERNAL, const_cast<char *>(g.algorithm), 0),
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_ALG, const_cast<char *>(g.algorithm), 0),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_ID, &id),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_SECURITY_BITS, &bits),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MIN_TLS, &min_tls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MAX_TLS, &max_tls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MIN_DTLS, &min_dtls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MAX_DTLS, &max_dtls),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_IS_KEM, &is_kem), OSSL_PARAM_END};
    // The OSSL_PARAM_utf8_string macro leaves the size 0: fill in the string lengths.
    OSSL_PARAM copy[sizeof(params) / sizeof(params[0])];
    for (std::size_t i = 0; i < sizeof(params) / sizeof(params[0]); ++i) {
      copy[i] = params[i];
      if (copy[i].data_type == OSSL_PARAM_UTF8_STRING)
        copy[i].data_size = std::strlen(static_cast<const char *>(copy[i].data)) + 1;
    }
    if (!cb(copy, arg)) return 0;
  }
  return 1;
}

}  // namespace vesk_provider
