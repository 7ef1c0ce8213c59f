// The ML-DSA operations of one parameter set with the argument checks that the per-set functions
// and the handle's name-based functions share. `set` is kSet44, kSet65 or kSet87, or negative
// for a handle whose name is not canonical; the pointer checks (VESK_MLDSA_ERROR_NULL_POINTER)
// come first, then a negative set or another invalid argument gives
// VESK_MLDSA_ERROR_INVALID_ARGUMENT, then the slot or engine runs and its result is mapped.
#pragma once

#include <cstdint>

namespace vesk::mldsa_front {

using std::int32_t;
using std::uint64_t;
using std::uint8_t;

// keypair, sign and verify choose the engine build on every call.
int32_t keypair_for(int set, uint8_t *pk, uint8_t *sk) noexcept;
int32_t sign_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                 const uint8_t *sk) noexcept;
int32_t verify_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                   const uint8_t *pk) noexcept;

// The slot-based operations; the family is initialised first if no VESK_MLDSA_init filled the
// slots yet.
int32_t keypair_internal_for(int set, uint8_t *pk, uint8_t *sk, const uint8_t seed[32]) noexcept;
int32_t sign_internal_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *m, uint64_t mlen,
                          const uint8_t *pre, uint64_t prelen, const uint8_t rnd[32], const uint8_t *sk,
                          int externalmu) noexcept;
int32_t sign_extmu_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t mu[64],
                       const uint8_t *sk) noexcept;
int32_t sign_concat_for(int set, uint8_t *sm, uint64_t *smlen, const uint8_t *m, uint64_t mlen,
                        const uint8_t *ctx, uint64_t ctxlen, const uint8_t *sk) noexcept;
int32_t verify_internal_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *m, uint64_t mlen,
                            const uint8_t *pre, uint64_t prelen, const uint8_t *pk, int externalmu) noexcept;
int32_t verify_extmu_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t mu[64],
                         const uint8_t *pk) noexcept;
int32_t open_for(int set, uint8_t *m, uint64_t *mlen, const uint8_t *sm, uint64_t smlen, const uint8_t *ctx,
                 uint64_t ctxlen, const uint8_t *pk) noexcept;
int32_t sign_pre_hash_for(int set, uint8_t *sig, uint64_t *siglen, const uint8_t *ph, uint64_t phlen,
                          const uint8_t *ctx, uint64_t ctxlen, const uint8_t rnd[32], const uint8_t *sk,
                          int hashalg) noexcept;
int32_t verify_pre_hash_for(int set, const uint8_t *sig, uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                            const uint8_t *ctx, uint64_t ctxlen, const uint8_t *pk, int hashalg) noexcept;

}  // namespace vesk::mldsa_front
