// The provider's algorithm table and the AlgorithmIdentifier of each signature algorithm.
#include <cstdlib>
#include <cstring>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// "bits" is what OpenSSL 3.5 reports: the ML-KEM set's number (256 k), for the hybrids too; for
// the signature sets 8 times the public-key length.
constexpr int mlkem_bits(int32_t level) { return level == 1 ? 512 : level == 3 ? 768 : 1024; }

// The literal 64 is the seed length, d and z of 32 bytes each. Both ECDH lengths are zero, and the
// curve is set nonetheless, so a hybrid is recognised by its family and not by its curve.
constexpr Alg kem(const char *name, const char *names, const char *oid, int32_t level, std::size_t pub,
                  std::size_t priv, std::size_t ct, int bits) {
  return Alg{name,          names, oid, Family::MlKem, level, pub, priv, 64, ct, bits, mlkem_bits(level),
             Curve::X25519, 0,     0,   false};
}
// The bits argument is the security strength, and the key size reported beside it is computed:
// ML-DSA-44 has a 1312-byte public key, so 8 * 1312 = 10496.
constexpr Alg mldsa(const char *name, const char *names, const char *oid, int32_t level, std::size_t pub,
                    std::size_t priv, std::size_t sig, int bits) {
  return Alg{
      name,          names, oid, Family::MlDsa, level, pub, priv, 32, sig, bits, static_cast<int>(8 * pub),
      Curve::X25519, 0,     0,   false};
}
// SLH-DSA: n-byte parameters; pk = PK.seed || PK.root, sk = SK.seed || SK.prf || pk, seed = the
// three n-byte seeds of slh_keygen_internal.
constexpr Alg slhdsa(const char *name, const char *names, const char *oid, int32_t set, std::size_t n,
                     std::size_t sig) {
  // For n = 16 this gives a 32-byte public key, a 64-byte private key, a 48-byte seed, strength
  // 128 and 256 reported bits. The level field holds the set number 1 to 12 here, which the codec
  // passes to the SLH-DSA functions as the set id.
  return Alg{name,
             names,
             oid,
             Family::SlhDsa,
             set,
             2 * n,
             4 * n,
             3 * n,
             sig,
             static_cast<int>(8 * n),
             static_cast<int>(16 * n),
             Curve::X25519,
             0,
             0,
             false};
}
// pub and ct are totals of both parts, while priv is the ML-KEM private key alone. For
// SecP256r1MLKEM768 the public key is 65 + 1184 = 1249 bytes and, with kem_first false, its ML-KEM
// part starts at byte 65. The null OID is what keeps hybrids out of the key-file code, and the
// name doubles as the name list.
constexpr Alg hybrid(const char *name, int32_t level, std::size_t pub, std::size_t priv, std::size_t ct,
                     Curve curve, std::size_t ecdh_pub, std::size_t ecdh_ss, bool kem_first, int bits) {
  return Alg{name, name, nullptr,           Family::Hybrid, level,    pub,     priv,     64,
             ct,   bits, mlkem_bits(level), curve,          ecdh_pub, ecdh_ss, kem_first};
}

}  // namespace

