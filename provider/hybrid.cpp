// The classical half of the hybrid groups, computed by the default provider in the child library
// context, and the hybrid key shares: X25519MLKEM768 and X448MLKEM1024 carry ML-KEM first, the
// NIST-curve hybrids the uncompressed point first.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/proverr.h>

#include <cstring>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// Supplies the classical key operations of the hybrid groups and joins or splits the combined
// public shares. Keys are made by ecdh_generate or imported from a peer's bytes by
// ecdh_from_share, then exported by ecdh_share and combined by ecdh_derive, all through EVP in the
// provider's library context. The hybrid functions keep the ML-KEM public key in the Key's own
// buffer and the classical half in its ecdh member, and the algorithm's kem_first flag decides
// which half comes first on the wire. Functions that return an EVP_PKEY hand ownership to the
// caller and give null on failure.
const char *curve_name(Curve c) { return c == Curve::P256 ? "P-256" : "P-384"; }

// The Montgomery curves: raw 32- or 56-byte keys (RFC 7748).
const char *montgomery_name(Curve c) {
  if (c == Curve::X25519) {
    return "X25519";
  }
  // Null stands for a NIST curve. Callers must ask this function first, because curve_name answers
  // P-384 for anything other than P256.
  return c == Curve::X448 ? "X448" : nullptr;
}

}  // namespace

EVP_PKEY *ecdh_generate(ProvCtx *prov, Curve curve) {
  if (const char *name = montgomery_name(curve)) {
    // The variable arguments depend on the type: the Montgomery keys take none, while EC expects
    // the curve name as one more string.
    return EVP_PKEY_Q_keygen(prov->libctx, nullptr, name);
  }
  return EVP_PKEY_Q_keygen(prov->libctx, nullptr, "EC", curve_name(curve));
}

// A peer share: 32 bytes for X25519, 56 for X448, an uncompressed point on the curve otherwise
// (checked).
EVP_PKEY *ecdh_from_share(ProvCtx *prov, Curve curve, const std::uint8_t *share, std::size_t len) {
  if (const char *name = montgomery_name(curve)) {
    return len == (curve == Curve::X448 ? 56u : 32u)
               ? EVP_PKEY_new_raw_public_key_ex(prov->libctx, name, nullptr, share, len)
               : nullptr;
  }
  // An uncompressed point is the tag 0x04 and two coordinates: 1 + 32 + 32 = 65 bytes for P-256
  // and 1 + 48 + 48 = 97 for P-384. The length is tested first, so share[0] is read only when
  // there are bytes to read.
  if (len != (curve == Curve::P256 ? 65u : 97u) || share[0] != 0x04) {
    return nullptr;
  }
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(prov->libctx, "EC", nullptr);
  EVP_PKEY *key = nullptr;
  // The constructors take non-const pointers, but the import only reads the data, which is why the
  // casts are acceptable. A size of 0 makes OpenSSL measure the group name itself.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char *>(curve_name(curve)), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t *>(share), len),
      OSSL_PARAM_construct_end()};
  if (ctx == nullptr || EVP_PKEY_fromdata_init(ctx) <= 0 ||
      EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) <= 0) {
    EVP_PKEY_CTX_free(ctx);
    return nullptr;
  }
  EVP_PKEY_CTX_free(ctx);
  // The point must lie on the curve (and not be the point at infinity).
  EVP_PKEY_CTX *check = EVP_PKEY_CTX_new_from_pkey(prov->libctx, key, nullptr);
  // Failing to create the check context counts as a failed check, so a key that was not examined
  // is never returned.
  const bool ok = check != nullptr && EVP_PKEY_public_check(check) == 1;
  EVP_PKEY_CTX_free(check);
  if (!ok) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

// Checks just the halves named in selection, and the match between them only when both are named.
// If neither is selected, being able to create the context is enough to pass.
int ecdh_validate(ProvCtx *prov, EVP_PKEY *key, int selection) {
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(prov->libctx, key, nullptr);
  const bool pub = (selection & OSSL_KEYMGMT_SELECT_PUBLIC_KEY) != 0;
  const bool priv = (selection & OSSL_KEYMGMT_SELECT_PRIVATE_KEY) != 0;
  const bool ok = ctx != nullptr && (!pub || EVP_PKEY_public_check(ctx) == 1) &&
                  (!priv || EVP_PKEY_private_check(ctx) == 1) &&
                  (!pub || !priv || EVP_PKEY_pairwise_check(ctx) == 1);
  EVP_PKEY_CTX_free(ctx);
  return ok ? 1 : fail(PROV_R_INVALID_KEY, "invalid classical key of a hybrid group");
}

