// Key encapsulation: ML-KEM and the three hybrid groups. A hybrid secret is formed only after
// both halves succeed; every intermediate secret is wiped.
#include "vesk/kem.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/params.h>
#include <openssl/proverr.h>

#include <array>
#include <cstring>

#include "provider/provider.h"

namespace vesk_provider {

namespace {

// Implements the provider's KEM operation for plain ML-KEM and for the hybrid groups. An init call
// binds a key to the context and clears any earlier ikme; encapsulate or decapsulate then works on
// that key, and either one only reports sizes when its output pointer is null. Plain ML-KEM writes
// directly into the caller's buffers. The hybrid path places both halves in local arrays, in the
// order given by kem_first, and copies them out only when every step has succeeded.
constexpr std::size_t kSsLen = 32;
// The largest ML-KEM ciphertext, 1568 bytes for ML-KEM-1024, plus the largest classical share, a
// 97-byte P-384 point. It sizes the local ciphertext buffer, so a larger combination has to raise
// it.
constexpr std::size_t kMaxCt = 1568 + 97;

// A flat structure that is zeroed, copied and wiped as raw bytes, so it must not gain members that
// need a constructor or own memory.
struct KemCtx {
  ProvCtx *prov;
  // Borrowed: init stores the pointer without taking a reference and freectx does not release it,
  // so the key has to outlive the context.
  Key *key;
  bool has_ikme;
  std::uint8_t ikme[32];
};

// A hybrid secret is the two secrets side by side: 32 + 32 = 64 bytes with X25519, 32 + 48 = 80
// with P-384.
std::size_t secret_len(const Alg *a) {
  return a->family == Family::Hybrid ? kSsLen + a->ecdh_ss_len : kSsLen;
}
// For a hybrid, out_len counts the classical share as well; X25519MLKEM768 has 1120 - 32 = 1088
// bytes of ML-KEM ciphertext.
std::size_t kem_ct_len(const Alg *a) {
  return a->family == Family::Hybrid ? a->out_len - a->ecdh_pub_len : a->out_len;
}

void *newctx(void *provctx) {
  auto *ctx = static_cast<KemCtx *>(OPENSSL_zalloc(sizeof(KemCtx)));
  if (ctx != nullptr) {
    ctx->prov = static_cast<ProvCtx *>(provctx);
  }
  return ctx;
}

// Wiped as well as freed, because the context may still hold an ikme.
void freectx(void *vctx) { OPENSSL_clear_free(vctx, sizeof(KemCtx)); }

void *dupctx(void *vctx) {
  // The copy gets its own ikme but points to the same key as the original.
  auto *ctx = static_cast<KemCtx *>(OPENSSL_memdup(vctx, sizeof(KemCtx)));
  return ctx;
}

int set_ctx_params(void *vctx, const OSSL_PARAM params[]) {
  auto *ctx = static_cast<KemCtx *>(vctx);
  if (params == nullptr) {
    return 1;
  }
  if (const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, kParamIkme)) {
    const void *data = nullptr;
    std::size_t len = 0;
    // len starts at 0, so the message has a defined number to print even when the parameter is not
    // an octet string.
    if (!OSSL_PARAM_get_octet_string_ptr(p, &data, &len) || len != sizeof(ctx->ikme)) {
      return fail(PROV_R_INVALID_INPUT_LENGTH, "ikme must be 32 bytes, not %zu", len);
    }
    std::memcpy(ctx->ikme, data, len);
    ctx->has_ikme = true;
  }
  return 1;
}

const OSSL_PARAM *settable_ctx_params(void *, void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(kParamIkme, nullptr, 0), OSSL_PARAM_END};
  return params;
}

// Shared by both directions: encapsulation needs the public half, decapsulation the private one.
// The key is stored only after all checks on it have passed.
int init(void *vctx, void *vkey, const OSSL_PARAM params[], bool need_priv) {
  auto *ctx = static_cast<KemCtx *>(vctx);
  auto *key = static_cast<Key *>(vkey);
  if (key == nullptr || (key->alg->family != Family::MlKem && key->alg->family != Family::Hybrid)) {
    return 0;
  }
  if (need_priv ? !key->has_priv : !key->has_pub) {
    return fail(need_priv ? PROV_R_NOT_A_PRIVATE_KEY : PROV_R_NOT_A_PUBLIC_KEY, "no %s %s key",
                key->alg->name, need_priv ? "private" : "public");
  }
  // has_pub and has_priv do not show whether the classical half exists, so a hybrid key needs this
  // separate test before its ecdh member is used.
  if (key->alg->family == Family::Hybrid && key->ecdh == nullptr) {
    return fail(PROV_R_MISSING_KEY, "no %s classical key", key->alg->name);
  }
  ctx->key = key;
  // Must come before the parameters are applied: an ikme from an earlier operation is dropped,
  // while one passed to this very call is kept.
  OPENSSL_cleanse(ctx->ikme, sizeof(ctx->ikme));
  ctx->has_ikme = false;
  return set_ctx_params(ctx, params);
}

