// ML-DSA and SLH-DSA signatures: one-shot, and streamed through DigestSign/DigestVerify with the
// message buffered (both algorithms sign the whole message). Parameters: context-string,
// deterministic, message-encoding, mu (ML-DSA) and test-entropy.
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/params.h>
#include <openssl/proverr.h>

#include <array>
#include <cstring>
#include <new>

#include "provider/message.h"
#include "provider/provider.h"
#include "vesk/engine/slhdsa.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace vesk_provider {

namespace {

// The library's exported parameter record of an SLH-DSA set id (1 ... 12), found by name, for the
// internal interface (message-encoding 0), which the handle does not offer.
const slh_param *slhdsa_record(int32_t set_id) {
  // The order here carries no meaning: a record is picked by comparing its name with the one the
  // library gives for the set id. A set missing from this list yields null, which sign and verify
  // turn into a failure.
  static const slh_param *const records[] = {&slh_dsa_sha2_128s,  &slh_dsa_sha2_128f,  &slh_dsa_sha2_192s,
                                             &slh_dsa_sha2_192f,  &slh_dsa_sha2_256s,  &slh_dsa_sha2_256f,
                                             &slh_dsa_shake_128s, &slh_dsa_shake_128f, &slh_dsa_shake_192s,
                                             &slh_dsa_shake_192f, &slh_dsa_shake_256s, &slh_dsa_shake_256f};
  const char *name = slhdsa_get_algorithm_name(set_id);
  if (name == nullptr) {
    return nullptr;
  }
  for (const slh_param *record : records) {
    if (std::strcmp(record->name, name) == 0) {
      return record;
    }
  }
  return nullptr;
}

constexpr std::size_t kMuLen = 64;
// The framed prefix stores the context length in a single byte, so 255 is the largest value that
// frame can encode.
constexpr std::size_t kMaxContext = 255;

// State of one signature operation, allocated as zeroed raw memory and released without a
// destructor. The settings last until the next init, which puts them back to their defaults, and
// the two arrays are fixed in size so that OPENSSL_memdup copies them along with the rest.
struct SigCtx {
  ProvCtx *prov;
  // Borrowed pointer set by init; null until then, which sign and verify check first.
  Key *key;
  std::size_t context_len;
  std::uint8_t context[kMaxContext];
  // Nonzero selects the variant without fresh randomness; supplied test entropy takes precedence
  // over it.
  int deterministic;
  int message_encoding;  // 1: pure (the message is framed with the context); 0: the input is M'
  int mu;                // 1: the input is the 64-byte mu (ML-DSA)
  bool has_entropy;
  // Sized for the longest value entropy_len returns; shorter SLH-DSA values fill only the front.
  std::uint8_t entropy[32];
  Message msg;  // the buffered message of a streamed operation (all zero: empty)
};

void reset_message(SigCtx *ctx) { ctx->msg.reset(); }

// No constructor runs, so every field must be valid when zero. The message encoding is the one
// setting whose default is not zero.
void *newctx(void *provctx, const char *) {
  auto *ctx = static_cast<SigCtx *>(OPENSSL_zalloc(sizeof(SigCtx)));
  if (ctx != nullptr) {
    ctx->prov = static_cast<ProvCtx *>(provctx);
    ctx->message_encoding = 1;
  }
  return ctx;
}

void freectx(void *vctx) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  if (ctx == nullptr) {
    return;
  }
  // The raw free below runs no destructor, so the message has to let go of its storage here.
  reset_message(ctx);
  OPENSSL_clear_free(ctx, sizeof(SigCtx));
}

void *dupctx(void *vctx) {
  auto *from = static_cast<SigCtx *>(vctx);
  // The bitwise copy takes over key, settings and entropy, so the duplicate can finish
  // independently of the original. Only the message needs more work.
  auto *ctx = static_cast<SigCtx *>(OPENSSL_memdup(from, sizeof(SigCtx)));
  if (ctx == nullptr) {
    return nullptr;
  }
  // Placement new overwrites the copied bytes without destroying them; destroying them would
  // release a reference that still belongs to the original context.
  new (&ctx->msg) Message;  // not the copied reference: a counted one
  ctx->msg.share(from->msg);
  return ctx;
}

