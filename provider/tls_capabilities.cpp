// The provider's TLS capabilities: the TLS-GROUP entries (the hybrid and pure ML-KEM groups of
// TLS 1.3) and the TLS-SIGALG entries (the ML-DSA signature schemes of TLS 1.3). Every entry
// carries every field libssl reads; one missing group field would make every SSL_CTX_new in the
// process fail, and a signature scheme entry that libssl does not understand is dropped silently.
#include <openssl/core_names.h>
#include <openssl/params.h>
#include <openssl/tls1.h>

#include <cstring>
#include <string_view>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// Hands one entry to libssl's callback. The OSSL_PARAM_utf8_string macro leaves the size 0, so
// the string lengths are filled in on a copy.
template <std::size_t N>
int report(const OSSL_PARAM (&params)[N], OSSL_CALLBACK *cb, void *arg) {
  OSSL_PARAM copy[N];
  for (std::size_t i = 0; i < N; ++i) {
    copy[i] = params[i];
    if (copy[i].data_type == OSSL_PARAM_UTF8_STRING) {
      copy[i].data_size = std::strlen(static_cast<const char *>(copy[i].data)) + 1;
    }
  }
  return cb(copy, arg);
}

// TLS 1.3 only, no DTLS: the version bounds of every entry.
struct VersionRange {
  int min_tls = TLS1_3_VERSION, max_tls = 0, min_dtls = -1, max_dtls = -1;
};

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

// The TLS-SIGALG parameter names. OpenSSL 3.0's headers do not define them (3.0's libssl never
// asks for the capability); these are the strings of the OSSL_CAPABILITY_TLS_SIGALG_* macros of
// later releases, checked against those macros wherever the headers have them.
constexpr const char *kSigalgIanaName = "tls-sigalg-iana-name";
constexpr const char *kSigalgCodePoint = "tls-sigalg-code-point";
constexpr const char *kSigalgName = "tls-sigalg-name";
constexpr const char *kSigalgKeytype = "tls-sigalg-keytype";
constexpr const char *kSigalgKeytypeOid = "tls-sigalg-keytype-oid";
constexpr const char *kSigalgSecurityBits = "tls-sigalg-sec-bits";
constexpr const char *kSigalgMinTls = "tls-min-tls";
constexpr const char *kSigalgMaxTls = "tls-max-tls";
constexpr const char *kSigalgMinDtls = "tls-min-dtls";
constexpr const char *kSigalgMaxDtls = "tls-max-dtls";
#ifdef OSSL_CAPABILITY_TLS_SIGALG_NAME
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_IANA_NAME) == kSigalgIanaName);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_CODE_POINT) == kSigalgCodePoint);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_NAME) == kSigalgName);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_KEYTYPE) == kSigalgKeytype);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_KEYTYPE_OID) == kSigalgKeytypeOid);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_SECURITY_BITS) == kSigalgSecurityBits);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_MIN_TLS) == kSigalgMinTls);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_MAX_TLS) == kSigalgMaxTls);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_MIN_DTLS) == kSigalgMinDtls);
static_assert(std::string_view(OSSL_CAPABILITY_TLS_SIGALG_MAX_DTLS) == kSigalgMaxDtls);
#endif

// The ML-DSA signature schemes of TLS 1.3: the IANA name and code point of each set. The
// signature algorithm, the key type and its OID are the set's own (a pure signature over the
// whole CertificateVerify input, so no separate signature or hash name is given).
// What OpenSSL 3.5's libssl then asks of the provider in a handshake, as logged at the dispatch
// functions: the certificate key's bits, security-bits, max-size, default-digest and
// mandatory-digest; has, match, import and export of the keys it loads or receives; one
// DigestSign/DigestVerify context per signature, initialised with no digest name and no
// parameters, and the one-shot digest_sign (first for the size, then into the buffer) or
// digest_verify over the CertificateVerify input (98 bytes of framing and the transcript hash).
// The dispatch tables of 3.0 serve all of it; 3.5 uses none of its newer signature entry points.
struct Sigalg {
  const char *iana_name;
  unsigned int code_point;
  int32_t level;  // the ML-DSA level of the table entry
};

const Sigalg kSigalgs[] = {{"mldsa44", 0x0904, 2}, {"mldsa65", 0x0905, 3}, {"mldsa87", 0x0906, 5}};

const Alg *mldsa_alg(int32_t level) {
  for (std::size_t i = 0; i < kAlgCount; ++i) {
    if (kAlgs[i].family == Family::MlDsa && kAlgs[i].level == level) {
      return &kAlgs[i];
    }
  }
  return nullptr;
}

}  // namespace

int tls_group_capability(OSSL_CALLBACK *cb, void *arg) {
  for (const Group &g : kGroups) {
    unsigned int id = g.id, bits = g.security_bits, is_kem = 1;
    VersionRange v;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_NAME, const_cast<char *>(g.name), 0),
        // libssl names the key-generation group with name-internal: the algorithm itself.
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_NAME_INTERNAL, const_cast<char *>(g.algorithm), 0),
        OSSL_PARAM_utf8_string(OSSL_CAPABILITY_TLS_GROUP_ALG, const_cast<char *>(g.algorithm), 0),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_ID, &id),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_SECURITY_BITS, &bits),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MIN_TLS, &v.min_tls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MAX_TLS, &v.max_tls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MIN_DTLS, &v.min_dtls),
        OSSL_PARAM_int(OSSL_CAPABILITY_TLS_GROUP_MAX_DTLS, &v.max_dtls),
        OSSL_PARAM_uint(OSSL_CAPABILITY_TLS_GROUP_IS_KEM, &is_kem), OSSL_PARAM_END};
    if (!report(params, cb, arg)) {
      return 0;
    }
  }
  return 1;
}

int tls_sigalg_capability(OSSL_CALLBACK *cb, void *arg) {
  for (const Sigalg &s : kSigalgs) {
    const Alg *a = mldsa_alg(s.level);
    if (a == nullptr) {
      return 0;
    }
    unsigned int code_point = s.code_point, bits = static_cast<unsigned int>(a->security_bits);
    VersionRange v;
    char *name = const_cast<char *>(a->name);
    const OSSL_PARAM params[] = {OSSL_PARAM_utf8_string(kSigalgIanaName, const_cast<char *>(s.iana_name), 0),
                                 OSSL_PARAM_uint(kSigalgCodePoint, &code_point),
                                 OSSL_PARAM_utf8_string(kSigalgName, name, 0),
                                 OSSL_PARAM_utf8_string(kSigalgKeytype, name, 0),
                                 OSSL_PARAM_utf8_string(kSigalgKeytypeOid, const_cast<char *>(a->oid), 0),
                                 OSSL_PARAM_uint(kSigalgSecurityBits, &bits),
                                 OSSL_PARAM_int(kSigalgMinTls, &v.min_tls),
                                 OSSL_PARAM_int(kSigalgMaxTls, &v.max_tls),
                                 OSSL_PARAM_int(kSigalgMinDtls, &v.min_dtls),
                                 OSSL_PARAM_int(kSigalgMaxDtls, &v.max_dtls),
                                 OSSL_PARAM_END};
    if (!report(params, cb, arg)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace vesk_provider