int encapsulate_init(void *vctx, void *vkey, const OSSL_PARAM params[]) {
  return init(vctx, vkey, params, false);
}
int decapsulate_init(void *vctx, void *vkey, const OSSL_PARAM params[]) {
  return init(vctx, vkey, params, true);
}

// ML-KEM encapsulation with the context's ikme as FIPS 203's m, or fresh randomness.
int mlkem_encaps(KemCtx *ctx, std::uint8_t *ct, std::uint8_t *ss) {
  std::uint8_t coins[32];
  // A supplied ikme makes the ML-KEM half repeatable. In a hybrid the classical half still uses a
  // new ephemeral key on each call, so the complete result differs.
  if (ctx->has_ikme) {
    std::memcpy(coins, ctx->ikme, sizeof(coins));
  } else if (!random_bytes(coins, sizeof(coins))) {
    return 0;
  }
  const int32_t status = VESK_KEM_prepared_encapsulate_derand(ctx->key->kem_prepared, ct, ss, coins);
  // Whoever knows these bytes and the public key can recompute the shared secret, so they are
  // wiped whatever the status.
  OPENSSL_cleanse(coins, sizeof(coins));
  return status == 0;
}

int encapsulate(void *vctx, unsigned char *out, std::size_t *outlen, unsigned char *secret,
                std::size_t *secretlen) {
  auto *ctx = static_cast<KemCtx *>(vctx);
  if (ctx->key == nullptr) {
    return 0;
  }
  const Alg *a = ctx->key->alg;
  const std::size_t ss_len = secret_len(a);
  // Size query: nothing is computed, and either length pointer may be null here, unlike in the
  // real call below.
  if (out == nullptr) {
    if (outlen != nullptr) {
      *outlen = a->out_len;
    }
    if (secretlen != nullptr) {
      *secretlen = ss_len;
    }
    return 1;
  }
  if (secret == nullptr || outlen == nullptr || secretlen == nullptr) {
    return 0;
  }
  // Both lengths are capacities on entry and become the actual sizes on success, so larger buffers
  // are accepted.
  if (*outlen < a->out_len || *secretlen < ss_len) {
    return fail(PROV_R_OUTPUT_BUFFER_TOO_SMALL, "%s ciphertext or secret buffer too small", a->name);
  }
  if (a->family == Family::MlKem) {
    if (!mlkem_encaps(ctx, out, secret)) {
      // The library wrote directly into the caller's buffer here, so a partial secret has to be
      // cleared; the hybrid branch leaves that buffer alone on failure.
      OPENSSL_cleanse(secret, ss_len);
      return fail(PROV_R_FAILED_DURING_DERIVATION, "%s encapsulation failed", a->name);
    }
  } else {
    // Hybrid: an ephemeral classical key against the peer's, and ML-KEM to the peer's key.
    std::array<std::uint8_t, kMaxCt> ct{};
    std::array<std::uint8_t, kSsLen + kMaxEcdhSecret> ss{};
    const std::size_t kem_len = kem_ct_len(a);
    // Secrets follow the same order as the shares. With P-384 and ML-KEM-1024 the point is at 0
    // and the ML-KEM ciphertext at 97, the classical secret at 0 and the ML-KEM secret at 48.
    // decapsulate repeats this layout, and both sides must agree on it.
    std::uint8_t *kem_ct = a->kem_first ? ct.data() : ct.data() + a->ecdh_pub_len;
    std::uint8_t *ecdh_ct = a->kem_first ? ct.data() + kem_len : ct.data();
    std::uint8_t *kem_ss = a->kem_first ? ss.data() : ss.data() + a->ecdh_ss_len;
    std::uint8_t *ecdh_ss = a->kem_first ? ss.data() + kSsLen : ss.data();
    EVP_PKEY *eph = ecdh_generate(ctx->prov, a->curve);
    // The chain stops at the first failure, and the cleanup after it runs on every outcome. The
    // ephemeral private key is needed only for this one derivation.
    const bool ok = eph != nullptr && ecdh_share(eph, ecdh_ct, a->ecdh_pub_len) &&
                    ecdh_derive(ctx->prov, eph, ctx->key->ecdh, ecdh_ss, a->ecdh_ss_len) &&
                    mlkem_encaps(ctx, kem_ct, kem_ss);
    EVP_PKEY_free(eph);
    if (ok) {
      std::memcpy(out, ct.data(), a->out_len);
      std::memcpy(secret, ss.data(), ss_len);
    }
    // The whole array is wiped, not just ss_len bytes, and before the error return, as one half
    // may already be present.
    OPENSSL_cleanse(ss.data(), ss.size());
    if (!ok) {
      return fail(PROV_R_FAILED_DURING_DERIVATION, "%s encapsulation failed", a->name);
    }
  }
  *outlen = a->out_len;
  *secretlen = ss_len;
  return 1;
}