// Length of the per-signature randomness. An SLH-DSA public key is PK.seed followed by PK.root, n
// bytes each, so half of it is n: a 32-byte key gives 16, a 64-byte key gives 32.
std::size_t entropy_len(const Alg *a) { return a->family == Family::MlDsa ? 32 : a->pub_len / 2; }

// Parameters that are absent keep their current value, and a null list succeeds without changes.
// They are handled one after another, so those ahead of a rejected one have already taken effect.
int set_ctx_params(void *vctx, const OSSL_PARAM params[]) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  if (params == nullptr) {
    return 1;
  }
  const OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate_const(params, kParamContext)) != nullptr) {
    const void *data = nullptr;
    std::size_t len = 0;
    if (!OSSL_PARAM_get_octet_string_ptr(p, &data, &len) || len > kMaxContext) {
      return fail(PROV_R_BAD_LENGTH, "context string too long: at most 255 bytes");
    }
    // An empty context is valid and replaces an earlier one; the copy is skipped because the data
    // pointer may then be null.
    if (len != 0) {
      std::memcpy(ctx->context, data, len);
    }
    ctx->context_len = len;
  }
  if ((p = OSSL_PARAM_locate_const(params, kParamDeterministic)) != nullptr &&
      !OSSL_PARAM_get_int(p, &ctx->deterministic)) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate_const(params, kParamMessageEncoding)) != nullptr &&
      (!OSSL_PARAM_get_int(p, &ctx->message_encoding) ||
       (ctx->message_encoding != 0 && ctx->message_encoding != 1))) {
    return fail(PROV_R_INVALID_MODE, "message-encoding must be 0 or 1");
  }
  if ((p = OSSL_PARAM_locate_const(params, kParamMu)) != nullptr && !OSSL_PARAM_get_int(p, &ctx->mu)) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate_const(params, kParamTestEntropy)) != nullptr) {
    const void *data = nullptr;
    std::size_t len = 0;
    // The expected length depends on the algorithm, so a key must be set first. The check also
    // keeps the copy below within the 32-byte array.
    if (ctx->key == nullptr || !OSSL_PARAM_get_octet_string_ptr(p, &data, &len) ||
        len != entropy_len(ctx->key->alg)) {
      return fail(PROV_R_INVALID_SEED_LENGTH, "test-entropy of the wrong length");
    }
    std::memcpy(ctx->entropy, data, len);
    ctx->has_entropy = true;
  }
  return 1;
}

// Advertises the names that set_ctx_params looks up; a parameter added there belongs here too.
const OSSL_PARAM *settable_ctx_params(void *, void *) {
  static const OSSL_PARAM params[] = {
      OSSL_PARAM_octet_string(kParamContext, nullptr, 0),     OSSL_PARAM_int(kParamDeterministic, nullptr),
      OSSL_PARAM_int(kParamMessageEncoding, nullptr),         OSSL_PARAM_int(kParamMu, nullptr),
      OSSL_PARAM_octet_string(kParamTestEntropy, nullptr, 0), OSSL_PARAM_END};
  return params;
}

int get_ctx_params(void *vctx, OSSL_PARAM params[]) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  if (OSSL_PARAM *p = OSSL_PARAM_locate(params, OSSL_SIGNATURE_PARAM_ALGORITHM_ID)) {
    std::uint8_t aid[16];
    // Without a key the length is 0, which fails the request just as an unavailable identifier
    // does.
    const std::size_t len = ctx->key == nullptr ? 0 : algorithm_identifier(ctx->key->alg, aid, sizeof(aid));
    if (len == 0 || !OSSL_PARAM_set_octet_string(p, aid, len)) {
      return 0;
    }
  }
  return 1;
}

const OSSL_PARAM *gettable_ctx_params(void *, void *) {
  static const OSSL_PARAM params[] = {OSSL_PARAM_octet_string(OSSL_SIGNATURE_PARAM_ALGORITHM_ID, nullptr, 0),
                                      OSSL_PARAM_END};
  return params;
}

