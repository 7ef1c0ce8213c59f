// ML-KEM keys in DER and PEM. Public keys are SubjectPublicKeyInfo, the set chosen by the key
// length and matched against the OID on import. Private keys are PKCS#8 / OneAsymmetricKey
// (RFC 5958), whose privateKey OCTET STRING holds one of the three choices of the ML-KEM key standard:
//   seed          [0] IMPLICIT OCTET STRING, the 64-byte seed d || z of FIPS 203 key generation
//   expandedKey   OCTET STRING, the decapsulation key dk
//   both          SEQUENCE { OCTET STRING seed, OCTET STRING dk }
// and, as earlier drafts of that standard wrote them, the bare seed or dk with no choice around it
// (read, never written).
// The seed form is always 86 bytes of DER:
//   30 54  02 01 00  30 0B 06 09 <OID>  04 42 80 40 <d || z>
// Imports go through the strict PKCS#8 reader and accept version 0 or 1; every part a file holds
// must belong to one key pair (see check_key).
#include "mlkem/src/key_encoding.h"

#include <cstring>

#include "common/ct.h"
#include "common/der.h"
#include "common/pem.h"
#include "common/secure.h"
#include "common/spki.h"
#include "fips202/shake.h"
#include "mlkem/engine/params.h"
#include "vesk/engine/mlkem.h"
#include "vesk/kem.h"

