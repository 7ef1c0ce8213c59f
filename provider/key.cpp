// The key object of every family: creation from a seed or an expanded private key, checks, and
// the library calls behind them.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/proverr.h>

#include <cstdarg>
#include <cstring>

#include "provider/provider.h"
#include "vesk/engine/mldsa.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace vesk_provider {

// Turns a seed, a private key or a public key into a filled Key and keeps its parts in agreement.
// key_set_seed, key_set_priv and key_set_pub check the length, store the bytes in the Key's fixed
// buffers and set the has_ flags; new material then goes through key_prepare, which rebuilds the
// library's prepared form. Order matters: a seed or private key goes in first, because key_set_pub
// compares with a public key already present instead of replacing it. Functions returning int give
// 1 for success and 0 for failure, and fail queues an OpenSSL error and returns 0, so callers can
// return its result directly.
int fail(int reason, const char *format, ...) {
  va_list args;
  va_start(args, format);
  // ERR_new opens a new record in the thread's error queue; ERR_vset_error then fills that record,
  // so it has to come first.
  ERR_new();
  ERR_set_debug(nullptr, 0, nullptr);
  ERR_vset_error(ERR_LIB_PROV, reason, format, args);
  va_end(args);
  return 0;
}

// Names the whole family for messages that do not depend on the parameter set; a hybrid group has
// no family name, so it leaves the switch and gives its own.
const char *family_name(const Alg *alg) {
  switch (alg->family) {
    case Family::MlKem:
      return "ML-KEM";
    case Family::MlDsa:
      return "ML-DSA";
    case Family::SlhDsa:
      return "SLH-DSA";
    case Family::Hybrid:
      break;
  }
  return alg->name;
}

int allocation_failed() {
  ERR_raise(ERR_LIB_PROV, ERR_R_MALLOC_FAILURE);
  return 0;
}

// The library reports success as 0; the comparison turns that into the 1 or 0 used here.
int random_bytes(std::uint8_t *out, std::size_t len) { return VESK_KEM_randombytes(out, len) == 0; }

// The zeroed allocation is what makes a new key empty: the has_ flags are false and the ecdh and
// prepared pointers null, so key_free can take the key at any stage of filling.
Key *key_new(ProvCtx *prov, const Alg *alg) {
  auto *key = static_cast<Key *>(OPENSSL_zalloc(sizeof(Key)));
  if (key == nullptr) {
    allocation_failed();
    return nullptr;
  }
  key->alg = alg;
  key->prov = prov;
  return key;
}

namespace {

// Nulls both pointers after freeing, since key_prepare and key_clear go on using the Key and a
// stale pointer would be freed a second time.
void release_prepared(Key *key) {
  VESK_KEM_prepared_free(key->kem_prepared);  // prepared keys are wiped as they are freed
  key->kem_prepared = nullptr;
  VESK_MLDSA_prepared_free(key->mldsa_prepared);
  key->mldsa_prepared = nullptr;
}

}  // namespace

void key_free(Key *key) {
  if (key == nullptr) {
    return;
  }
  EVP_PKEY_free(key->ecdh);  // the classical private key is wiped by its own provider
  release_prepared(key);
  OPENSSL_clear_free(key, sizeof(Key));
}

// Empties the key but keeps alg and prov, so the same object can be filled again; key_free is the
// one that gives up the object itself.
void key_clear(Key *key) {
  EVP_PKEY_free(key->ecdh);
  key->ecdh = nullptr;
  release_prepared(key);
  OPENSSL_cleanse(key->pub, sizeof(key->pub));
  OPENSSL_cleanse(key->priv, sizeof(key->priv));
  OPENSSL_cleanse(key->seed, sizeof(key->seed));
  key->has_pub = key->has_priv = key->has_seed = false;
}

// The classical key counts as well, so a hybrid that holds nothing but ecdh is not taken for
// empty.
bool key_has_material(const Key *key) {
  return key->has_pub || key->has_priv || key->has_seed || key->ecdh != nullptr;
}

namespace {

using MlDsaKeygen = int32_t (*)(uint8_t *, uint8_t *, const uint8_t *);

// The levels are 2, 3 and 5, with no 4; another value gives null, which key_from_seed reports as a
// failed generation.
MlDsaKeygen mldsa_keygen(int32_t level) {
  switch (level) {
    case 2:
      return VESK_MLDSA_ML_DSA_44_keypair_internal;
    case 3:
      return VESK_MLDSA_ML_DSA_65_keypair_internal;
    case 5:
      return VESK_MLDSA_ML_DSA_87_keypair_internal;
    default:
      return nullptr;
  }
}

}  // namespace