// Shared by the one-shot and streamed init functions. The key is checked before anything is
// written, so a refused key leaves the context as it was.
int init(void *vctx, void *vkey, const OSSL_PARAM params[], bool sign) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  auto *key = static_cast<Key *>(vkey);
  if (key == nullptr || (key->alg->family != Family::MlDsa && key->alg->family != Family::SlhDsa)) {
    return 0;
  }
  if (sign ? !key->has_priv : !key->has_pub) {
    return sign ? fail(PROV_R_NOT_A_PRIVATE_KEY, "no private key")
                : fail(PROV_R_NOT_A_PUBLIC_KEY, "no public key");
  }
  // The key must be stored before set_ctx_params runs at the end, because test-entropy is checked
  // against its algorithm. The resets also come first, so that params override the defaults and
  // nothing carries over from an earlier operation.
  ctx->key = key;
  ctx->context_len = 0;
  ctx->deterministic = 0;
  ctx->message_encoding = 1;
  ctx->mu = 0;
  ctx->has_entropy = false;
  OPENSSL_cleanse(ctx->entropy, sizeof(ctx->entropy));
  reset_message(ctx);
  return set_ctx_params(ctx, params);
}

int sign_init(void *vctx, void *vkey, const OSSL_PARAM params[]) { return init(vctx, vkey, params, true); }
int verify_init(void *vctx, void *vkey, const OSSL_PARAM params[]) { return init(vctx, vkey, params, false); }

// The prefix of a pure signature: 0 || |ctx| || ctx (FIPS 204 Algorithm 2, FIPS 205 Algorithm 22).
std::size_t frame(const SigCtx *ctx, std::uint8_t *pre) {
  // The leading 0 marks pure signing as opposed to pre-hash. A three-byte context "abc" gives 00
  // 03 61 62 63 and returns 5; an empty one gives 00 00 and returns 2. The caller's buffer needs 2
  // + kMaxContext bytes.
  pre[0] = 0;
  pre[1] = static_cast<std::uint8_t>(ctx->context_len);
  if (ctx->context_len != 0) {
    std::memcpy(pre + 2, ctx->context, ctx->context_len);
  }
  return 2 + ctx->context_len;
}

// Checks combinations of settings when signing or verifying rather than when they are set, since
// parameters may arrive in separate calls and the length of mu is known only with the input.
int check_mode(const SigCtx *ctx, std::size_t tbslen) {
  if (ctx->key->alg->family == Family::SlhDsa) {
    if (ctx->mu) {
      return fail(PROV_R_NOT_SUPPORTED, "mu is an ML-DSA parameter");
    }
    if (ctx->message_encoding == 0 && ctx->context_len != 0) {
      return fail(PROV_R_NOT_SUPPORTED, "message-encoding 0 takes no context string");
    }
  } else if (ctx->mu && tbslen != kMuLen) {
    return fail(PROV_R_INVALID_INPUT_LENGTH, "mu must be 64 bytes");
  }
  return 1;
}