// Takes the combined ciphertext in the layout that encapsulate produces. outlen is the capacity on
// entry and the secret's length on success.
int decapsulate(void *vctx, unsigned char *out, std::size_t *outlen, const unsigned char *in,
                std::size_t inlen) {
  auto *ctx = static_cast<KemCtx *>(vctx);
  if (ctx->key == nullptr || outlen == nullptr) {
    return 0;
  }
  const Alg *a = ctx->key->alg;
  const std::size_t ss_len = secret_len(a);
  if (out == nullptr) {
    *outlen = ss_len;
    return 1;
  }
  if (*outlen < ss_len) {
    return fail(PROV_R_OUTPUT_BUFFER_TOO_SMALL, "%s secret buffer too small", a->name);
  }
  // The length must match exactly, since the split below relies on fixed offsets. A null input is
  // reported as 0 bytes whatever inlen says.
  if (in == nullptr || inlen != a->out_len) {
    return fail(PROV_R_INVALID_INPUT_LENGTH, "wrong %s ciphertext length: %zu bytes, expected %zu", a->name,
                in == nullptr ? std::size_t{0} : inlen, a->out_len);
  }
  if (a->family == Family::MlKem) {
    // By FIPS 203, a corrupted ciphertext of the right length yields a pseudorandom secret instead
    // of an error, so success here does not prove that both sides share the same value.
    if (VESK_KEM_prepared_decapsulate(ctx->key->kem_prepared, out, in) != 0) {
      OPENSSL_cleanse(out, ss_len);
      return fail(PROV_R_FAILED_DURING_DERIVATION, "%s decapsulation failed", a->name);
    }
  } else {
    std::array<std::uint8_t, kSsLen + kMaxEcdhSecret> ss{};
    const std::size_t kem_len = kem_ct_len(a);
    const std::uint8_t *kem_ct = a->kem_first ? in : in + a->ecdh_pub_len;
    const std::uint8_t *ecdh_ct = a->kem_first ? in + kem_len : in;
    std::uint8_t *kem_ss = a->kem_first ? ss.data() : ss.data() + a->ecdh_ss_len;
    std::uint8_t *ecdh_ss = a->kem_first ? ss.data() + kSsLen : ss.data();
    // The classical share comes from the other side and is checked during import; a bad one leaves
    // peer null and no private key operation is run on it.
    EVP_PKEY *peer = ecdh_from_share(ctx->prov, a->curve, ecdh_ct, a->ecdh_pub_len);
    const bool ok = peer != nullptr &&
                    ecdh_derive(ctx->prov, ctx->key->ecdh, peer, ecdh_ss, a->ecdh_ss_len) &&
                    VESK_KEM_prepared_decapsulate(ctx->key->kem_prepared, kem_ss, kem_ct) == 0;
    EVP_PKEY_free(peer);
    if (ok) {
      std::memcpy(out, ss.data(), ss_len);
    }
    OPENSSL_cleanse(ss.data(), ss.size());
    if (!ok) {
      return fail(PROV_R_FAILED_DURING_DERIVATION, "%s decapsulation failed", a->name);
    }
  }
  *outlen = ss_len;
  return 1;
}

#define FN(f) reinterpret_cast<void (*)(void)>(f)
// Encapsulation and decapsulation share the context functions and the parameter setter; an ikme is
// accepted for either but read only when encapsulating.
const OSSL_DISPATCH functions[] = {{OSSL_FUNC_KEM_NEWCTX, FN(newctx)},
                                   {OSSL_FUNC_KEM_FREECTX, FN(freectx)},
                                   {OSSL_FUNC_KEM_DUPCTX, FN(dupctx)},
                                   {OSSL_FUNC_KEM_ENCAPSULATE_INIT, FN(encapsulate_init)},
                                   {OSSL_FUNC_KEM_ENCAPSULATE, FN(encapsulate)},
                                   {OSSL_FUNC_KEM_DECAPSULATE_INIT, FN(decapsulate_init)},
                                   {OSSL_FUNC_KEM_DECAPSULATE, FN(decapsulate)},
                                   {OSSL_FUNC_KEM_SET_CTX_PARAMS, FN(set_ctx_params)},
                                   {OSSL_FUNC_KEM_SETTABLE_CTX_PARAMS, FN(settable_ctx_params)},
                                   {0, nullptr}};

}  // namespace

const OSSL_ALGORITHM *kem_algorithms() {
  // Both families use the same dispatch table, because the functions themselves branch on the
  // key's family. The table is static, so the pointer returned stays valid after the call.
  static const auto table = algorithms_of<8>(Family::MlKem, Family::Hybrid, functions);
  return table.data();
}

}  // namespace vesk_provider
