// Initialisation of the ML-DSA family and its 36 dispatch slots, safe from any thread.
#include "mldsa/src/dispatch.h"

#include <mutex>

#include "common/cpu.h"
#include "common/impl.h"
#include "common/lifecycle.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa_front {
namespace {

// The operations of the build chosen by the feature answer: non-zero selects the AVX2 build,
// zero the portable one.
const EngineOps *build_ops(int has_extension) noexcept { return kTable[has_extension != 0 ? 1 : 0]; }

// 0 at load, 1 once initialisation has succeeded; safe to initialise and clean up from any
// thread (common/lifecycle.h).
vesk::FamilyState g_mldsa_initialized;

// The slots are filled once per process, by whichever thread gets here first (and refilled only
// by the selector, see fill_slots_once).
std::once_flag g_slots_once;

}  // namespace

// Guards the plain function pointers below. It goes from false to true once and is never reset,
// not even by clean-up.
std::atomic<bool> g_slots_published{false};

// Twelve operations times three parameter sets give the 36 slots. They have static storage and so
// start out null, and they are not atomic: code that reads one without first going through
// ensure_slots could race with the fill or call a null pointer.
KeypairFn mldsa44_keypair_impl, mldsa65_keypair_impl, mldsa87_keypair_impl;
SignFn mldsa44_sign_impl, mldsa65_sign_impl, mldsa87_sign_impl;
VerifyFn mldsa44_verify_impl, mldsa65_verify_impl, mldsa87_verify_impl;
SignPreHashFn mldsa44_sign_pre_hash_impl, mldsa65_sign_pre_hash_impl, mldsa87_sign_pre_hash_impl;
VerifyPreHashFn mldsa44_verify_pre_hash_impl, mldsa65_verify_pre_hash_impl, mldsa87_verify_pre_hash_impl;
KeypairInternalFn mldsa44_keypair_internal_impl, mldsa65_keypair_internal_impl, mldsa87_keypair_internal_impl;
SignInternalFn mldsa44_sign_internal_impl, mldsa65_sign_internal_impl, mldsa87_sign_internal_impl;
SignExtmuFn mldsa44_sign_extmu_impl, mldsa65_sign_extmu_impl, mldsa87_sign_extmu_impl;
// These share SignFn with the sign slots, though they produce sig || m rather than a bare
// signature. The compiler therefore cannot catch a mix-up between the two groups.
SignFn mldsa44_sign_concat_impl, mldsa65_sign_concat_impl, mldsa87_sign_concat_impl;
VerifyInternalFn mldsa44_verify_internal_impl, mldsa65_verify_internal_impl, mldsa87_verify_internal_impl;
VerifyExtmuFn mldsa44_verify_extmu_impl, mldsa65_verify_extmu_impl, mldsa87_verify_extmu_impl;
OpenFn mldsa44_open_impl, mldsa65_open_impl, mldsa87_open_impl;

// Picks a row straight from the tables and neither reads nor fills the slots. The set must be 0, 1
// or 2, as it indexes a three-row table unchecked. CPU detection is not started here; only
// fill_slots_once does that.
const EngineOps &current_build_ops(int set) noexcept {
  return build_ops(mld_cpu_has_extension(vesk::cpu::kExtensionAvx2))[set];
}