// Serves the one-shot sign, the one-shot digest_sign and, with the buffered message,
// digest_sign_final. A null sig only reports the size, before the mode is checked or any
// randomness is drawn.
int sign(void *vctx, unsigned char *sig, std::size_t *siglen, std::size_t sigsize, const unsigned char *tbs,
         std::size_t tbslen) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  if (ctx->key == nullptr || siglen == nullptr) {
    return 0;
  }
  const Alg *a = ctx->key->alg;
  if (sig == nullptr) {
    *siglen = a->out_len;
    return 1;
  }
  if (sigsize < a->out_len) {
    return fail(PROV_R_OUTPUT_BUFFER_TOO_SMALL, "signature buffer too small");
  }
  if (!check_mode(ctx, tbslen)) {
    return 0;
  }
  // Gives an empty message a non-null address to pass on to the library.
  static const std::uint8_t empty = 0;
  if (tbs == nullptr) {
    tbs = &empty;
  }
  // Test entropy wins, then the deterministic setting, then the random generator. In the
  // deterministic case the buffer stays zero, which is the value FIPS 204 prescribes for
  // deterministic ML-DSA.
  std::uint8_t rnd[32] = {0};
  const std::size_t rnd_len = entropy_len(a);
  if (ctx->has_entropy) {
    std::memcpy(rnd, ctx->entropy, rnd_len);
  } else if (!ctx->deterministic && !random_bytes(rnd, rnd_len)) {
    return fail(PROV_R_ERROR_RETRIEVING_ENTROPY, "no randomness for the signature");
  }
  int32_t status = -1;
  if (a->family == Family::MlDsa) {
    std::uint8_t pre[2 + kMaxContext];
    // The prefix is added only to a plain message. A mu already covers the prefix and the message,
    // and with encoding 0 the caller has framed the input.
    const bool framed = !ctx->mu && ctx->message_encoding == 1;
    const std::size_t pre_len = framed ? frame(ctx, pre) : 0;
    // Goes in as the buffer capacity and is read back as the signature length.
    uint64_t len = sigsize;
    status = VESK_MLDSA_prepared_sign_internal(ctx->key->mldsa_prepared, sig, &len, tbs, tbslen,
                                               framed ? pre : nullptr, pre_len, rnd, ctx->mu ? 1 : 0);
    *siglen = len;
  } else {
    std::size_t len = 0;
    // The deterministic variant has no additional randomness (PK.seed takes its place).
    const bool random = ctx->has_entropy || !ctx->deterministic;
    if (ctx->message_encoding == 0) {
      const slh_param *record = slhdsa_record(a->level);
      // This call returns a length instead of a status, so anything other than the full signature
      // size counts as failure.
      len = record == nullptr
                ? 0
                : slh_sign_internal(sig, tbs, tbslen, ctx->key->priv, random ? rnd : nullptr, record);
      status = len == a->out_len ? 0 : -1;
    } else {
      // The context is passed separately here, so frame is not used; adding its prefix to the
      // message would frame it twice.
      status = VESK_SLHDSA_sign_ex(slhdsa_handle(a->level), sig, &len, tbs, tbslen, ctx->context,
                                   ctx->context_len, random ? rnd : nullptr, ctx->key->priv);
    }
    *siglen = len;
  }
  // Wiped before the status is examined, so that success and failure both clear it.
  OPENSSL_cleanse(rnd, sizeof(rnd));
  if (status != 0) {
    // Clears the whole buffer, not just the signature length, so no partial output reaches the
    // caller.
    OPENSSL_cleanse(sig, sigsize);
    return fail(PROV_R_FAILED_TO_SIGN, "signing failed");
  }
  return 1;
}

// Succeeds only if context, message-encoding and mu match those used for signing; deterministic
// and test-entropy play no part. A signature that does not verify returns 0 without an error being
// raised here.
int verify(void *vctx, const unsigned char *sig, std::size_t siglen, const unsigned char *tbs,
           std::size_t tbslen) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  if (ctx->key == nullptr || sig == nullptr) {
    return 0;
  }
  const Alg *a = ctx->key->alg;
  if (!check_mode(ctx, tbslen)) {
    return 0;
  }
  static const std::uint8_t empty = 0;
  if (tbs == nullptr) {
    tbs = &empty;
  }
  int32_t status = -1;
  if (a->family == Family::MlDsa) {
    std::uint8_t pre[2 + kMaxContext];
    const bool framed = !ctx->mu && ctx->message_encoding == 1;
    const std::size_t pre_len = framed ? frame(ctx, pre) : 0;
    status = VESK_MLDSA_prepared_verify_internal(ctx->key->mldsa_prepared, sig, siglen, tbs, tbslen,
                                                 framed ? pre : nullptr, pre_len, ctx->mu ? 1 : 0);
  } else if (ctx->message_encoding == 0) {
    const slh_param *record = slhdsa_record(a->level);
    // The internal verifier reports success as 1, which is mapped to the 0 that the other two
    // branches use.
    status = record != nullptr && slh_verify_internal(tbs, tbslen, sig, siglen, ctx->key->pub, record) == 1
                 ? 0
                 : -1;
  } else {
    status = VESK_SLHDSA_verify_with_ctx_str(slhdsa_handle(a->level), tbs, tbslen, sig, siglen,
                                             ctx->context_len ? ctx->context : nullptr, ctx->context_len,
                                             ctx->key->pub);
  }
  return status == 0 ? 1 : 0;
}

