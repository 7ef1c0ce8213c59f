// The ML-DSA engine instances under test: every build available on this machine, for each of
// the three parameter sets. Suites iterate over this table so that each build meets the same
// known answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/cpu.h"
#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"

namespace vesk::test {

// Gathers function pointers and buffer sizes into one record per build and parameter set, so that
// a suite can run the same checks on each engine through identical call signatures.
// mldsa_engines() fills the records through the macro, and mldsa_engines_for() narrows the list to
// one set. Whether the avx2 records join is decided at run time by the processor check, so the
// length of the list depends on the machine. Nothing is cached: each call builds a new vector that
// the caller owns.
struct MlDsaEngine {
  std::string build;  // "portable" or "avx2"
  int set;            // 44, 65, 87
  std::size_t pk_bytes, sk_bytes, sig_bytes;
  int (*keypair_internal)(uint8_t *, uint8_t *, const uint8_t *);
  int (*keypair)(uint8_t *, uint8_t *);
  int (*signature_internal)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                            const uint8_t *, const uint8_t *, int);
  int (*signature)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                   const uint8_t *);
  int (*signature_extmu)(uint8_t *, uint64_t *, const uint8_t *, const uint8_t *);
  int (*sign)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *);
  int (*signature_pre_hash_internal)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *,
                                     uint64_t, const uint8_t *, const uint8_t *, int);
  int (*verify_internal)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                         const uint8_t *, int);
  int (*verify)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                const uint8_t *);
  int (*verify_extmu)(const uint8_t *, uint64_t, const uint8_t *, const uint8_t *);
  int (*open)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *);
  int (*verify_pre_hash_internal)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *,
                                  uint64_t, const uint8_t *, int);
};

// Initialises by position, so the order here must follow the member order of MlDsaEngine. The
// compiler does not catch every slip: signature, sign and open share one pointer type, as do the
// internal and pre-hash forms of signing and of verifying, and a swap among them would still
// build.
#define VESK_TEST_MLDSA_ENGINE(build_name, prefix, set_number, pk, sk, sig)                       \
  MlDsaEngine {                                                                                   \
    build_name, set_number, pk, sk, sig, prefix##_keypair_internal, prefix##_keypair,             \
        prefix##_signature_internal, prefix##_signature, prefix##_signature_extmu, prefix##_sign, \
        prefix##_signature_pre_hash_internal, prefix##_verify_internal, prefix##_verify,          \
        prefix##_verify_extmu, prefix##_open, prefix##_verify_pre_hash_internal                   \
  }

// Every build this machine can run. The AVX2 instances join the list where the processor has AVX2.
inline std::vector<MlDsaEngine> mldsa_engines() {
  std::vector<MlDsaEngine> list = {
      VESK_TEST_MLDSA_ENGINE("portable", mldsa_ref44, 44, 1312, 2560, 2420),
      VESK_TEST_MLDSA_ENGINE("portable", mldsa_ref65, 65, 1952, 4032, 3309),
      VESK_TEST_MLDSA_ENGINE("portable", mldsa_ref87, 87, 2592, 4896, 4627),
  };
  if (vesk::cpu::avx2_usable()) {
    // The sizes repeat those of the portable records because a set has one key and signature
    // format whatever the build.
    list.push_back(VESK_TEST_MLDSA_ENGINE("avx2", mldsa_avx244, 44, 1312, 2560, 2420));
    list.push_back(VESK_TEST_MLDSA_ENGINE("avx2", mldsa_avx265, 65, 1952, 4032, 3309));
    list.push_back(VESK_TEST_MLDSA_ENGINE("avx2", mldsa_avx287, 87, 2592, 4896, 4627));
  }
  return list;
}

inline std::vector<MlDsaEngine> mldsa_engines_for(int set) {
  std::vector<MlDsaEngine> out;
  for (const auto &e : mldsa_engines()) {
    if (e.set == set) {
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace vesk::test
