// The vesk OpenSSL 3 provider: shared declarations of the provider context, the algorithm table
// and the key object. The provider is a client of the library's public headers only.
#pragma once

#include <openssl/core.h>
#include <openssl/core_dispatch.h>
#include <openssl/evp.h>
#include <openssl/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "vesk/prepared.h"

struct VESK_SLHDSA;

namespace vesk_provider {

// The private-key forms of ML-KEM and ML-DSA PKCS#8 files, named as OpenSSL 3.5 names them: the
// three choices of the key standards (seed-only [0] seed, priv-only OCTET STRING key, seed-priv
// SEQUENCE of both) and the two bare octet strings of earlier drafts (bare-seed, bare-priv).
enum class KeyForm : std::uint8_t { SeedOnly, PrivOnly, SeedPriv, BareSeed, BarePriv };
inline constexpr std::size_t kKeyFormCount = 5;

// An output preference: the forms tried in order; the first the key can give is written.
struct FormList {
  std::array<KeyForm, kKeyFormCount> order;
  std::size_t count;
};

// The settings of one family (3.5's ml-kem.* and ml-dsa.* provider configuration settings).
struct KeyFormPolicy {
  FormList output;   // output_formats (default: seed-only, priv-only)
  unsigned input;    // input_formats: bit (1 << form) set for each form read (default: all)
  bool retain_seed;  // retain_seed: keep the seed of generated and decoded keys (default yes)
  bool prefer_seed;  // prefer_seed: a seed-priv file rebuilds the key from its seed (default
                     // yes); no: the expanded key is used and the seed is not kept
};

// One provider instance: the core handle, a child library context in which the classical halves
// of the hybrid groups and the PKCS#8 encryption run (through the default provider), and the
// private-key form settings read from the provider's configuration section (ML-KEM, ML-DSA).
struct ProvCtx {
  const OSSL_CORE_HANDLE *handle;
  OSSL_LIB_CTX *libctx;
  KeyFormPolicy forms[2];
};

enum class Family { MlKem, MlDsa, SlhDsa, Hybrid };

// The classical half of a hybrid group.
enum class Curve { X25519, P256, P384, X448 };

struct Alg {
  const char *name;   // OpenSSL's algorithm name, e.g. "ML-KEM-768"
  const char *names;  // the OSSL_ALGORITHM name list: name, aliases, dotted OID
  const char *oid;    // dotted OID (null for the hybrids)
  Family family;
  int32_t level;  // ML-KEM 1/3/5, ML-DSA 2/3/5, SLH-DSA set id 1...12; a hybrid: its ML-KEM level
  std::size_t pub_len;
  std::size_t priv_len;
  std::size_t seed_len;
  std::size_t out_len;  // ciphertext (KEM) or signature length
  int security_bits;
  int bits;  // the key-size figure OpenSSL 3.5 reports ("bits")
  // Hybrids only.
  Curve curve;
  std::size_t ecdh_pub_len;  // the classical share in either direction
  std::size_t ecdh_ss_len;   // the classical shared secret
  bool kem_first;            // ML-KEM part first in shares and secret (X25519MLKEM768, X448MLKEM1024)
};

// The table: 3 ML-KEM, 3 ML-DSA, 12 SLH-DSA, 4 hybrids, in that order.
inline constexpr std::size_t kAlgTableSize = 22;
extern const Alg kAlgs[];
extern const std::size_t kAlgCount;
const Alg *kem_alg_for_level(int32_t level);

// Largest sizes over the table (static_assert-checked in algorithms.cpp).
constexpr std::size_t kMaxPub = 2592;
constexpr std::size_t kMaxPriv = 4896;
constexpr std::size_t kMaxSeed = 96;
constexpr std::size_t kMaxEcdhSecret = 56;  // X448

// A key of any family. For a hybrid, pub/priv/seed hold the ML-KEM part and `ecdh` the classical
// key (in the child library context). The whole object is wiped when freed. An ML-KEM, hybrid
// or ML-DSA key also holds the library's prepared form of its material (of the private key when
// it has one, else of the public key), made whenever the material is set, so that no operation
// parses or expands the key again.
struct Key {
  const Alg *alg;
  ProvCtx *prov;
  bool has_pub;
  bool has_priv;
  bool has_seed;
  std::uint8_t pub[kMaxPub];
  std::uint8_t priv[kMaxPriv];
  std::uint8_t seed[kMaxSeed];
  EVP_PKEY *ecdh;
  VESK_KEM_PREPARED *kem_prepared;
  VESK_MLDSA_PREPARED *mldsa_prepared;
};

Key *key_new(ProvCtx *prov, const Alg *alg);
void key_free(Key *key);
// (Re)prepares the library's form of the key's current material (nothing for SLH-DSA or a key
// without material): 1, or 0 with an error raised.
int key_prepare(Key *key);
// Wipes every part of the key, which is left without key material.
void key_clear(Key *key);
// True when the key holds any key material (a public or private part, a seed, a classical key).
bool key_has_material(const Key *key);

// Building a key. Each function checks what it is given (lengths, the FIPS 203 modulus and hash
// checks, the seed against the expanded key, ML-DSA's tr and t0) before it changes the key,
// raises an error naming the failed check and returns 0, or returns 1.
// Derives priv and pub from the seed of key->alg (the seed is already in key->seed).
int key_from_seed(Key *key);
// Sets the seed (of the set's length) and derives the key pair from it.
int key_set_seed(Key *key, const std::uint8_t *seed, std::size_t len);
// Compares an expanded private key given beside the seed with the one the seed gave.
int key_match_priv(const Key *key, const std::uint8_t *priv, std::size_t len);
// Fills the key from an expanded private key and derives its public key: cut from the private
// key (ML-KEM, SLH-DSA) or computed from rho, s1 and s2 (ML-DSA).
int key_set_priv(Key *key, const std::uint8_t *priv, std::size_t len);
// Sets the public key; a key that already has one (from its private part) must hold this one.
int key_set_pub(Key *key, const std::uint8_t *pub, std::size_t len);
// The ML-KEM encapsulation-key modulus check (FIPS 203, 7.2): 1 when every coefficient is < q.
bool mlkem_pub_ok(const std::uint8_t *pub, std::size_t len);
// The FIPS 203 checks of an ML-KEM expanded key (of the family or a hybrid's ML-KEM part): the
// modulus check of the encapsulation key inside it and the hash check. 1 or 0 (raised).
int mlkem_priv_ok(const Key *key, const std::uint8_t *dk);
// The public key of an ML-DSA expanded private key (FIPS 204 skDecode, then t = A s1 + s2): it
// must hash to the key's tr and give its t0, and s1, s2 must lie in [-eta, eta]. 1 or 0 (raised).
int mldsa_pub_from_priv(const Alg *alg, const std::uint8_t *priv, std::uint8_t *pub);
// The key checks of the validate function for the selection's parts (and the pair when both
// are selected): 1 when they hold, else 0 with an error raised.
int key_validate(const Key *key, int selection);
// The family's name in error texts ("ML-KEM", "ML-DSA", "SLH-DSA"; a hybrid group's own name).
const char *family_name(const Alg *alg);

// Hybrid groups: the encoded public key (the client's share) and setting the peer's share.
int hybrid_encoded_pub(const Key *key, std::uint8_t *out, std::size_t cap, std::size_t *len);
int hybrid_set_encoded_pub(Key *key, const std::uint8_t *in, std::size_t len);
int hybrid_generate(Key *key);
// The classical key's own checks (EVP_PKEY_public_check, _private_check, _pairwise_check).
int ecdh_validate(ProvCtx *prov, EVP_PKEY *key, int selection);
// Classical half: a fresh key of the curve, its share, and ECDH with a peer share.
EVP_PKEY *ecdh_generate(ProvCtx *prov, Curve curve);
EVP_PKEY *ecdh_from_share(ProvCtx *prov, Curve curve, const std::uint8_t *share, std::size_t len);
int ecdh_share(EVP_PKEY *key, std::uint8_t *out, std::size_t len);
// A key holding only the public part of a classical key.
EVP_PKEY *ecdh_public_copy(ProvCtx *prov, Curve curve, EVP_PKEY *key);
int ecdh_derive(ProvCtx *prov, EVP_PKEY *own, EVP_PKEY *peer, std::uint8_t *out, std::size_t len);

// Key files through the library: SubjectPublicKeyInfo and PrivateKeyInfo DER. The encoders
// return the length written, or the length needed when out is null; 0 on failure. encode_pki
// writes an ML-KEM or ML-DSA key in one of the three standard choices (form; ignored for
// SLH-DSA), 0 when the key lacks what the form holds.
std::size_t encode_spki(const Key *key, std::uint8_t *out, std::size_t cap);
std::size_t encode_pki(const Key *key, KeyForm form, std::uint8_t *out, std::size_t cap);
// True when the bytes are exactly one DER SEQUENCE with nothing after it.
bool one_sequence(const std::uint8_t *der, std::size_t len);
// True when the PrivateKeyInfo (private_key) or SubjectPublicKeyInfo names alg's OID.
bool names_algorithm(const std::uint8_t *der, std::size_t len, const Alg *alg, bool private_key);
// Decoders: a new key of alg from the DER, or null (with an error raised when the key is refused
// by a check) when the DER is not a valid key of alg.
Key *decode_spki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len);
Key *decode_pki(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len);

