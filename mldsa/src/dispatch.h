// The ML-DSA family's state: the initialisation flag and the 36 dispatch slots (twelve engine
// operations for each of the three sets), filled by VESK_MLDSA_init, plus the build choice for
// the operations that pick their engine on every call, and the mapping of engine results.
#pragma once

#include <atomic>
#include <cstdint>

#include "mldsa/src/engine_table.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa_front {

// Engine operation types (the engine instances of both builds share them).
using KeypairFn = int (*)(std::uint8_t *pk, std::uint8_t *sk);
using KeypairInternalFn = int (*)(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t seed[32]);
using SignFn = int (*)(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m, std::uint64_t mlen,
                       const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *sk);
using VerifyFn = int (*)(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                         std::uint64_t mlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                         const std::uint8_t *pk);
using SignInternalFn = int (*)(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m,
                               std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                               const std::uint8_t rnd[32], const std::uint8_t *sk, int externalmu);
using VerifyInternalFn = int (*)(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                                 std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                                 const std::uint8_t *pk, int externalmu);
using SignExtmuFn = int (*)(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t mu[64],
                            const std::uint8_t *sk);
using VerifyExtmuFn = int (*)(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t mu[64],
                              const std::uint8_t *pk);
using OpenFn = int (*)(std::uint8_t *m, std::uint64_t *mlen, const std::uint8_t *sm, std::uint64_t smlen,
                       const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *pk);
using SignPreHashFn = int (*)(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *ph,
                              std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                              const std::uint8_t rnd[32], const std::uint8_t *sk, int hashalg);
using VerifyPreHashFn = int (*)(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *ph,
                                std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                                const std::uint8_t *pk, int hashalg);

// EngineOps: the twelve engine operations of one set and build, in slot order (the generated
// table of the engine instances).

// Set index 0, 1, 2 for ML-DSA-44, -65, -87.
enum SetIndex : int { kSet44 = 0, kSet65 = 1, kSet87 = 2 };

// The engine operations of a set for the build that mld_cpu_has_extension(1) selects now (the
// per-call choice of VESK_MLDSA_keypair and the per-set keypair, sign and verify).
const EngineOps &current_build_ops(int set) noexcept;

// The 36 slots, null until the first VESK_MLDSA_init (or first use) fills them, once; they
// change afterwards only when a single-threaded test or benchmark selects the other build
// (common/impl.h). Read them only after ensure_slots (through slot() in args.h), which
// sees the fill published.
extern KeypairFn mldsa44_keypair_impl, mldsa65_keypair_impl, mldsa87_keypair_impl;
extern SignFn mldsa44_sign_impl, mldsa65_sign_impl, mldsa87_sign_impl;
extern VerifyFn mldsa44_verify_impl, mldsa65_verify_impl, mldsa87_verify_impl;
extern SignPreHashFn mldsa44_sign_pre_hash_impl, mldsa65_sign_pre_hash_impl, mldsa87_sign_pre_hash_impl;
extern VerifyPreHashFn mldsa44_verify_pre_hash_impl, mldsa65_verify_pre_hash_impl,
    mldsa87_verify_pre_hash_impl;
extern KeypairInternalFn mldsa44_keypair_internal_impl, mldsa65_keypair_internal_impl,
    mldsa87_keypair_internal_impl;
extern SignInternalFn mldsa44_sign_internal_impl, mldsa65_sign_internal_impl, mldsa87_sign_internal_impl;
extern SignExtmuFn mldsa44_sign_extmu_impl, mldsa65_sign_extmu_impl, mldsa87_sign_extmu_impl;
extern SignFn mldsa44_sign_concat_impl, mldsa65_sign_concat_impl, mldsa87_sign_concat_impl;
extern VerifyInternalFn mldsa44_verify_internal_impl, mldsa65_verify_internal_impl,
    mldsa87_verify_internal_impl;
extern VerifyExtmuFn mldsa44_verify_extmu_impl, mldsa65_verify_extmu_impl, mldsa87_verify_extmu_impl;
extern OpenFn mldsa44_open_impl, mldsa65_open_impl, mldsa87_open_impl;

// True once all 36 slots are filled: stored with release order after the last slot is written.
extern std::atomic<bool> g_slots_published;

// Runs VESK_MLDSA_init and returns once the slots are filled (by this thread or another).
void initialise_on_first_use() noexcept;

// For the slot-based functions that may run before VESK_MLDSA_init: on an initialised family one
// acquire load; before the slots are published, initialises the family first.
inline void ensure_slots() noexcept {
  if (!g_slots_published.load(std::memory_order_acquire)) {
    initialise_on_first_use();
  }
}

// Engine result of signing or key generation to status: {RNG, allocation, general, success}
// indexed by result + 3, general for anything outside -3..0. Verification: 0 stays success,
// anything else is a failed verification.
inline std::int32_t map_sign_result(int result) noexcept {
  static constexpr std::int32_t table[4] = {VESK_MLDSA_ERROR_RNG, VESK_MLDSA_ERROR_ALLOCATION,
                                            VESK_MLDSA_ERROR_GENERAL, VESK_MLDSA_SUCCESS};
  static_assert(table[0] == -5 && table[1] == -4 && table[2] == -1 && table[3] == 0);
  const int index = result + 3;
  return index >= 0 && index <= 3 ? table[index] : VESK_MLDSA_ERROR_GENERAL;
}
inline std::int32_t map_verify_result(int result) noexcept {
  return result == 0 ? VESK_MLDSA_SUCCESS : VESK_MLDSA_ERROR_VERIFICATION;
}

}  // namespace vesk::mldsa_front