// ---- Streamed operations -----------------------------------------------------------------------

int digest_init(void *vctx, const char *mdname, void *vkey, const OSSL_PARAM params[], bool sign) {
  // A null name and an empty one both mean that no digest was requested.
  if (mdname != nullptr && mdname[0] != '\0') {
    return fail(PROV_R_DIGEST_NOT_ALLOWED, "these signatures take no digest");
  }
  return init(vctx, vkey, params, sign);
}
int digest_sign_init(void *c, const char *md, void *k, const OSSL_PARAM p[]) {
  return digest_init(c, md, k, p, true);
}
int digest_verify_init(void *c, const char *md, void *k, const OSSL_PARAM p[]) {
  return digest_init(c, md, k, p, false);
}

// Only collects the data, for signing and verifying alike; the cryptographic work waits for the
// final call.
int digest_update(void *vctx, const unsigned char *data, std::size_t len) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  return ctx->msg.append(data, len) ? 1 : allocation_failed();
}

int digest_sign_final(void *vctx, unsigned char *sig, std::size_t *siglen, std::size_t sigsize) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  // The message is not reset here, so a first call for the size and a second one for the signature
  // both see the same data. The next init or freectx drops it.
  return sign(ctx, sig, siglen, sigsize, ctx->msg.data(), ctx->msg.size());
}

int digest_verify_final(void *vctx, const unsigned char *sig, std::size_t siglen) {
  auto *ctx = static_cast<SigCtx *>(vctx);
  return verify(ctx, sig, siglen, ctx->msg.data(), ctx->msg.size());
}

// OSSL_DISPATCH holds untyped function pointers, and libcrypto casts each back according to its
// id. The compiler therefore cannot catch a wrong signature, so every function must match the
// prototype of its id exactly.
#define FN(f) reinterpret_cast<void (*)(void)>(f)
// One table serves both families, and the functions branch on the key's family. The one-shot
// digest entries go straight to sign and verify, bypassing the message buffer. The zero entry ends
// the table.
const OSSL_DISPATCH functions[] = {{OSSL_FUNC_SIGNATURE_NEWCTX, FN(newctx)},
                                   {OSSL_FUNC_SIGNATURE_FREECTX, FN(freectx)},
                                   {OSSL_FUNC_SIGNATURE_DUPCTX, FN(dupctx)},
                                   {OSSL_FUNC_SIGNATURE_SIGN_INIT, FN(sign_init)},
                                   {OSSL_FUNC_SIGNATURE_SIGN, FN(sign)},
                                   {OSSL_FUNC_SIGNATURE_VERIFY_INIT, FN(verify_init)},
                                   {OSSL_FUNC_SIGNATURE_VERIFY, FN(verify)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_INIT, FN(digest_sign_init)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_UPDATE, FN(digest_update)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_SIGN_FINAL, FN(digest_sign_final)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_SIGN, FN(sign)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_VERIFY_INIT, FN(digest_verify_init)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_VERIFY_UPDATE, FN(digest_update)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_VERIFY_FINAL, FN(digest_verify_final)},
                                   {OSSL_FUNC_SIGNATURE_DIGEST_VERIFY, FN(verify)},
                                   {OSSL_FUNC_SIGNATURE_GET_CTX_PARAMS, FN(get_ctx_params)},
                                   {OSSL_FUNC_SIGNATURE_GETTABLE_CTX_PARAMS, FN(gettable_ctx_params)},
                                   {OSSL_FUNC_SIGNATURE_SET_CTX_PARAMS, FN(set_ctx_params)},
                                   {OSSL_FUNC_SIGNATURE_SETTABLE_CTX_PARAMS, FN(settable_ctx_params)},
                                   {0, nullptr}};

}  // namespace

const OSSL_ALGORITHM *signature_algorithms() {
  // Built on the first call and static, so the returned pointer stays valid after the function
  // returns.
  static const auto table = algorithms_of<16>(Family::MlDsa, Family::SlhDsa, functions);
  return table.data();
}

}  // namespace vesk_provider
