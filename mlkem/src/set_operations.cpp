// KEM operations and engine dispatch: the per-set operations of the algorithm records, the
// handle forms, the seed forms and the bare-level forms. The build (AVX2 or portable) is chosen
// on every call from the cached CPU-feature query; every non-zero engine result becomes -9.
#include "mlkem/src/set_operations.h"

#include <cstdint>
#include <cstring>

#include "common/cpu.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"

namespace {

// The five engine operations of one parameter set in one build.
struct EngineInstance {
  // Each operation returns 0 for success; engine_status folds any other value into one error.
  int (*keypair)(std::uint8_t *pk, std::uint8_t *sk);
  // The coins are the 64 bytes d || z of FIPS 203 key generation, so equal coins give an equal key
  // pair.
  int (*keypair_derand)(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *coins);
  int (*enc)(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk);
  // Here the coins are the 32-byte message m of FIPS 203 encapsulation, not the 64 bytes that key
  // generation takes.
  int (*enc_derand)(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *coins);
  // The shared secret comes first here but second in enc. Under FIPS 203's implicit rejection, a
  // ciphertext that was altered gives a different secret rather than an error, so success doesn't
  // prove that both sides agree.
  int (*dec)(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk);
};

// The initialisers follow the field order of EngineInstance. keypair_derand and enc have the same
// function type, so swapping them would still compile and then run the wrong operation. The same
// goes for naming a function of another parameter set.
constexpr EngineInstance kRef512{mlkem_ref512_keypair, mlkem_ref512_keypair_derand, mlkem_ref512_enc,
                                 mlkem_ref512_enc_derand, mlkem_ref512_dec};
constexpr EngineInstance kRef768{mlkem_ref768_keypair, mlkem_ref768_keypair_derand, mlkem_ref768_enc,
                                 mlkem_ref768_enc_derand, mlkem_ref768_dec};
constexpr EngineInstance kRef1024{mlkem_ref1024_keypair, mlkem_ref1024_keypair_derand, mlkem_ref1024_enc,
                                  mlkem_ref1024_enc_derand, mlkem_ref1024_dec};

// The AVX2 instances, chosen whenever mlk_cpu_has_extension(vesk::cpu::kExtensionAvx2) answers 1.
constexpr EngineInstance kAvx2_512{mlkem_avx2512_keypair, mlkem_avx2512_keypair_derand, mlkem_avx2512_enc,
                                   mlkem_avx2512_enc_derand, mlkem_avx2512_dec};
constexpr EngineInstance kAvx2_768{mlkem_avx2768_keypair, mlkem_avx2768_keypair_derand, mlkem_avx2768_enc,
                                   mlkem_avx2768_enc_derand, mlkem_avx2768_dec};
constexpr EngineInstance kAvx2_1024{mlkem_avx21024_keypair, mlkem_avx21024_keypair_derand, mlkem_avx21024_enc,
                                    mlkem_avx21024_enc_derand, mlkem_avx21024_dec};

// The instance for a level (5, 3, 1), or null for any other level.
const EngineInstance *instance_for_level(std::int32_t level) {
  // Asked anew on each call, so a change of the portable-only switch takes effect at the next
  // operation. The choice isn't recorded with a key, so both builds must agree on key and
  // ciphertext encodings: a pair made by one may be used by the other.
  const bool avx2 = mlk_cpu_has_extension(vesk::cpu::kExtensionAvx2) != 0;
  if (level == 5) return avx2 ? &kAvx2_1024 : &kRef1024;
  if (level == 3) return avx2 ? &kAvx2_768 : &kRef768;
  if (level == 1) return avx2 ? &kAvx2_512 : &kRef512;
  // Callers that pass a level known only at run time must test for this null before using the
  // instance.
  return nullptr;
}

// The engine's own code is lost here, so callers can tell only success from failure.
std::int32_t engine_status(int result) { return result == 0 ? VESK_KEM_SUCCESS : VESK_KEM_ERROR_OPERATION; }

// Level is fixed at compile time to 1, 3 or 5 by the wrappers below, which is why the instance is
// used without a null test. Instantiating with any other level would dereference null.
template <int Level>
std::int32_t keypair_op(std::uint8_t *pk, std::uint8_t *sk) {
  return engine_status(instance_for_level(Level)->keypair(pk, sk));
}
// Does no pointer checks; VESK_KEM_encaps makes them before it calls through a record.
template <int Level>
std::int32_t encaps_op(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  return engine_status(instance_for_level(Level)->enc(ct, ss, pk));
}
template <int Level>
std::int32_t decaps_op(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  return engine_status(instance_for_level(Level)->dec(ss, ct, sk));
}

}  // namespace