namespace {

// Runs only inside the call_once below, which is why plain assignments are enough. A new operation
// needs a line in each of the three blocks, since a slot left out stays null and would still be
// published. The sets share function types, so a wrong set index compiles without complaint.
void fill_slots(const EngineOps ops[3]) noexcept {
  mldsa44_keypair_impl = ops[kSet44].keypair;
  mldsa44_sign_impl = ops[kSet44].sign;
  mldsa44_verify_impl = ops[kSet44].verify;
  mldsa44_sign_pre_hash_impl = ops[kSet44].sign_pre_hash;
  mldsa44_verify_pre_hash_impl = ops[kSet44].verify_pre_hash;
  mldsa44_keypair_internal_impl = ops[kSet44].keypair_internal;
  mldsa44_sign_internal_impl = ops[kSet44].sign_internal;
  mldsa44_sign_extmu_impl = ops[kSet44].sign_extmu;
  mldsa44_sign_concat_impl = ops[kSet44].sign_concat;
  mldsa44_verify_internal_impl = ops[kSet44].verify_internal;
  mldsa44_verify_extmu_impl = ops[kSet44].verify_extmu;
  mldsa44_open_impl = ops[kSet44].open;

  mldsa65_keypair_impl = ops[kSet65].keypair;
  mldsa65_sign_impl = ops[kSet65].sign;
  mldsa65_verify_impl = ops[kSet65].verify;
  mldsa65_sign_pre_hash_impl = ops[kSet65].sign_pre_hash;
  mldsa65_verify_pre_hash_impl = ops[kSet65].verify_pre_hash;
  mldsa65_keypair_internal_impl = ops[kSet65].keypair_internal;
  mldsa65_sign_internal_impl = ops[kSet65].sign_internal;
  mldsa65_sign_extmu_impl = ops[kSet65].sign_extmu;
  mldsa65_sign_concat_impl = ops[kSet65].sign_concat;
  mldsa65_verify_internal_impl = ops[kSet65].verify_internal;
  mldsa65_verify_extmu_impl = ops[kSet65].verify_extmu;
  mldsa65_open_impl = ops[kSet65].open;

  mldsa87_keypair_impl = ops[kSet87].keypair;
  mldsa87_sign_impl = ops[kSet87].sign;
  mldsa87_verify_impl = ops[kSet87].verify;
  mldsa87_sign_pre_hash_impl = ops[kSet87].sign_pre_hash;
  mldsa87_verify_pre_hash_impl = ops[kSet87].verify_pre_hash;
  mldsa87_keypair_internal_impl = ops[kSet87].keypair_internal;
  mldsa87_sign_internal_impl = ops[kSet87].sign_internal;
  mldsa87_sign_extmu_impl = ops[kSet87].sign_extmu;
  mldsa87_sign_concat_impl = ops[kSet87].sign_concat;
  mldsa87_verify_internal_impl = ops[kSet87].verify_internal;
  mldsa87_verify_extmu_impl = ops[kSet87].verify_extmu;
  mldsa87_open_impl = ops[kSet87].open;
}

}  // namespace

namespace {

// The 36 slots for the build that mld_cpu_has_extension(1) answers now.
void fill_slots_for_current_build() noexcept {
  fill_slots(build_ops(mld_cpu_has_extension(vesk::cpu::kExtensionAvx2)));
}

// Runs the CPU detection and fills the 36 slots for the build it selects, once; the last step
// publishes them to the readers of ensure_slots. From then on the selector refills them when a
// test or benchmark puts the other build in force (vesk::impl::select), so that the slot routes
// follow the same choice as the per-call ones.
void fill_slots_once() noexcept {
  std::call_once(g_slots_once, [] {
    mld_cpu_init();
    fill_slots_for_current_build();
    g_slots_published.store(true, std::memory_order_release);
    vesk::impl::set_mldsa_refill(fill_slots_for_current_build);
  });
}

}  // namespace

// The result of the initialisation is dropped because dispatch depends only on the slots, not on
// the random source.
void initialise_on_first_use() noexcept {
  (void)VESK_MLDSA_init();  // fills the slots whatever the random-source check gives
  // Guarantees filled slots on return without relying on the call above having run its callback;
  // if it did, the once_flag makes this a no-op.
  fill_slots_once();
}

}  // namespace vesk::mldsa_front

using namespace vesk::mldsa_front;

extern "C" {

int32_t VESK_MLDSA_init(void) {
  return g_mldsa_initialized.init([]() noexcept -> int32_t {
    fill_slots_once();  // even when the random-source check below fails
    int32_t rc = VESK_MLDSA_randombytes_init();
    if (rc == 0) {
      rc = VESK_MLDSA_randombytes_test();
    }
    return rc != 0 ? VESK_MLDSA_ERROR_RNG : VESK_MLDSA_SUCCESS;
  });
}

// Releases the random source only. The slots stay published, and a later initialisation does not
// repeat the CPU detection.
void VESK_MLDSA_cleanup(void) {
  g_mldsa_initialized.cleanup([]() noexcept { VESK_MLDSA_randombytes_cleanup(); });
}

// Reports the family state, not the slots: after a failed random-source check the slots are filled
// although initialisation has not succeeded.
int VESK_MLDSA_is_initialized(void) { return g_mldsa_initialized.is_initialized(); }

}  // extern "C"