// Adjacent string literals are joined by the compiler, so the macro followed by "4.1" becomes one
// OID string. algorithm_identifier skips exactly this prefix, so the two must stay in step.
#define VESK_NIST_ARC "2.16.840.1.101.3.4."
// Order matters. kem_alg_for_level searches the first three entries, and the decoders index the
// first 18 (3 ML-KEM, 3 ML-DSA, 12 SLH-DSA), so the hybrids must stay last. Adding a set means
// adjusting those counts as well as kAlgTableSize.
constexpr Alg kAlgs[] = {
    kem("ML-KEM-512", "ML-KEM-512:MLKEM512:id-alg-ml-kem-512:" VESK_NIST_ARC "4.1", VESK_NIST_ARC "4.1", 1,
        800, 1632, 768, 128),
    kem("ML-KEM-768", "ML-KEM-768:MLKEM768:id-alg-ml-kem-768:" VESK_NIST_ARC "4.2", VESK_NIST_ARC "4.2", 3,
        1184, 2400, 1088, 192),
    kem("ML-KEM-1024", "ML-KEM-1024:MLKEM1024:id-alg-ml-kem-1024:" VESK_NIST_ARC "4.3", VESK_NIST_ARC "4.3",
        5, 1568, 3168, 1568, 256),
    mldsa("ML-DSA-44", "ML-DSA-44:MLDSA44:id-ml-dsa-44:" VESK_NIST_ARC "3.17", VESK_NIST_ARC "3.17", 2, 1312,
          2560, 2420, 128),
    mldsa("ML-DSA-65", "ML-DSA-65:MLDSA65:id-ml-dsa-65:" VESK_NIST_ARC "3.18", VESK_NIST_ARC "3.18", 3, 1952,
          4032, 3309, 192),
    mldsa("ML-DSA-87", "ML-DSA-87:MLDSA87:id-ml-dsa-87:" VESK_NIST_ARC "3.19", VESK_NIST_ARC "3.19", 5, 2592,
          4896, 4627, 256),
    slhdsa("SLH-DSA-SHA2-128s", "SLH-DSA-SHA2-128s:id-slh-dsa-sha2-128s:" VESK_NIST_ARC "3.20",
           VESK_NIST_ARC "3.20", 1, 16, 7856),
    slhdsa("SLH-DSA-SHA2-128f", "SLH-DSA-SHA2-128f:id-slh-dsa-sha2-128f:" VESK_NIST_ARC "3.21",
           VESK_NIST_ARC "3.21", 2, 16, 17088),
    slhdsa("SLH-DSA-SHA2-192s", "SLH-DSA-SHA2-192s:id-slh-dsa-sha2-192s:" VESK_NIST_ARC "3.22",
           VESK_NIST_ARC "3.22", 3, 24, 16224),
    slhdsa("SLH-DSA-SHA2-192f", "SLH-DSA-SHA2-192f:id-slh-dsa-sha2-192f:" VESK_NIST_ARC "3.23",
           VESK_NIST_ARC "3.23", 4, 24, 35664),
    slhdsa("SLH-DSA-SHA2-256s", "SLH-DSA-SHA2-256s:id-slh-dsa-sha2-256s:" VESK_NIST_ARC "3.24",
           VESK_NIST_ARC "3.24", 5, 32, 29792),
    slhdsa("SLH-DSA-SHA2-256f", "SLH-DSA-SHA2-256f:id-slh-dsa-sha2-256f:" VESK_NIST_ARC "3.25",
           VESK_NIST_ARC "3.25", 6, 32, 49856),
    slhdsa("SLH-DSA-SHAKE-128s", "SLH-DSA-SHAKE-128s:id-slh-dsa-shake-128s:" VESK_NIST_ARC "3.26",
           VESK_NIST_ARC "3.26", 7, 16, 7856),
    slhdsa("SLH-DSA-SHAKE-128f", "SLH-DSA-SHAKE-128f:id-slh-dsa-shake-128f:" VESK_NIST_ARC "3.27",
           VESK_NIST_ARC "3.27", 8, 16, 17088),
    slhdsa("SLH-DSA-SHAKE-192s", "SLH-DSA-SHAKE-192s:id-slh-dsa-shake-192s:" VESK_NIST_ARC "3.28",
           VESK_NIST_ARC "3.28", 9, 24, 16224),
    slhdsa("SLH-DSA-SHAKE-192f", "SLH-DSA-SHAKE-192f:id-slh-dsa-shake-192f:" VESK_NIST_ARC "3.29",
           VESK_NIST_ARC "3.29", 10, 24, 35664),
    slhdsa("SLH-DSA-SHAKE-256s", "SLH-DSA-SHAKE-256s:id-slh-dsa-shake-256s:" VESK_NIST_ARC "3.30",
           VESK_NIST_ARC "3.30", 11, 32, 29792),
    slhdsa("SLH-DSA-SHAKE-256f", "SLH-DSA-SHAKE-256f:id-slh-dsa-shake-256f:" VESK_NIST_ARC "3.31",
           VESK_NIST_ARC "3.31", 12, 32, 49856),
    // Shares and secrets of the hybrid key-exchange drafts: the Montgomery-curve hybrids put ML-KEM
    // first, the NIST-curve hybrids the ECDH part first (uncompressed points). X448MLKEM1024 is a
    // KEM only, as OpenSSL 3.5 has it: it has no TLS code point.
    hybrid("X25519MLKEM768", 3, 1184 + 32, 2400, 1088 + 32, Curve::X25519, 32, 32, true, 192),
    hybrid("SecP256r1MLKEM768", 3, 65 + 1184, 2400, 65 + 1088, Curve::P256, 65, 32, false, 192),
    hybrid("SecP384r1MLKEM1024", 5, 97 + 1568, 3168, 97 + 1568, Curve::P384, 97, 48, false, 256),
    hybrid("X448MLKEM1024", 5, 1568 + 56, 3168, 1568 + 56, Curve::X448, 56, 56, true, 256),
};
#undef VESK_NIST_ARC
const std::size_t kAlgCount = sizeof(kAlgs) / sizeof(kAlgs[0]);
static_assert(sizeof(kAlgs) / sizeof(kAlgs[0]) == kAlgTableSize);