extern "C" {

// Plain C functions with the set fixed in the name, so that a record can hold them as function
// pointers. The names carry the set and the template argument the level: 512 is level 1, 768 is
// level 3 and 1024 is level 5.
std::int32_t vesk_mlkem_keypair_512(std::uint8_t *pk, std::uint8_t *sk) { return keypair_op<1>(pk, sk); }
std::int32_t vesk_mlkem_keypair_768(std::uint8_t *pk, std::uint8_t *sk) { return keypair_op<3>(pk, sk); }
std::int32_t vesk_mlkem_keypair_1024(std::uint8_t *pk, std::uint8_t *sk) { return keypair_op<5>(pk, sk); }
std::int32_t vesk_mlkem_encaps_512(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  return encaps_op<1>(ct, ss, pk);
}
std::int32_t vesk_mlkem_encaps_768(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  return encaps_op<3>(ct, ss, pk);
}
std::int32_t vesk_mlkem_encaps_1024(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  return encaps_op<5>(ct, ss, pk);
}
std::int32_t vesk_mlkem_decaps_512(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  return decaps_op<1>(ss, ct, sk);
}
std::int32_t vesk_mlkem_decaps_768(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  return decaps_op<3>(ss, ct, sk);
}
std::int32_t vesk_mlkem_decaps_1024(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  return decaps_op<5>(ss, ct, sk);
}

int32_t VESK_KEM_keypair(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk) {
  // A caller-built record without the operation is refused rather than called.
  if (kem == nullptr || pk == nullptr || sk == nullptr || kem->keypair == nullptr)
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  // Calls the record's own pointer and never looks at security_level. The result passes through
  // unchanged, so a caller-built record may return codes other than those of engine_status.
  return kem->keypair(pk, sk);
}

int32_t VESK_KEM_encaps(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  if (kem == nullptr || ct == nullptr || ss == nullptr || pk == nullptr || kem->encaps == nullptr)
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return kem->encaps(ct, ss, pk);
}

// Argument order follows the engine's dec, output first, so ss and ct stand the other way round
// from VESK_KEM_encaps.
int32_t VESK_KEM_decaps(const VESK_KEM *kem, uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  if (kem == nullptr || ss == nullptr || ct == nullptr || sk == nullptr || kem->decaps == nullptr)
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return kem->decaps(ss, ct, sk);
}

// Here seed is an output of 64 bytes: the function draws the randomness itself and hands it back,
// so that VESK_KEM_keypair_from_seed at the same level can rebuild the pair.
int32_t VESK_KEM_keypair_derand(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk, uint8_t *seed) {
  if (kem == nullptr || pk == nullptr || sk == nullptr || seed == nullptr)
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  // Goes by security_level, not by the record's function pointers, so a record with a null keypair
  // still works here, while one with a level other than 1, 3 or 5 is refused.
  const EngineInstance *engine = instance_for_level(kem->security_level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  uint8_t coins[64];
  if (VESK_KEM_randombytes(coins, sizeof coins) != 0) {
    // A failed draw may have filled part of the buffer, so it is cleared on this path too.
    VESK_KEM_secure_zero(coins, sizeof coins);
    return VESK_KEM_ERROR_RNG;
  }
  std::int32_t result = engine_status(engine->keypair_derand(pk, sk, coins));
  // The seed is written only after the engine succeeds; on any error the caller's buffer keeps its
  // old contents. The size must come from coins, since seed is a pointer and sizeof would give the
  // pointer's size.
  if (result == VESK_KEM_SUCCESS) std::memcpy(seed, coins, sizeof coins);
  // Runs on success and failure alike, after the copy. A plain memset on a buffer about to go out
  // of scope could be optimised away.
  VESK_KEM_secure_zero(coins, sizeof coins);
  return result;
}

// Deterministic: the same pk and coins give the same ciphertext and secret. Outside of
// known-answer tests, the caller must supply fresh, secret coins for each call.
int32_t VESK_KEM_encaps_derand(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk,
                               const uint8_t *coins) {
  if (kem == nullptr || ct == nullptr || ss == nullptr || pk == nullptr || coins == nullptr)
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  const EngineInstance *engine = instance_for_level(kem->security_level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return engine_status(engine->enc_derand(ct, ss, pk, coins));
}

// Needs no record, only the level. A null pointer gives VESK_KEM_ERROR_INVALID_ARGUMENT here,
// whereas the private-key import and export functions return VESK_KEM_ERROR_NULL_POINTER.
int32_t VESK_KEM_keypair_generate(int32_t level, uint8_t *pk, uint8_t *sk) {
  if (pk == nullptr || sk == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return engine_status(engine->keypair(pk, sk));
}

int32_t VESK_KEM_encapsulate(int32_t level, uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  if (ct == nullptr || ss == nullptr || pk == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return engine_status(engine->enc(ct, ss, pk));
}

int32_t VESK_KEM_decapsulate(int32_t level, uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  if (ss == nullptr || ct == nullptr || sk == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return engine_status(engine->dec(ss, ct, sk));
}

// Takes the seed and level that the private-key import functions give back. The level must be the
// one the seed was made for, as the seed itself doesn't carry it. The caller keeps ownership of
// the seed and has to wipe it.
int32_t VESK_KEM_keypair_from_seed(int32_t level, uint8_t *pk, uint8_t *sk, const uint8_t seed[64]) {
  if (pk == nullptr || sk == nullptr || seed == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) return VESK_KEM_ERROR_INVALID_ARGUMENT;
  return engine_status(engine->keypair_derand(pk, sk, seed));
}

}  // extern "C"
