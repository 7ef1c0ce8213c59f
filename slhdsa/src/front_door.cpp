// The SLH-DSA front door: family lifecycle, handles chosen by name, and the operations through a
// handle. Pointer and length checks run in a fixed order and the first failing one decides.
#include <cstdlib>

#include "common/lifecycle.h"
#include "slhdsa/src/adapters.h"
#include "slhdsa/src/sets.h"
#include "vesk/slhdsa.h"

namespace {

// 0 at load, 1 once initialisation has succeeded; safe to initialise and clean up from any
// thread (common/lifecycle.h).
vesk::FamilyState g_slhdsa_initialized;

// A null pointer with length 0 is a valid empty message or context.
bool bad_buffer(const std::uint8_t *p, std::size_t len) { return p == nullptr && len != 0; }

}  // namespace

extern "C" {

int32_t VESK_SLHDSA_init(void) {
  return g_slhdsa_initialized.init([]() noexcept -> int32_t {
    // The self-test runs only after the random source has started; a failure of either gives the
    // same RNG error.
    if (VESK_SLHDSA_randombytes_init() != 0 || VESK_SLHDSA_randombytes_test() != 0) {
      return VESK_SLHDSA_ERROR_RNG;
    }
    return VESK_SLHDSA_SUCCESS;
  });
}

void VESK_SLHDSA_cleanup(void) {
  g_slhdsa_initialized.cleanup([]() noexcept { VESK_SLHDSA_randombytes_cleanup(); });
}

int VESK_SLHDSA_is_initialized(void) { return g_slhdsa_initialized.is_initialized(); }

// Null stands for both an unknown name and a failed allocation. The caller releases the handle
// with VESK_SLHDSA_free.
VESK_SLHDSA *VESK_SLHDSA_new(const char *name) {
  const std::int32_t set_id = slhdsa_get_parameter_set(name);
  if (set_id == 0) {
    return nullptr;
  }
  // Neither lookup is checked for null below, so each set id that the name lookup can return needs
  // a row and a table entry.
  const auto *row = vesk::slhdsa_sets::row_of(set_id);
  const auto *ops = vesk::slhdsa_sets::adapters_of(set_id);
  // Zeroed memory leaves any field not assigned below at 0 or null.
  auto *handle = static_cast<VESK_SLHDSA *>(std::calloc(1, sizeof(VESK_SLHDSA)));
  if (handle == nullptr) {
    return nullptr;
  }
  // The name is borrowed from the set's row, which is why freeing the handle does not free it.
  handle->name = row->name;
  handle->standard = "FIPS 205";
  handle->security_level = static_cast<uint8_t>(row->security_level);
  // Level 1 gives 128 and level 3 gives 192; any other level falls through to 256.
  handle->security_bits = static_cast<uint16_t>(row->security_level == 1   ? 128
                                                : row->security_level == 3 ? 192
                                                                           : 256);
  handle->flags[0] = 1;
  handle->flags[1] = 0;
  handle->flags[2] = 1;
  handle->public_key_bytes = row->public_key_bytes;
  handle->secret_key_bytes = row->secret_key_bytes;
  handle->signature_bytes = row->signature_bytes;
  // The pointers are copied out of the shared constant table, so clearing one in a handle affects
  // that handle alone.
  handle->keypair = ops->keypair;
  handle->sign = ops->sign;
  handle->sign_with_ctx = ops->sign_with_ctx;
  handle->verify = ops->verify;
  handle->verify_with_ctx = ops->verify_with_ctx;
  // VESK_SLHDSA_keypair_internal and VESK_SLHDSA_sign_ex find their record through this id and do
  // not use the operation pointers above.
  handle->parameter_set = set_id;
  return handle;
}

// Null is allowed, as std::free ignores it.
void VESK_SLHDSA_free(VESK_SLHDSA *handle) { std::free(handle); }

// A handle whose operation pointer the caller has cleared gets INVALID_ARGUMENT rather than a
// call through a null pointer.
int32_t VESK_SLHDSA_keypair(const VESK_SLHDSA *handle, uint8_t *pk, uint8_t *sk) {
  if (handle == nullptr || pk == nullptr || sk == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (handle->keypair == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return handle->keypair(pk, sk);
}

// Key generation from seeds supplied by the caller, with no random source passed to the engine. A
// failure is therefore a crypto error here, where VESK_SLHDSA_keypair reports an RNG error.
int32_t VESK_SLHDSA_keypair_internal(const VESK_SLHDSA *handle, uint8_t *pk, uint8_t *sk,
                                     const uint8_t *sk_seed, const uint8_t *sk_prf, const uint8_t *pk_seed) {
  if (handle == nullptr || pk == nullptr || sk == nullptr || sk_seed == nullptr || sk_prf == nullptr ||
      pk_seed == nullptr) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  const slh_param *prm = vesk::slhdsa_sets::record_of(handle->parameter_set);
  // The id sits in a struct the caller can write to, so it is looked up again on each call and an
  // id without a record is refused.
  if (prm == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return slh_keygen_internal(sk, pk, sk_seed, sk_prf, pk_seed, prm) == 0 ? VESK_SLHDSA_SUCCESS
                                                                         : VESK_SLHDSA_ERROR_CRYPTO;
}

int32_t VESK_SLHDSA_sign(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                         size_t msg_len, const uint8_t *sk) {
  if (handle == nullptr || sig == nullptr || sig_len == nullptr || sk == nullptr ||
      bad_buffer(msg, msg_len)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (handle->sign == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return handle->sign(sig, sig_len, msg, msg_len, sk);
}

// The length limit on ctx is applied later, in the adapter. A null ctx with an overlong ctx_len
// thus gives NULL_POINTER here, but INVALID_ARGUMENT from VESK_SLHDSA_sign_ex.
int32_t VESK_SLHDSA_sign_with_ctx_str(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len,
                                      const uint8_t *msg, size_t msg_len, const uint8_t *ctx, size_t ctx_len,
                                      const uint8_t *sk) {
  if (handle == nullptr || sig == nullptr || sig_len == nullptr || sk == nullptr ||
      bad_buffer(msg, msg_len) || bad_buffer(ctx, ctx_len)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (handle->sign_with_ctx == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return handle->sign_with_ctx(sig, sig_len, msg, msg_len, ctx, ctx_len, sk);
}

// Signing with additional randomness chosen by the caller: addrnd goes to the engine as given,
// null included, and nothing is drawn here. ctx is left out of the pointer checks because a null
// ctx means the empty context.
int32_t VESK_SLHDSA_sign_ex(const VESK_SLHDSA *handle, uint8_t *sig, size_t *sig_len, const uint8_t *msg,
                            size_t msg_len, const uint8_t *ctx, size_t ctx_len, const uint8_t *addrnd,
                            const uint8_t *sk) {
  if (handle == nullptr || sig == nullptr || sig_len == nullptr || sk == nullptr ||
      bad_buffer(msg, msg_len)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  // This runs before a null ctx resets the length, so an overlong ctx_len is refused even when ctx
  // is null.
  if (ctx_len > vesk::slhdsa_sets::kMaxContextBytes) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  const slh_param *prm = vesk::slhdsa_sets::record_of(handle->parameter_set);
  if (prm == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  if (ctx == nullptr) {
    // Without this the engine would be told to read ctx_len bytes from a null pointer. A null ctx
    // with ctx_len 10 signs the same M' as an empty context.
    ctx_len = 0;
  }
  const std::size_t written = slh_sign(sig, msg, msg_len, ctx, ctx_len, sk, addrnd, prm);
  // *sig_len is written only after success, as in the adapters.
  if (written == 0) {
    return VESK_SLHDSA_ERROR_CRYPTO;
  }
  *sig_len = written;
  return VESK_SLHDSA_SUCCESS;
}

int32_t VESK_SLHDSA_verify(const VESK_SLHDSA *handle, const uint8_t *msg, size_t msg_len, const uint8_t *sig,
                           size_t sig_len, const uint8_t *pk) {
  if (handle == nullptr || sig == nullptr || pk == nullptr || bad_buffer(msg, msg_len)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (handle->verify == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  // A sig_len that does not fit the set passes the checks above and comes back from the adapter as
  // a verification error.
  return handle->verify(msg, msg_len, sig, sig_len, pk);
}

// M' covers the context and its length, so ctx must equal the one used for signing. With ctx_len 0
// this accepts the same signatures as VESK_SLHDSA_verify.
int32_t VESK_SLHDSA_verify_with_ctx_str(const VESK_SLHDSA *handle, const uint8_t *msg, size_t msg_len,
                                        const uint8_t *sig, size_t sig_len, const uint8_t *ctx,
                                        size_t ctx_len, const uint8_t *pk) {
  if (handle == nullptr || sig == nullptr || pk == nullptr || bad_buffer(msg, msg_len) ||
      bad_buffer(ctx, ctx_len)) {
    return VESK_SLHDSA_ERROR_NULL_POINTER;
  }
  if (handle->verify_with_ctx == nullptr) {
    return VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  }
  return handle->verify_with_ctx(msg, msg_len, sig, sig_len, ctx, ctx_len, pk);
}

}  // extern "C"