// The twelve SLH-DSA handles, copied once from VESK_SLHDSA_new (read-only afterwards).
const VESK_SLHDSA *slhdsa_handle(int32_t set_id) {
  // Built on the first call by the static below, whose initialisation C++ makes thread-safe. One
  // handle that cannot be created clears ok, and from then on every set_id gets null, not just the
  // one that failed.
  struct Table {
    VESK_SLHDSA handles[12];
    bool ok = true;
    Table() {
      for (int32_t id = 1; id <= 12; ++id) {
        VESK_SLHDSA *h = VESK_SLHDSA_new(slhdsa_get_algorithm_name(id));
        if (h == nullptr) {
          ok = false;
          continue;
        }
        // Ids run from 1 to 12 and the array from 0 to 11, so id 12 lands in handles[11].
        handles[id - 1] = *h;
        VESK_SLHDSA_free(h);
      }
    }
  };
  static const Table table;
  if (!table.ok || set_id < 1 || set_id > 12) {
    return nullptr;
  }
  return &table.handles[set_id - 1];
}

// Expects the seed already in key->seed and overwrites pub and priv with the pair it gives.
// key_set_seed and the key generation both put it there first.
int key_from_seed(Key *key) {
  const Alg *a = key->alg;
  // Starts as a failure, so a level without a key generation function or handle ends in the error
  // below.
  int32_t status = -1;
  switch (a->family) {
    case Family::MlKem:
    case Family::Hybrid:
      status = VESK_KEM_keypair_from_seed(a->level, key->pub, key->priv, key->seed);
      break;
    case Family::MlDsa:
      if (MlDsaKeygen f = mldsa_keygen(a->level)) {
        status = f(key->pub, key->priv, key->seed);
      }
      break;
    case Family::SlhDsa: {
      // The public key is two n-byte values and the seed three. With pub_len 32, n is 16 and the
      // three parts start at offsets 0, 16 and 32 of a 48-byte seed.
      const std::size_t n = a->pub_len / 2;
      if (const VESK_SLHDSA *h = slhdsa_handle(a->level)) {
        status =
            VESK_SLHDSA_keypair_internal(h, key->pub, key->priv, key->seed, key->seed + n, key->seed + 2 * n);
      }
      break;
    }
  }
  if (status != 0) {
    // A failed call may have written part of a private key, so the buffer is wiped and the flags
    // keep anyone from reading it as a key.
    OPENSSL_cleanse(key->priv, sizeof(key->priv));
    key->has_pub = key->has_priv = key->has_seed = false;
    return fail(PROV_R_FAILED_TO_GENERATE_KEY, "%s key generation from the seed failed", a->name);
  }
  key->has_pub = key->has_priv = key->has_seed = true;
  return key_prepare(key);
}

int key_set_seed(Key *key, const std::uint8_t *seed, std::size_t len) {
  const Alg *a = key->alg;
  if (len != a->seed_len) {
    return fail(PROV_R_INVALID_SEED_LENGTH, "wrong %s seed length: %zu bytes, expected %zu", a->name, len,
                a->seed_len);
  }
  std::memcpy(key->seed, seed, len);
  return key_from_seed(key);
}

// Checks an expanded key given beside a seed, so it runs after key_set_seed has filled key->priv.
// The length goes first because the comparison reads len bytes from both sides; CRYPTO_memcmp
// takes the same time wherever the bytes differ.
int key_match_priv(const Key *key, const std::uint8_t *priv, std::size_t len) {
  const Alg *a = key->alg;
  if (len != a->priv_len) {
    return fail(PROV_R_INVALID_KEY_LENGTH, "wrong %s private key length: %zu bytes, expected %zu", a->name,
                len, a->priv_len);
  }
  if (CRYPTO_memcmp(priv, key->priv, len) != 0) {
    return fail(PROV_R_INVALID_KEY, "explicit %s private key does not match seed", a->name);
  }
  return 1;
}

// An encoded key is a whole number of 384-byte blocks plus a 32-byte tail that has no range to
// check. For 800 bytes, 768 are decoded, which is two blocks.
bool mlkem_pub_ok(const std::uint8_t *pub, std::size_t len) {
  if (len < 32 || (len - 32) % 384 != 0) {
    return false;
  }
  // ByteDecode_12 of each 384-byte block: two 12-bit coefficients per three bytes, each < q.
  for (std::size_t i = 0; i + 3 <= len - 32; i += 3) {
    // q is 3329, or 0xD01. The bytes 00 1D D0 give c0 = 0xD00 = 3328, which passes, and c1 = 0x1 |
    // 0xD00 = 3329, which is refused.
    const unsigned c0 = pub[i] | ((pub[i + 1] & 0x0Fu) << 8);
    const unsigned c1 = (pub[i + 1] >> 4) | (static_cast<unsigned>(pub[i + 2]) << 4);
    if (c0 >= 3329 || c1 >= 3329) {
      return false;
    }
  }
  return true;
}

namespace {

// The ML-KEM part of a key of the family or of a hybrid group.
const Alg *mlkem_alg(const Alg *a) { return a->family == Family::MlKem ? a : kem_alg_for_level(a->level); }

}  // namespace