// Private-key forms (key_forms.cpp). The policy of a key's family (null for SLH-DSA and the
// hybrids); the settings read from the provider's configuration through the core's get_params
// (0 when a value is malformed); a list or yes/no value parsed as OpenSSL 3.5 writes them.
const KeyFormPolicy *form_policy(const ProvCtx *prov, const Alg *alg);
int read_form_settings(ProvCtx *prov, const OSSL_DISPATCH *in);
bool parse_form_list(const char *text, FormList *out);
bool parse_yes_no(const char *text, bool *out);
// A PrivateKeyInfo in the first form of the list that the key can give (SLH-DSA: its one form).
std::size_t encode_private_key(const Key *key, const FormList *forms, std::uint8_t *out, std::size_t cap);
// decode_pki under the family's input_formats, prefer_seed and retain_seed.
Key *decode_private_key(ProvCtx *prov, const Alg *alg, const std::uint8_t *der, std::size_t len);
// Drops the seed of a freshly made key when retain_seed is off.
void apply_retain_seed(Key *key);

// The SLH-DSA handle of a set id (1 ... 12), made once; null if the library refuses it.
const VESK_SLHDSA *slhdsa_handle(int32_t set_id);

// Raises a provider error with the reason code OpenSSL 3.5 gives the case (a PROV_R_* code of
// openssl/proverr.h) and a text naming it; returns 0 (the failure result of the operations).
int fail(int reason, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Raises the allocation-failure error (OpenSSL 3.0's allocator queues none itself, so without it a
// refused allocation would fail the operation in silence); returns 0.
int allocation_failed();

// The library's random source (used for seeds, signing randomness and encapsulation coins).
int random_bytes(std::uint8_t *out, std::size_t len);

// Core BIO access (from the core's dispatch table).
int core_bio_write(OSSL_CORE_BIO *bio, const void *data, std::size_t len);
int core_bio_read(OSSL_CORE_BIO *bio, void *data, std::size_t len, std::size_t *read);

// An operation's algorithm array when one dispatch table serves all its algorithms: every entry
// of kAlgs of family a or b, in table order, then null entries up to kSize (at least one).
template <std::size_t kSize>
std::array<OSSL_ALGORITHM, kSize> algorithms_of(Family a, Family b, const OSSL_DISPATCH *functions) {
  std::array<OSSL_ALGORITHM, kSize> table{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kAlgCount && n + 1 < kSize; ++i) {
    if (kAlgs[i].family == a || kAlgs[i].family == b) {
      table[n++] = OSSL_ALGORITHM{kAlgs[i].names, "provider=vesk", functions, kAlgs[i].name};
    }
  }
  return table;
}

// Operation tables, built once per process (the algorithm arrays end with a null entry).
const OSSL_ALGORITHM *keymgmt_algorithms();
const OSSL_ALGORITHM *kem_algorithms();
const OSSL_ALGORITHM *signature_algorithms();
const OSSL_ALGORITHM *encoder_algorithms();
const OSSL_ALGORITHM *decoder_algorithms();
// The TLS-GROUP and TLS-SIGALG capabilities: each entry handed to cb in turn.
int tls_group_capability(OSSL_CALLBACK *cb, void *arg);
int tls_sigalg_capability(OSSL_CALLBACK *cb, void *arg);

// The DER AlgorithmIdentifier of a signature algorithm (SEQUENCE { OID }, no parameters).
std::size_t algorithm_identifier(const Alg *alg, std::uint8_t *out, std::size_t cap);

// Parameter names of the post-quantum algorithms that 3.0's headers do not define.
inline constexpr const char *kParamSeed = "seed";
inline constexpr const char *kParamContext = "context-string";
inline constexpr const char *kParamDeterministic = "deterministic";
inline constexpr const char *kParamMessageEncoding = "message-encoding";
inline constexpr const char *kParamMu = "mu";
inline constexpr const char *kParamTestEntropy = "test-entropy";
inline constexpr const char *kParamIkme = "ikme";

}  // namespace vesk_provider