// Here len is the exact size expected, not merely the room available: a share of any other length
// is a failure, so the fixed offsets in the hybrid layouts always hold.
int ecdh_share(EVP_PKEY *key, std::uint8_t *out, std::size_t len) {
  std::size_t got = len;  // capacity in, length out
  if (EVP_PKEY_is_a(key, "X25519") || EVP_PKEY_is_a(key, "X448")) {
    return EVP_PKEY_get_raw_public_key(key, out, &got) == 1 && got == len;
  }
  return EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, out, len, &got) == 1 &&
         got == len;
}

// own must contain the private key, while peer needs only the public one. Success requires a
// secret of exactly len bytes.
int ecdh_derive(ProvCtx *prov, EVP_PKEY *own, EVP_PKEY *peer, std::uint8_t *out, std::size_t len) {
  EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_pkey(prov->libctx, own, nullptr);
  std::size_t got = len;
  const bool ok = ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 &&
                  EVP_PKEY_derive_set_peer(ctx, peer) == 1 && EVP_PKEY_derive(ctx, out, &got) == 1 &&
                  got == len;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) {
    // A failed or short derivation may have written part of a secret, so the whole output is wiped
    // before returning.
    OPENSSL_cleanse(out, len);
  }
  return ok;
}

EVP_PKEY *ecdh_public_copy(ProvCtx *prov, Curve curve, EVP_PKEY *key) {
  std::uint8_t share[97];
  const std::size_t len = curve == Curve::X25519 ? 32 : curve == Curve::P256 ? 65 : 97;
  return ecdh_share(key, share, len) ? ecdh_from_share(prov, curve, share, len) : nullptr;
}

// The classical half is attempted only after the ML-KEM half succeeded. The ecdh member is
// assigned without releasing an earlier value, so the key passed in must not hold one yet.
int hybrid_generate(Key *key) {
  if (!key_from_seed(key)) {
    return 0;
  }
  key->ecdh = ecdh_generate(key->prov, key->alg->curve);
  if (key->ecdh == nullptr) {
    return fail(PROV_R_FAILED_TO_GENERATE_KEY, "%s classical key generation failed", key->alg->name);
  }
  return 1;
}

int hybrid_encoded_pub(const Key *key, std::uint8_t *out, std::size_t cap, std::size_t *len) {
  const Alg *a = key->alg;
  // pub_len covers the combined share, so the ML-KEM part is what remains: 1216 - 32 = 1184 bytes
  // for X25519MLKEM768.
  const std::size_t kem_len = a->pub_len - a->ecdh_pub_len;
  if (!key->has_pub || key->ecdh == nullptr || cap < a->pub_len) {
    return 0;
  }
  // For X25519MLKEM768 the ML-KEM key goes to offset 0 and the classical share to 1184; with P-256
  // and ML-KEM-768 the point is at 0 and the ML-KEM key at 65. hybrid_set_encoded_pub splits by
  // the same rule, and the two must change together.
  std::uint8_t *kem_part = a->kem_first ? out : out + a->ecdh_pub_len;
  std::uint8_t *ecdh_part = a->kem_first ? out + kem_len : out;
  std::memcpy(kem_part, key->pub, kem_len);
  // On failure out already contains the ML-KEM part but len is untouched, so callers must go by
  // the return value.
  if (!ecdh_share(key->ecdh, ecdh_part, a->ecdh_pub_len)) {
    return 0;
  }
  *len = a->pub_len;
  return 1;
}

int hybrid_set_encoded_pub(Key *key, const std::uint8_t *in, std::size_t len) {
  const Alg *a = key->alg;
  // The exact length is needed before splitting, since both offsets below are computed from the
  // algorithm alone.
  if (len != a->pub_len) {
    return fail(PROV_R_INVALID_KEY_LENGTH, "wrong %s key share length: %zu bytes, expected %zu", a->name, len,
                a->pub_len);
  }
  const std::size_t kem_len = a->pub_len - a->ecdh_pub_len;
  const std::uint8_t *kem_part = a->kem_first ? in : in + a->ecdh_pub_len;
  const std::uint8_t *ecdh_part = a->kem_first ? in + kem_len : in;
  if (!mlkem_pub_ok(kem_part, kem_len)) {
    return fail(PROV_R_INVALID_KEY, "%s key share: the ML-KEM public key fails the modulus check", a->name);
  }
  EVP_PKEY *peer = ecdh_from_share(key->prov, a->curve, ecdh_part, a->ecdh_pub_len);
  if (peer == nullptr) {
    return fail(PROV_R_INVALID_KEY, "%s key share: invalid classical public key", a->name);
  }
  // Up to this point the key is unchanged, so a rejected share leaves its previous contents whole.
  // From here on the key owns peer.
  EVP_PKEY_free(key->ecdh);
  key->ecdh = peer;
  std::memcpy(key->pub, kem_part, kem_len);
  key->has_pub = true;
  // Comes last, when both halves are in place; if it fails, the call fails although the old share
  // has already been replaced.
  return key_prepare(key);
}

}  // namespace vesk_provider