namespace {
// Evaluated at compile time, so a table entry that outgrows the fixed key buffers stops the build
// instead of overrunning them.
constexpr bool maxima_hold() {
  for (const Alg &a : kAlgs) {
    // The 97 bytes of slack equal an uncompressed P-384 point, the largest ECDH share in the
    // table. The present entries need kMaxPriv of at least 4896 (ML-DSA-87), kMaxSeed of at least
    // 96 (SLH-DSA with n = 32) and kMaxEcdhSecret of at least 56 (X448).
    if (a.pub_len > kMaxPub + 97 || a.priv_len > kMaxPriv || a.seed_len > kMaxSeed ||
        a.ecdh_ss_len > kMaxEcdhSecret) {
      return false;
    }
  }
  for (const Alg &a : kAlgs) {
    // Without the slack for everything but hybrids: decode_spki imports these keys into a buffer
    // of exactly kMaxPub bytes. ML-DSA-87 sets the floor at 2592.
    if (a.family != Family::Hybrid && a.pub_len > kMaxPub) {
      return false;
    }
  }
  return true;
}
static_assert(maxima_hold(), "key buffers too small for a set of the table");
}  // namespace

const Alg *kem_alg_for_level(int32_t level) {
  // The bound confines the search to the ML-KEM entries. Levels are not unique across the table:
  // 3, for instance, is also ML-DSA-65 and an SLH-DSA set number.
  for (std::size_t i = 0; i < 3; ++i) {
    if (kAlgs[i].level == level) {
      return &kAlgs[i];
    }
  }
  return nullptr;
}

// 30 0B 06 09 60 86 48 01 65 03 04 <arc> <number>: every OID of the table sits under
// 2.16.840.1.101.3.4 with two one-byte arcs below it.
std::size_t algorithm_identifier(const Alg *alg, std::uint8_t *out, std::size_t cap) {
  // The SEQUENCE length 0x0B is 11: two bytes of OID header and nine of OID, of which seven are
  // here and two are appended below.
  static constexpr std::uint8_t prefix[] = {0x30, 0x0B, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04};
  // Zero means no identifier, and names_algorithm treats it as no match.
  if (alg->oid == nullptr) {
    return 0;
  }
  const char *tail = alg->oid + std::strlen("2.16.840.1.101.3.4.");
  char *end = nullptr;
  long arc = std::strtol(tail, &end, 10);
  // For "4.1" the first call reads 4 and stops at the dot, and end + 1 steps over it to read 1. An
  // OID string without that second arc would be read past its end.
  long number = std::strtol(end + 1, nullptr, 10);
  constexpr std::size_t len = sizeof(prefix) + 2;
  // With a null buffer the call is a size query and answers 13, whatever cap is.
  if (out == nullptr) {
    return len;
  }
  if (cap < len) {
    return 0;
  }
  std::memcpy(out, prefix, sizeof(prefix));
  // The casts are exact while both arcs are below 128, where DER uses a single byte per arc. The
  // table's largest is 31.
  out[sizeof(prefix)] = static_cast<std::uint8_t>(arc);
  out[sizeof(prefix) + 1] = static_cast<std::uint8_t>(number);
  return len;
}

}  // namespace vesk_provider
