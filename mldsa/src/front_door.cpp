// The ML-DSA front door: handles and their five adapters, the operations through a handle's
// pointers and through its name, and the family's algorithm tables and queries.
#include <cstdlib>
#include <cstring>

#include "common/status.h"
#include "mldsa/engine/params.h"
#include "mldsa/src/args.h"
#include "mldsa/src/dispatch.h"
#include "mldsa/src/set_operations.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa_front {
namespace {

// Constant facts about one parameter set. VESK_MLDSA_new copies them into each handle, and the
// level-based queries read them straight from kSets.
struct SetRecord {
  // Canonical spelling, a string literal, so pointers to it handed out in handles and by the
  // queries stay valid for the whole run.
  const char *name;
  // Second spelling that VESK_MLDSA_new accepts; canonical_set does not look at it.
  const char *alias;
  std::uint8_t security_level;
  // Sixteen bits wide because the largest value, 256, does not fit in a uint8_t.
  std::uint16_t security_bits;
  std::uint64_t public_key_bytes;
  std::uint64_t secret_key_bytes;
  std::uint64_t signature_bytes;
};

// A set's record with its sizes from the engine's parameter set.
template <class P>
constexpr SetRecord set_record(const char *name, const char *alias, std::uint8_t level, std::uint16_t bits) {
  // The sizes come from the engine's own parameter set P, so the front door cannot report a length
  // that differs from the one the engine is built with.
  return {name, alias, level, bits, P::kPublicKeyBytes, P::kSecretKeyBytes, P::kSigBytes};
}
// The position is the set index used throughout: it must agree with SetIndex, with kAdapters below
// and with the sets in kTable. The third argument is the security level, which is not an index:
// level 5 sits at index 2.
constexpr SetRecord kSets[3] = {
    set_record<mldsa::MlDsa44>("ML-DSA-44", "MLDSA44", 2, 128),
    set_record<mldsa::MlDsa65>("ML-DSA-65", "MLDSA65", 3, 192),
    set_record<mldsa::MlDsa87>("ML-DSA-87", "MLDSA87", 5, 256),
};

// Set index of a canonical name, or -1 (null, alias or anything else).
int canonical_set(const char *name) noexcept {
  // strcmp must not be given a null pointer, so this test has to come first.
  if (name == nullptr) {
    return -1;
  }
  for (int i = 0; i < 3; ++i) {
    // An exact, case-sensitive match: "ML-DSA-65" gives 1, while "MLDSA65" and "ml-dsa-65" both
    // fall through to -1.
    if (std::strcmp(name, kSets[i].name) == 0) {
      return i;
    }
  }
  return -1;
}
// Finds the set by the text of the name, not by the sizes or pointers stored in the handle. The
// handle itself is dereferenced unchecked, so callers must rule out null first.
int handle_set(const VESK_MLDSA *handle) noexcept { return canonical_set(handle->name); }

// Set index of a security level (2, 3, 5), or -1.
int set_of_level(int level) noexcept {
  // Level 3 matches the second record and gives 1; level 4 matches none and gives -1.
  for (int i = 0; i < 3; ++i) {
    if (kSets[i].security_level == level) {
      return i;
    }
  }
  return -1;
}

// ---- The five adapters of each set -------------------------------------------------------
// Callers may use a record's pointers directly, so the adapters refuse null buffers
// (VESK_MLDSA_ERROR_NULL_POINTER) instead of passing them to the engine.
int32_t adapter_keypair(KeypairFn const &impl, uint8_t *pk, uint8_t *sk) {
  // impl is a reference to the slot, not a copy of it. On first use the slot is still null when
  // this function is entered; slot() fills the table and only then reads through the reference.
  // Passing the pointer by value would capture the null.
  if (any_null(pk, sk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // map_sign_result turns the engine's -3..0 into the public status codes; for example -3 becomes
  // VESK_MLDSA_ERROR_RNG.
  return map_sign_result(slot(impl)(pk, sk));
}
int32_t adapter_sign(SignFn const &impl, uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                     const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  // A null message or context is accepted when its length is 0, which lets the forms without a
  // context pass nullptr and 0.
  if (any_null(sig, sk) || siglen == nullptr || null_with_length(m, mlen) || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return map_sign_result(slot(impl)(sig, siglen, m, mlen, ctx, ctxlen, sk));
}
int32_t adapter_verify(VerifyFn const &impl, const uint8_t *m, uint64_t mlen, const uint8_t *sig,
                       uint64_t siglen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  if (any_null(sig, pk) || null_with_length(m, mlen) || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // Message and signature change places here: the adapter takes the message first, the engine the
  // signature first. Both are a byte pointer with a length, so a wrong order would still compile.
  // Any non-zero engine result becomes VESK_MLDSA_ERROR_VERIFICATION.
  return map_verify_result(slot(impl)(sig, siglen, m, mlen, ctx, ctxlen, pk));
}

// The pointers in a handle carry no argument that tells the set, so each set needs its own
// function, which ties the shared adapter to that set's slot.
int32_t internal_keypair_44(uint8_t *pk, uint8_t *sk) {
  return adapter_keypair(mldsa44_keypair_impl, pk, sk);
}
int32_t internal_keypair_65(uint8_t *pk, uint8_t *sk) {
  return adapter_keypair(mldsa65_keypair_impl, pk, sk);
}
int32_t internal_keypair_87(uint8_t *pk, uint8_t *sk) {
  return adapter_keypair(mldsa87_keypair_impl, pk, sk);
}

// Signs with the empty context, going through the same slot as the form with a context.
int32_t internal_sign_44(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *sk) {
  return adapter_sign(mldsa44_sign_impl, sig, siglen, m, mlen, nullptr, 0, sk);
}
int32_t internal_sign_65(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *sk) {
  return adapter_sign(mldsa65_sign_impl, sig, siglen, m, mlen, nullptr, 0, sk);
}
int32_t internal_sign_87(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen, const uint8_t *sk) {
  return adapter_sign(mldsa87_sign_impl, sig, siglen, m, mlen, nullptr, 0, sk);
}

// Passes the context on unchanged; its 255-byte limit is tested in VESK_MLDSA_sign_with_context
// before the call gets here.
int32_t internal_sign_with_ctx_44(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return adapter_sign(mldsa44_sign_impl, sig, siglen, m, mlen, ctx, ctxlen, sk);
}
int32_t internal_sign_with_ctx_65(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return adapter_sign(mldsa65_sign_impl, sig, siglen, m, mlen, ctx, ctxlen, sk);
}
int32_t internal_sign_with_ctx_87(uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                                  const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  return adapter_sign(mldsa87_sign_impl, sig, siglen, m, mlen, ctx, ctxlen, sk);
}

// Keeps the handle's order, message before signature, with an empty context; adapter_verify
// reorders for the engine.
int32_t internal_verify_44(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                           const uint8_t *pk) {
  return adapter_verify(mldsa44_verify_impl, m, mlen, sig, siglen, nullptr, 0, pk);
}
int32_t internal_verify_65(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                           const uint8_t *pk) {
  return adapter_verify(mldsa65_verify_impl, m, mlen, sig, siglen, nullptr, 0, pk);
}
int32_t internal_verify_87(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                           const uint8_t *pk) {
  return adapter_verify(mldsa87_verify_impl, m, mlen, sig, siglen, nullptr, 0, pk);
}

// Must receive the context that was used for signing, since the signature covers it.
int32_t internal_verify_with_ctx_44(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return adapter_verify(mldsa44_verify_impl, m, mlen, sig, siglen, ctx, ctxlen, pk);
}
int32_t internal_verify_with_ctx_65(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return adapter_verify(mldsa65_verify_impl, m, mlen, sig, siglen, ctx, ctxlen, pk);
}
int32_t internal_verify_with_ctx_87(const uint8_t *m, uint64_t mlen, const uint8_t *sig, uint64_t siglen,
                                    const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  return adapter_verify(mldsa87_verify_impl, m, mlen, sig, siglen, ctx, ctxlen, pk);
}

// The five functions that one set contributes to a handle. Taking the types from VESK_MLDSA itself
// means that a changed signature in the public header stops the build here.
struct Adapters {
  decltype(VESK_MLDSA::keypair) keypair;
  decltype(VESK_MLDSA::sign) sign;
  decltype(VESK_MLDSA::sign_with_ctx) sign_with_ctx;
  decltype(VESK_MLDSA::verify) verify;
  decltype(VESK_MLDSA::verify_with_ctx) verify_with_ctx;
};
// Indexed by the same set number as kSets, since VESK_MLDSA_new uses one index for both; a row out
// of place would pair one set's sizes with another set's operations.
constexpr Adapters kAdapters[3] = {
    {internal_keypair_44, internal_sign_44, internal_sign_with_ctx_44, internal_verify_44,
     internal_verify_with_ctx_44},
    {internal_keypair_65, internal_sign_65, internal_sign_with_ctx_65, internal_verify_65,
     internal_verify_with_ctx_65},
    {internal_keypair_87, internal_sign_87, internal_sign_with_ctx_87, internal_verify_87,
     internal_verify_with_ctx_87},
};

}  // namespace
}  // namespace vesk::mldsa_front

using namespace vesk::mldsa_front;

extern "C" {

// ---- Handles ---------------------------------------------------------------------------------
VESK_MLDSA *VESK_MLDSA_new(const char *name) {
  if (name == nullptr) {
    return nullptr;
  }
  // The result is ignored on purpose: the slots are filled even when the random-source check
  // fails, so a handle is still created. This runs before the name is looked up, so an unknown
  // name also triggers initialisation.
  if (!VESK_MLDSA_is_initialized()) {
    (void)VESK_MLDSA_init();
  }
  // malloc leaves the memory uninitialised, so a field added to VESK_MLDSA must also be given a
  // value below.
  auto *handle = static_cast<VESK_MLDSA *>(std::malloc(sizeof(VESK_MLDSA)));
  if (handle == nullptr) {
    return nullptr;
  }
  handle->reserved[0] = nullptr;
  handle->reserved[1] = nullptr;
  int set = -1;
  for (int i = 0; i < 3 && set < 0; ++i) {
    // Both spellings are accepted here, unlike in canonical_set. "MLDSA65" stops the loop with set
    // 1.
    if (std::strcmp(name, kSets[i].name) == 0 || std::strcmp(name, kSets[i].alias) == 0) {
      set = i;
    }
  }
  // The record was allocated before the lookup, so it has to be released on this path.
  if (set < 0) {
    std::free(handle);
    return nullptr;
  }
  const SetRecord &rec = kSets[set];
  // Stores the canonical spelling even if the caller gave the alias. The operations that go
  // through the name depend on this, because handle_set would answer -1 for an alias.
  handle->name = rec.name;
  handle->standard = "FIPS 204";
  handle->security_level = rec.security_level;
  handle->security_bits = rec.security_bits;
  handle->flags[0] = handle->flags[1] = handle->flags[2] = 1;
  handle->public_key_bytes = rec.public_key_bytes;
  handle->secret_key_bytes = rec.secret_key_bytes;
  handle->signature_bytes = rec.signature_bytes;
  // These point to the adapters, not to engine functions, so a handle keeps following the slots if
  // they are refilled for the other build.
  handle->keypair = kAdapters[set].keypair;
  handle->sign = kAdapters[set].sign;
  handle->sign_with_ctx = kAdapters[set].sign_with_ctx;
  handle->verify = kAdapters[set].verify;
  handle->verify_with_ctx = kAdapters[set].verify_with_ctx;
  // The caller owns the record and gives it back through VESK_MLDSA_free.
  return handle;
}

void VESK_MLDSA_free(VESK_MLDSA *handle) {
  // Only the record is released; the name and standard strings are literals.
  if (handle != nullptr) {
    std::free(handle);
  }
}

// ---- Operations through the handle's pointers ---------------------------------------------
int32_t VESK_MLDSA_sign_with_context(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                     const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                     const uint8_t *sk) {
  // Stricter than adapter_sign: a null m is refused even when mlen is 0, so an empty message still
  // needs a non-null pointer.
  if (any_null(handle, sig, m, sk) || siglen == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // Pointer errors are reported before argument errors. A context of 255 bytes passes and one of
  // 256 is refused.
  if (handle->sign_with_ctx == nullptr || ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // Calls whatever the handle holds, without consulting its name, in contrast to the operations
  // further down.
  return handle->sign_with_ctx(sig, siglen, m, mlen, ctx, ctxlen, sk);
}

// The empty context: the same checks and the same call as the context form.
int32_t VESK_MLDSA_sign(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                        uint64_t mlen, const uint8_t *sk) {
  return VESK_MLDSA_sign_with_context(handle, sig, siglen, m, mlen, nullptr, 0, sk);
}

int32_t VESK_MLDSA_verify_with_context(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                       const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                       const uint8_t *pk) {
  if (any_null(handle, sig, m, pk)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // The same limit as for signing, reported as an invalid argument rather than as a failed
  // verification.
  if (handle->verify_with_ctx == nullptr || ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // The public function takes the signature first, the handle's pointer the message first, so the
  // two pairs are exchanged here and once more in adapter_verify.
  return handle->verify_with_ctx(m, mlen, sig, siglen, ctx, ctxlen, pk);
}

int32_t VESK_MLDSA_verify(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen, const uint8_t *m,
                          uint64_t mlen, const uint8_t *pk) {
  // A null context with length 0 passes the checks, so this verifies signatures made with the
  // empty context.
  return VESK_MLDSA_verify_with_context(handle, sig, siglen, m, mlen, nullptr, 0, pk);
}

// ---- Operations through the handle's name ---------------------------------------------------
// The handle is checked here; the set named by the handle (negative when the name is not one of
// the canonical three) and the other arguments go to the shared operation, which checks them in
// the same order as the per-set functions and gives VESK_MLDSA_ERROR_INVALID_ARGUMENT for a
// non-canonical name after the pointer checks.
int32_t VESK_MLDSA_keypair(const VESK_MLDSA *handle, uint8_t *pk, uint8_t *sk) {
  // handle_set reads handle->name, so null has to be caught before the call below.
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return keypair_for(handle_set(handle), pk, sk);
}

int32_t VESK_MLDSA_keypair_internal(const VESK_MLDSA *handle, uint8_t *pk, uint8_t *sk,
                                    const uint8_t seed[32]) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return keypair_internal_for(handle_set(handle), pk, sk, seed);
}

int32_t VESK_MLDSA_sign_internal(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen, const uint8_t *m,
                                 uint64_t mlen, const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32],
                                 const uint8_t *sk, int externalmu) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // A set of -1 is passed on as it is, so that null buffers are still reported ahead of a bad
  // name.
  return sign_internal_for(handle_set(handle), sig, siglen, m, mlen, pre, prelen, rnd, sk, externalmu);
}

int32_t VESK_MLDSA_sign_extmu(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                              const uint8_t *sk) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return sign_extmu_for(handle_set(handle), sig, siglen, mu, sk);
}

int32_t VESK_MLDSA_sign_concat(const VESK_MLDSA *handle, uint8_t *sm, uint64_t *smlen, const uint8_t *m,
                               uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return sign_concat_for(handle_set(handle), sm, smlen, m, mlen, ctx, ctxlen, sk);
}

int32_t VESK_MLDSA_verify_internal(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                   const uint8_t *m, uint64_t mlen, const uint8_t *pre, uint64_t prelen,
                                   const uint8_t *pk, int externalmu) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return verify_internal_for(handle_set(handle), sig, siglen, m, mlen, pre, prelen, pk, externalmu);
}

int32_t VESK_MLDSA_verify_extmu(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                const uint8_t mu[64], const uint8_t *pk) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return verify_extmu_for(handle_set(handle), sig, siglen, mu, pk);
}

int32_t VESK_MLDSA_open(const VESK_MLDSA *handle, uint8_t *m, uint64_t *mlen, const uint8_t *sm,
                        uint64_t smlen, const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return open_for(handle_set(handle), m, mlen, sm, smlen, ctx, ctxlen, pk);
}

int32_t VESK_MLDSA_sign_pre_hash_internal(const VESK_MLDSA *handle, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *ph, uint64_t phlen, const uint8_t *ctx,
                                          uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk,
                                          int hashalg) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  // The caller's rnd, digest and hashalg go on unchanged; verification needs the same digest,
  // context and hashalg.
  return sign_pre_hash_for(handle_set(handle), sig, siglen, ph, phlen, ctx, ctxlen, rnd, sk, hashalg);
}

int32_t VESK_MLDSA_verify_pre_hash_internal(const VESK_MLDSA *handle, const uint8_t *sig, uint64_t siglen,
                                            const uint8_t *ph, uint64_t phlen, const uint8_t *ctx,
                                            uint64_t ctxlen, const uint8_t *pk, int hashalg) {
  if (handle == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return verify_pre_hash_for(handle_set(handle), sig, siglen, ph, phlen, ctx, ctxlen, pk, hashalg);
}

// ---- Queries ---------------------------------------------------------------------------------
const char *VESK_MLDSA_get_algorithm_name(const VESK_MLDSA *handle) {
  return handle ? handle->name : nullptr;
}
// The three size queries read the copy in the handle and give 0 for a null handle, so 0 must not
// be taken for a buffer size.
uint64_t VESK_MLDSA_get_public_key_bytes(const VESK_MLDSA *handle) {
  return handle ? handle->public_key_bytes : 0;
}
uint64_t VESK_MLDSA_get_secret_key_bytes(const VESK_MLDSA *handle) {
  return handle ? handle->secret_key_bytes : 0;
}
uint64_t VESK_MLDSA_get_signature_bytes(const VESK_MLDSA *handle) {
  return handle ? handle->signature_bytes : 0;
}

int VESK_MLDSA_get_security_level(const VESK_MLDSA *handle) {
  if (handle == nullptr) {
    return 0;
  }
  // Looks the level up by name instead of reading handle->security_level, so a handle without a
  // canonical name gives 0.
  const int set = handle_set(handle);
  return set < 0 ? 0 : kSets[set].security_level;
}

// Must equal the number of records in kSets, as callers use it to bound the index below.
uint64_t VESK_MLDSA_alg_count(void) { return 3; }
// The index is unsigned, so one comparison covers the whole range: 0 to 2 give a name, 3 and above
// give null.
const char *VESK_MLDSA_alg_identifier(uint64_t index) { return index < 3 ? kSets[index].name : nullptr; }
// Aliases answer 0 here although VESK_MLDSA_new accepts them. The enable flags of the
// configuration play no part.
int VESK_MLDSA_alg_is_enabled(const char *name) { return canonical_set(name) >= 0 ? 1 : 0; }
int VESK_MLDSA_supports_ctx_str(const char *name) { return canonical_set(name) >= 0 ? 1 : 0; }

const char *mldsa_get_version(void) { return vesk::kLibraryVersion; }
// Takes the security level, not an index: 2 gives "ML-DSA-44". An unknown level gives the text
// "Unknown", never null, so the result can be printed directly.
const char *mldsa_get_algorithm_name(int level) {
  const int set = set_of_level(level);
  return set < 0 ? "Unknown" : kSets[set].name;
}
// Needs no handle and no initialisation, as it reads only constants; a level other than 2, 3 or 5
// gives 0.
uint64_t mldsa_get_public_key_bytes(int level) {
  const int set = set_of_level(level);
  return set < 0 ? 0 : kSets[set].public_key_bytes;
}
uint64_t mldsa_get_secret_key_bytes(int level) {
  const int set = set_of_level(level);
  return set < 0 ? 0 : kSets[set].secret_key_bytes;
}
uint64_t mldsa_get_signature_bytes(int level) {
  const int set = set_of_level(level);
  return set < 0 ? 0 : kSets[set].signature_bytes;
}

}  // extern "C"