namespace {

namespace der = vesk::der;

// ---- Public keys ----------------------------------------------------------------------------

static_assert(vesk::spki::der_size(1184) == 1206);
static_assert(vesk::spki::kInvalidArgument == VESK_KEM_ERROR_INVALID_ARGUMENT &&
              vesk::spki::kNullPointer == VESK_KEM_ERROR_NULL_POINTER &&
              vesk::spki::kDecoding == VESK_KEM_ERROR_DECODING &&
              vesk::spki::kResource == VESK_KEM_ERROR_BIO &&
              vesk::spki::kBufferTooSmall == VESK_KEM_ERROR_BUFFER_TOO_SMALL);

// ---- Private keys ---------------------------------------------------------------------------

constexpr std::size_t kSeedSize = 64;
constexpr std::size_t kHashSize = 32;
using der::kTagSeed;

// FIPS 203 sizes of a set with module rank k: ek 384k + 32, dk 768k + 96 (dk_PKE || ek || H(ek) || z).
// check_ek is the engine's modulus check of an encapsulation key (FIPS 203 section 7.2), 0 when
// it passes.
struct Set {
  std::int32_t level;
  std::size_t k;
  const std::uint8_t *oid;
  int (*check_ek)(const std::uint8_t *ek);
  constexpr std::size_t ek_size() const { return 384 * k + 32; }
  constexpr std::size_t dk_size() const { return 768 * k + 96; }
  constexpr std::size_t ek_offset() const { return 384 * k; }
  constexpr std::size_t hash_offset() const { return 768 * k + 32; }
};
constexpr Set kSets[3] = {{1, 2, der::kOidMlKem512, mlkem_ref512_check_pk},
                          {3, 3, der::kOidMlKem768, mlkem_ref768_check_pk},
                          {5, 4, der::kOidMlKem1024, mlkem_ref1024_check_pk}};
// Each row agrees with the engine's parameter set: level, rank, sizes and key offsets.
template <class P>
constexpr bool matches(const Set &set) {
  return set.level == P::level && set.k == static_cast<std::size_t>(P::k) &&
         set.ek_size() == vesk::mlkem::public_key_bytes<P>() &&
         set.dk_size() == vesk::mlkem::secret_key_bytes<P>() &&
         set.ek_offset() == vesk::mlkem::sk_offset_pk<P>() &&
         set.hash_offset() == vesk::mlkem::sk_offset_hpk<P>();
}
static_assert(matches<vesk::mlkem::MlKem512>(kSets[0]) && matches<vesk::mlkem::MlKem768>(kSets[1]) &&
              matches<vesk::mlkem::MlKem1024>(kSets[2]));
constexpr std::size_t kMaxEk = vesk::mlkem::public_key_bytes<vesk::mlkem::MlKem1024>();
constexpr std::size_t kMaxDk = vesk::mlkem::secret_key_bytes<vesk::mlkem::MlKem1024>();

const Set *set_for_level(std::int32_t level) noexcept {
  for (const Set &set : kSets) {
    if (set.level == level) {
      return &set;
    }
  }
  return nullptr;
}

// ---- Writing ----------------------------------------------------------------------------------

bool known_format(std::int32_t format) noexcept {
  return format == VESK_KEM_KEY_FORMAT_SEED || format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY ||
         format == VESK_KEM_KEY_FORMAT_BOTH;
}

// The PKCS#8 file of one choice (a known format); seed and dk are those the format stores.
template <class W>
constexpr void private_key_info(W &w, const Set &set, std::int32_t format, const std::uint8_t *seed,
                                const std::uint8_t *dk) noexcept {
  const der::KeyChoice choice = format == VESK_KEM_KEY_FORMAT_SEED           ? der::KeyChoice::seed
                                : format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY ? der::KeyChoice::expanded_key
                                                                             : der::KeyChoice::both;
  der::one_asymmetric_key(w, set.oid, [&](auto &key) {
    der::private_key_choice(key, choice, seed, kSeedSize, dk, set.dk_size());
  });
}
constexpr std::size_t der_size(const Set &set, std::int32_t format) noexcept {
  return der::measure([&](auto &w) { private_key_info(w, set, format, nullptr, nullptr); });
}
static_assert(der_size(kSets[1], VESK_KEM_KEY_FORMAT_SEED) == 86);
static_assert(der_size(kSets[2], VESK_KEM_KEY_FORMAT_BOTH) == 3168 + 98 &&
              der_size(kSets[0], VESK_KEM_KEY_FORMAT_EXPANDED_KEY) == 1632 + 28);
// The largest DER the encoders write, and what the PEM import takes (room for a version-1 key
// with its public key and attributes; a body that decodes to more is refused).
constexpr std::size_t kMaxDer = der_size(kSets[2], VESK_KEM_KEY_FORMAT_BOTH);
constexpr std::size_t kPemDerCapacity = 8192;
static_assert(kMaxDer + der::element_size(kMaxEk + 1) < kPemDerCapacity);

// Writes der_size(set, format) bytes.
void build_der(const Set &set, std::int32_t format, const std::uint8_t *seed, const std::uint8_t *dk,
               std::uint8_t *out) noexcept {
  der::write(out, [&](auto &w) { private_key_info(w, set, format, seed, dk); });
}

// ---- Reading ----------------------------------------------------------------------------------

struct ParsedKey {
  const Set *set = nullptr;
  std::int32_t format = 0;
  const std::uint8_t *seed = nullptr;        // kSeedSize bytes, seed and both choices
  const std::uint8_t *dk = nullptr;          // set->dk_size() bytes, expandedKey and both choices
  const std::uint8_t *public_key = nullptr;  // the version-1 [1] public key, set->ek_size() bytes
};

bool exact_element(der::Reader &in, std::uint8_t tag, std::size_t size,
                   const std::uint8_t *&content) noexcept {
  std::size_t len = 0;
  return in.element(tag, content, len) && len == size;
}

// The privateKey content as one of the three choices, filling it into parsed.
bool parse_choice(const std::uint8_t *content, std::size_t size, const Set &set, ParsedKey &parsed) noexcept {
  der::Reader in(content, size);
  std::uint8_t tag = 0;
  if (!in.peek(tag)) {
    return false;
  }
  if (tag == kTagSeed) {
    parsed.format = VESK_KEM_KEY_FORMAT_SEED;
    if (!exact_element(in, kTagSeed, kSeedSize, parsed.seed)) {
      return false;
    }
  } else if (tag == der::kTagOctetString) {
    parsed.format = VESK_KEM_KEY_FORMAT_EXPANDED_KEY;
    if (!exact_element(in, der::kTagOctetString, set.dk_size(), parsed.dk)) {
      return false;
    }
  } else {
    parsed.format = VESK_KEM_KEY_FORMAT_BOTH;
    der::Reader both(nullptr, 0);
    if (!in.element(der::kTagSequence, both) ||
        !exact_element(both, der::kTagOctetString, kSeedSize, parsed.seed) ||
        !exact_element(both, der::kTagOctetString, set.dk_size(), parsed.dk) || !both.at_end()) {
      return false;
    }
  }
  return in.at_end();
}

bool parse_der(const std::uint8_t *der_in, std::uint64_t der_len, ParsedKey &out) noexcept {
  der::OneAsymmetricKey info;
  if (!der::read_one_asymmetric_key(der_in, der_len, info)) {
    return false;
  }
  ParsedKey parsed;
  for (const Set &set : kSets) {
    if (der::oid_equals(info.oid, set.oid)) {
      parsed.set = &set;
    }
  }
  if (parsed.set == nullptr) {
    return false;
  }
  const Set &set = *parsed.set;
  // The bare forms of earlier key drafts: the octet string holds the 64-byte seed, or dk, with no
  // choice around it. Their lengths are those of no wrapped choice, so the two readings never meet.
  if (info.private_key.size == kSeedSize) {
    parsed.format = VESK_KEM_KEY_FORMAT_SEED;
    parsed.seed = info.private_key.data;
  } else if (info.private_key.size == set.dk_size()) {
    parsed.format = VESK_KEM_KEY_FORMAT_EXPANDED_KEY;
    parsed.dk = info.private_key.data;
  } else if (!parse_choice(info.private_key.data, info.private_key.size, set, parsed)) {
    return false;
  }
  if (!info.public_key.empty()) {
    if (info.public_key.size != set.ek_size()) {
      return false;
    }
    parsed.public_key = info.public_key.data;
  }
  out = parsed;
  return true;
}

// The key pair the file describes, after every check that its parts belong together: a seed
// rebuilds the key pair (FIPS 203 ML-KEM.KeyGen_internal), which must give the stored dk and the
// stored public key; a dk without a seed must pass the hash check of FIPS 203 (section 7.3:
// H(ek) stored in dk equals the hash of the ek stored in dk) and the modulus check of that ek
// (section 7.2: a hash that matches says nothing about coefficients of q and above, which would
// make every encapsulation to the key fail), and a stored public key must be that ek. All
// comparisons run in constant time. Returns VESK_KEM_SUCCESS, VESK_KEM_ERROR_DECODING when the
// parts disagree, or the key generation's status. dk_out receives the decapsulation key (dk_size bytes).
std::int32_t check_key(const ParsedKey &parsed, std::uint8_t *dk_out) noexcept {
  const Set &set = *parsed.set;
  std::uint8_t differs = 0;
  if (parsed.seed != nullptr) {
    vesk::Wiped<std::uint8_t[kSeedSize]> seed;
    vesk::Wiped<std::uint8_t[kMaxDk]> dk;
    std::uint8_t ek[kMaxEk];
    std::memcpy(*seed, parsed.seed, kSeedSize);
    const std::int32_t status = VESK_KEM_keypair_from_seed(set.level, ek, *dk, *seed);
    if (status != VESK_KEM_SUCCESS) {
      return status;
    }
    if (parsed.dk != nullptr) {
      differs |= vesk::ct::compare_mask(*dk, parsed.dk, set.dk_size());
    }
    if (parsed.public_key != nullptr) {
      differs |= vesk::ct::compare_mask(ek, parsed.public_key, set.ek_size());
    }
    std::memcpy(dk_out, *dk, set.dk_size());
  } else if (parsed.dk != nullptr) {
    std::uint8_t hash[kHashSize];
    vesk::fips202::sha3_256(hash, parsed.dk + set.ek_offset(), set.ek_size());
    differs |= vesk::ct::compare_mask(hash, parsed.dk + set.hash_offset(), kHashSize);
    differs |= static_cast<std::uint8_t>(set.check_ek(parsed.dk + set.ek_offset()) != 0);
    if (parsed.public_key != nullptr) {
      differs |= vesk::ct::compare_mask(parsed.dk + set.ek_offset(), parsed.public_key, set.ek_size());
    }
    std::memcpy(dk_out, parsed.dk, set.dk_size());
  } else {
    return VESK_KEM_ERROR_DECODING;  // the reader gives every file a seed or a dk
  }
  if (differs != 0) {
    vesk::secure_zero(dk_out, set.dk_size());
    return VESK_KEM_ERROR_DECODING;
  }
  return VESK_KEM_SUCCESS;
}

// The seed-only import: the seed choice, checked, with its level.
std::int32_t import_seed_der(const std::uint8_t *der_in, std::uint64_t der_len, std::int32_t *level,
                             std::uint8_t *seed) noexcept {
  ParsedKey parsed;
  vesk::Wiped<std::uint8_t[kMaxDk]> dk;
  if (!parse_der(der_in, der_len, parsed) || parsed.format != VESK_KEM_KEY_FORMAT_SEED) {
    return VESK_KEM_ERROR_DECODING;
  }
  // The rebuilt key pair is needed only for a stored public key.
  if (parsed.public_key != nullptr) {
    const std::int32_t status = check_key(parsed, *dk);
    if (status != VESK_KEM_SUCCESS) {
      return status;
    }
  }
  std::memcpy(seed, parsed.seed, kSeedSize);
  *level = parsed.set->level;
  return VESK_KEM_SUCCESS;
}

// The full import: level, dk (capacity in *dk_len), the seed when the file holds one (zeroed
// when it does not), the format found. On a mismatch dk and seed are wiped and *dk_len is 0.
std::int32_t import_der_ex(const std::uint8_t *der_in, std::uint64_t der_len, std::int32_t *level,
                           std::uint8_t *dk, std::uint64_t *dk_len, std::uint8_t *seed,
                           std::int32_t *format) noexcept {
  ParsedKey parsed;
  if (!parse_der(der_in, der_len, parsed)) {
    return VESK_KEM_ERROR_DECODING;
  }
  const Set &set = *parsed.set;
  if (*dk_len < set.dk_size()) {
    *dk_len = set.dk_size();
    return VESK_KEM_ERROR_BUFFER_TOO_SMALL;
  }
  const std::int32_t status = check_key(parsed, dk);
  if (status != VESK_KEM_SUCCESS) {
    if (seed != nullptr) {
      vesk::secure_zero(seed, kSeedSize);
    }
    if (status == VESK_KEM_ERROR_DECODING) {
      *dk_len = 0;
    }
    return status;
  }
  if (seed != nullptr) {
    if (parsed.seed != nullptr) {
      std::memcpy(seed, parsed.seed, kSeedSize);
    } else {
      vesk::secure_zero(seed, kSeedSize);
    }
  }
  *dk_len = set.dk_size();
  *level = set.level;
  *format = parsed.format;
  return VESK_KEM_SUCCESS;
}

// The DER of the _ex exports into out (der_size(set, format) bytes): the missing one of seed and
// dk derived (dk from the seed by key generation), and the two checked to agree when both are
// given; a dk given alone must pass the FIPS 203 hash check.
std::int32_t export_der_ex(const Set &set, std::int32_t format, const std::uint8_t *seed,
                           const std::uint8_t *dk, std::uint8_t *out) noexcept {
  vesk::Wiped<std::uint8_t[kMaxDk]> checked;
  ParsedKey given;
  given.set = &set;
  given.seed = seed;
  given.dk = dk;
  const std::int32_t status = check_key(given, *checked);
  if (status != VESK_KEM_SUCCESS) {
    return status;
  }
  build_der(set, format, seed, *checked, out);
  return VESK_KEM_SUCCESS;
}

// Arguments of the _ex exports: VESK_KEM_ERROR_NULL_POINTER for a missing pointer,
// VESK_KEM_ERROR_INVALID_ARGUMENT for an unknown level or format.
std::int32_t export_arguments(std::int32_t level, std::int32_t format, const std::uint8_t *seed,
                              const std::uint8_t *dk, const void *out, const std::uint64_t *out_len,
                              const Set *&set) noexcept {
  if (out == nullptr || out_len == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  set = set_for_level(level);
  if (set == nullptr || !known_format(format)) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // The seed cannot be derived from dk: the seed and both choices need it.
  if (seed == nullptr && (format != VESK_KEM_KEY_FORMAT_EXPANDED_KEY || dk == nullptr)) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  return VESK_KEM_SUCCESS;
}

// Decodes the armoured PRIVATE KEY body of text into der; the byte count, or a status (< 0).
long read_pem(const char *text, std::uint8_t (&der_out)[kPemDerCapacity]) noexcept {
  const long got = vesk::pem::read_armoured(text, vesk::pem::kBeginPrivate, vesk::pem::kEndPrivate, der_out,
                                            sizeof der_out);
  if (got == vesk::pem::kBioFailure) {
    return VESK_KEM_ERROR_BIO;
  }
  if (got <= 0) {
    return VESK_KEM_ERROR_DECODING;
  }
  return got;
}

}  // namespace

extern "C" {

int32_t VESK_KEM_export_private_key_der(int32_t level, const uint8_t seed[64], uint8_t *out,
                                        uint64_t *out_len) {
  if (seed == nullptr || out == nullptr || out_len == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  const Set *set = set_for_level(level);
  if (set == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const std::size_t size = der_size(*set, VESK_KEM_KEY_FORMAT_SEED);
  if (*out_len < size) {
    *out_len = size;
    return VESK_KEM_ERROR_BUFFER_TOO_SMALL;
  }
  build_der(*set, VESK_KEM_KEY_FORMAT_SEED, seed, nullptr, out);
  *out_len = size;
  return VESK_KEM_SUCCESS;
}

int32_t VESK_KEM_export_private_key_pem(int32_t level, const uint8_t seed[64], char *out, uint64_t *out_len) {
  if (seed == nullptr || out == nullptr || out_len == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  const Set *set = set_for_level(level);
  if (set == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  vesk::Wiped<std::uint8_t[kMaxDer]> der_bytes;
  build_der(*set, VESK_KEM_KEY_FORMAT_SEED, seed, nullptr, *der_bytes);
  return vesk::spki::armour(*der_bytes, der_size(*set, VESK_KEM_KEY_FORMAT_SEED), vesk::pem::kHeaderPrivate,
                            vesk::pem::kFooterPrivate, out, out_len);
}

int32_t VESK_KEM_import_private_key_der(const uint8_t *der, uint64_t der_len, int32_t *level,
                                        uint8_t seed[64]) {
  if (der == nullptr || level == nullptr || seed == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  return import_seed_der(der, der_len, level, seed);
}

int32_t VESK_KEM_import_private_key_pem(const char *pem, int32_t *level, uint8_t seed[64]) {
  if (pem == nullptr || level == nullptr || seed == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  vesk::Wiped<std::uint8_t[kPemDerCapacity]> der;
  const long got = read_pem(pem, *der);
  if (got < 0) {
    return static_cast<int32_t>(got);
  }
  return import_seed_der(*der, static_cast<std::uint64_t>(got), level, seed);
}

int32_t VESK_KEM_export_private_key_der_ex(int32_t level, int32_t format, const uint8_t *seed,
                                           const uint8_t *dk, uint8_t *out, uint64_t *out_len) {
  const Set *set = nullptr;
  const std::int32_t status = export_arguments(level, format, seed, dk, out, out_len, set);
  if (status != VESK_KEM_SUCCESS) {
    return status;
  }
  const std::size_t size = der_size(*set, format);
  if (*out_len < size) {
    *out_len = size;
    return VESK_KEM_ERROR_BUFFER_TOO_SMALL;
  }
  const std::int32_t built = export_der_ex(*set, format, seed, dk, out);
  if (built != VESK_KEM_SUCCESS) {
    vesk::secure_zero(out, size);
    return built;
  }
  *out_len = size;
  return VESK_KEM_SUCCESS;
}

int32_t VESK_KEM_export_private_key_pem_ex(int32_t level, int32_t format, const uint8_t *seed,
                                           const uint8_t *dk, char *out, uint64_t *out_len) {
  const Set *set = nullptr;
  const std::int32_t status = export_arguments(level, format, seed, dk, out, out_len, set);
  if (status != VESK_KEM_SUCCESS) {
    return status;
  }
  vesk::Wiped<std::uint8_t[kMaxDer]> der_bytes;
  const std::int32_t built = export_der_ex(*set, format, seed, dk, *der_bytes);
  if (built != VESK_KEM_SUCCESS) {
    return built;
  }
  return vesk::spki::armour(*der_bytes, der_size(*set, format), vesk::pem::kHeaderPrivate,
                            vesk::pem::kFooterPrivate, out, out_len);
}

int32_t VESK_KEM_import_private_key_der_ex(const uint8_t *der, uint64_t der_len, int32_t *level, uint8_t *dk,
                                           uint64_t *dk_len, uint8_t *seed, int32_t *format) {
  if (der == nullptr || level == nullptr || dk == nullptr || dk_len == nullptr || format == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  return import_der_ex(der, der_len, level, dk, dk_len, seed, format);
}

int32_t VESK_KEM_import_private_key_pem_ex(const char *pem, int32_t *level, uint8_t *dk, uint64_t *dk_len,
                                           uint8_t *seed, int32_t *format) {
  if (pem == nullptr || level == nullptr || dk == nullptr || dk_len == nullptr || format == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  vesk::Wiped<std::uint8_t[kPemDerCapacity]> der;
  const long got = read_pem(pem, *der);
  if (got < 0) {
    return static_cast<int32_t>(got);
  }
  return import_der_ex(*der, static_cast<std::uint64_t>(got), level, dk, dk_len, seed, format);
}

}  // extern "C"
