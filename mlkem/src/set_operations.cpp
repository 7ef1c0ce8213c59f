// KEM operations and engine dispatch: the per-set operations of the algorithm records, the
// handle forms, the seed forms and the bare-level forms. The build (AVX2 or portable) is chosen
// on every call from the cached CPU-feature query; every non-zero engine result becomes
// VESK_KEM_ERROR_OPERATION.
#include "mlkem/src/set_operations.h"

#include <cstdint>
#include <cstring>

#include "common/cpu.h"
#include "mlkem/src/engine_table.h"
#include "vesk/kem.h"

namespace {

using vesk::mlkem_front::EngineInstance;
using vesk::mlkem_front::kTable;

// The instance for a level (5, 3, 1), or null for any other level. The AVX2 build (row 1 of the
// table) serves whenever mlk_cpu_has_extension(vesk::cpu::kExtensionAvx2) answers 1.
const EngineInstance *instance_for_level(std::int32_t level) {
  // Any non-zero answer selects row 1 and zero selects the portable row 0. The levels 1, 3 and 5
  // map to columns 0, 1 and 2, so level 5 on an AVX2 machine gives kTable[1][2].
  const int build = mlk_cpu_has_extension(vesk::cpu::kExtensionAvx2) != 0 ? 1 : 0;
  if (level == 5) {
    return &kTable[build][2];
  }
  if (level == 3) {
    return &kTable[build][1];
  }
  if (level == 1) {
    return &kTable[build][0];
  }
  // A level such as 2 or 4 ends here. Functions that take the level at run time must test for null
  // before they use the instance.
  return nullptr;
}

// Engine codes are collapsed, so a caller learns that the operation failed but not which engine
// code it returned.
std::int32_t engine_status(int result) { return result == 0 ? VESK_KEM_SUCCESS : VESK_KEM_ERROR_OPERATION; }

// Level is fixed at compile time to 1, 3 or 5 by the wrappers below, so the lookup cannot return
// null and is not tested. Instantiating this or its two siblings with another level would compile
// and then dereference null.
template <int Level>
std::int32_t keypair_op(std::uint8_t *pk, std::uint8_t *sk) {
  return engine_status(instance_for_level(Level)->keypair(pk, sk));
}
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

// These wrappers give each set a plain C function pointer for its record. The suffix is the set
// number and the template argument the level: 512 is 1, 768 is 3, 1024 is 5. All three signatures
// of an operation are identical, so the compiler would not notice a swapped level, yet the engine
// would then work with another set's buffer sizes.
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

// Null pointers give INVALID_ARGUMENT here, unlike in the key-file functions, which have a
// separate NULL_POINTER code. No lengths are passed, so the caller must size pk and sk for the set
// of the record.
int32_t VESK_KEM_keypair(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk) {
  // A caller-built record without the operation is refused rather than called.
  if (kem == nullptr || pk == nullptr || sk == nullptr || kem->keypair == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // The record's result is passed on unchanged. The library's own operations have already gone
  // through engine_status, while a caller-built record may return codes of its own.
  return kem->keypair(pk, sk);
}

int32_t VESK_KEM_encaps(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  if (kem == nullptr || ct == nullptr || ss == nullptr || pk == nullptr || kem->encaps == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return kem->encaps(ct, ss, pk);
}

// By ML-KEM's implicit rejection, an altered ciphertext of the right length yields an unrelated
// secret instead of an error, so success does not prove that both sides share ss.
int32_t VESK_KEM_decaps(const VESK_KEM *kem, uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  if (kem == nullptr || ss == nullptr || ct == nullptr || sk == nullptr || kem->decaps == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return kem->decaps(ss, ct, sk);
}

// Despite its name this draws fresh randomness, and hands it back in seed (64 bytes, written here)
// so that VESK_KEM_keypair_from_seed can rebuild the same pair later.
int32_t VESK_KEM_keypair_derand(const VESK_KEM *kem, uint8_t *pk, uint8_t *sk, uint8_t *seed) {
  if (kem == nullptr || pk == nullptr || sk == nullptr || seed == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // The engine is found through the record's level, not its function pointers, so a record whose
  // operations are null still works here.
  const EngineInstance *engine = instance_for_level(kem->security_level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  uint8_t coins[64];
  if (VESK_KEM_randombytes(coins, sizeof coins) != 0) {
    // The generator may have filled part of the buffer before it failed, so it is wiped on this
    // path too.
    VESK_KEM_secure_zero(coins, sizeof coins);
    return VESK_KEM_ERROR_RNG;
  }
  std::int32_t result = engine_status(engine->keypair_derand(pk, sk, coins));
  // The seed is released only with a finished key pair. After a failure the caller's seed buffer
  // is untouched, but pk and sk may have been written by the engine.
  if (result == VESK_KEM_SUCCESS) {
    std::memcpy(seed, coins, sizeof coins);
  }
  // Reached after both engine success and failure. A plain memset of a local about to go out of
  // scope could be optimised away, hence the dedicated wipe.
  VESK_KEM_secure_zero(coins, sizeof coins);
  return result;
}

// The result is fixed by pk and coins: the same two inputs give the same ct and ss. The coins must
// therefore be secret and fresh for each real encapsulation.
int32_t VESK_KEM_encaps_derand(const VESK_KEM *kem, uint8_t *ct, uint8_t *ss, const uint8_t *pk,
                               const uint8_t *coins) {
  if (kem == nullptr || ct == nullptr || ss == nullptr || pk == nullptr || coins == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const EngineInstance *engine = instance_for_level(kem->security_level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return engine_status(engine->enc_derand(ct, ss, pk, coins));
}

// The same engine call as the handle form reaches, without a record. Here the level comes straight
// from the caller, so an unknown one is refused.
int32_t VESK_KEM_keypair_generate(int32_t level, uint8_t *pk, uint8_t *sk) {
  if (pk == nullptr || sk == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return engine_status(engine->keypair(pk, sk));
}

int32_t VESK_KEM_encapsulate(int32_t level, uint8_t *ct, uint8_t *ss, const uint8_t *pk) {
  if (ct == nullptr || ss == nullptr || pk == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return engine_status(engine->enc(ct, ss, pk));
}

int32_t VESK_KEM_decapsulate(int32_t level, uint8_t *ss, const uint8_t *ct, const uint8_t *sk) {
  if (ss == nullptr || ct == nullptr || sk == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return engine_status(engine->dec(ss, ct, sk));
}

// Deterministic counterpart of the generating forms: the engine expands the given 64 bytes, and
// the same level and seed give the same pair. The level must be the one the seed was stored with,
// because another valid level also succeeds but yields a different key.
int32_t VESK_KEM_keypair_from_seed(int32_t level, uint8_t *pk, uint8_t *sk, const uint8_t seed[64]) {
  if (pk == nullptr || sk == nullptr || seed == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  const EngineInstance *engine = instance_for_level(level);
  if (engine == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  return engine_status(engine->keypair_derand(pk, sk, seed));
}

}  // extern "C"