// Takes no length, so the caller must have made sure that dk is a full private key, as
// key_set_priv does.
int mlkem_priv_ok(const Key *key, const std::uint8_t *dk) {
  // dk = dk_PKE || ek || H(ek) || z (FIPS 203, Algorithm 16): the modulus check of ek and the hash
  // check of 7.3.
  const Alg *a = key->alg;
  // A hybrid goes by the lengths of the ML-KEM entry of its level, as only that part is laid out
  // this way.
  const std::size_t ek_len = mlkem_alg(a)->pub_len;
  // dk_PKE is as long as ek without its 32-byte tail. With an ek of 800 bytes, ek starts at 768
  // and the stored hash at 768 + 800 = 1568.
  const std::uint8_t *ek = dk + (ek_len - 32);
  if (!mlkem_pub_ok(ek, ek_len)) {
    return fail(PROV_R_INVALID_KEY, "%s private key holds a public key that fails the modulus check",
                a->name);
  }
  std::uint8_t h[32];
  std::size_t h_len = 0;
  if (!EVP_Q_digest(key->prov->libctx, "SHA3-256", nullptr, ek, ek_len, h, &h_len) || h_len != 32 ||
      CRYPTO_memcmp(h, ek + ek_len, 32) != 0) {
    return fail(PROV_R_INVALID_KEY, "%s private key fails the hash check", a->name);
  }
  return 1;
}

// Fills the key from an expanded private key and gets the public key out of it, so a public key
// set afterwards is compared with this one. The has_ flags for pub and priv are set after the
// family's checks have passed.
int key_set_priv(Key *key, const std::uint8_t *priv, std::size_t len) {
  const Alg *a = key->alg;
  if (len != a->priv_len) {
    return fail(PROV_R_INVALID_KEY_LENGTH, "wrong %s private key length: %zu bytes, expected %zu", a->name,
                len, a->priv_len);
  }
  switch (a->family) {
    case Family::MlKem:
    case Family::Hybrid: {
      if (!mlkem_priv_ok(key, priv)) {
        return 0;
      }
      const std::size_t ek_len = mlkem_alg(a)->pub_len;
      std::memcpy(key->pub, priv + (ek_len - 32), ek_len);
      break;
    }
    case Family::SlhDsa:
      // sk = SK.seed || SK.prf || PK.seed || PK.root: the seed is its first 3n bytes.
      std::memcpy(key->pub, priv + a->pub_len, a->pub_len);
      std::memcpy(key->seed, priv, a->seed_len);
      key->has_seed = true;
      break;
    case Family::MlDsa:
      // An ML-DSA private key does not contain its public key, so this one is computed and written
      // straight to key->pub; has_pub stays unset if that fails.
      if (!mldsa_pub_from_priv(a, priv, key->pub)) {
        return 0;
      }
      break;
  }
  key->has_pub = true;
  std::memcpy(key->priv, priv, len);
  key->has_priv = true;
  return key_prepare(key);
}

int key_set_pub(Key *key, const std::uint8_t *pub, std::size_t len) {
  const Alg *a = key->alg;
  if (len != a->pub_len) {
    return fail(PROV_R_INVALID_KEY_LENGTH, "wrong %s public key length: %zu bytes, expected %zu", a->name,
                len, a->pub_len);
  }
  // The range check runs before anything is stored, so a refused public key does not reach
  // key->pub.
  if (a->family == Family::MlKem && !mlkem_pub_ok(pub, len)) {
    return fail(PROV_R_INVALID_KEY, "%s public key fails the modulus check", a->name);
  }
  // A public key that came from the seed or the private key stands: an equal one is accepted
  // without preparing again, a different one is an error.
  if (key->has_pub) {
    if (CRYPTO_memcmp(key->pub, pub, len) != 0) {
      return fail(PROV_R_INVALID_KEY, "explicit %s public key does not match private", a->name);
    }
    return 1;
  }
  std::memcpy(key->pub, pub, len);
  key->has_pub = true;
  return key_prepare(key);
}

// Must run after each change of pub or priv, because the prepared form is made from those bytes.
// The private key is preferred when both are there. An empty key, like an SLH-DSA key, has nothing
// to prepare and succeeds.
int key_prepare(Key *key) {
  release_prepared(key);
  const Alg *a = key->alg;
  int32_t status = 0;
  switch (a->family) {
    case Family::MlKem:
    case Family::Hybrid: {
      // a->level selects the parameter set for a hybrid too, but the lengths must be those of its
      // ML-KEM part.
      const Alg *kem = mlkem_alg(a);
      if (key->has_priv) {
        key->kem_prepared = VESK_KEM_prepare_decapsulation_key(a->level, key->priv, kem->priv_len, &status);
      } else if (key->has_pub) {
        key->kem_prepared = VESK_KEM_prepare_encapsulation_key(a->level, key->pub, kem->pub_len, &status);
      }
      break;
    }
    case Family::MlDsa:
      if (key->has_priv) {
        key->mldsa_prepared = VESK_MLDSA_prepare_private_key(a->level, key->priv, a->priv_len, &status);
      } else if (key->has_pub) {
        key->mldsa_prepared = VESK_MLDSA_prepare_public_key(a->level, key->pub, a->pub_len, &status);
      }
      break;
    case Family::SlhDsa:
      break;
  }
  if (status == 0) {
    return 1;
  }
  // The key's checks ran before: what is left is a failed allocation.
  return fail(ERR_R_MALLOC_FAILURE, "%s key cannot be prepared (status %d)", a->name,
              static_cast<int>(status));
}

}  // namespace vesk_provider
