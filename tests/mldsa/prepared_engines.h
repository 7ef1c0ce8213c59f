// Prepared keys behind the engine table's signatures, so that the suites written for the engine
// instances (the known-answer vectors above all) run through prepared keys too: every signing
// or verifying entry prepares the key bytes it is given in the build asked for, runs the
// prepared operation and frees the key. Key generation and the signed-message forms stay the
// portable engine's. Results follow the engine's convention: 0, or -1 for any failure (with
// siglen 0), including a key refused at preparation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "mldsa/src/prepared.h"
#include "tests/mldsa/engines.h"
#include "vesk/prepared.h"

namespace vesk::test {

struct PreparedDeleter {
  void operator()(VESK_MLDSA_PREPARED *key) const { VESK_MLDSA_prepared_free(key); }
};
using PreparedKey = std::unique_ptr<VESK_MLDSA_PREPARED, PreparedDeleter>;

constexpr int level_of_set(int set) { return set == 44 ? 2 : set == 65 ? 3 : 5; }

// Prepares in build 0 (portable: the portable build of prepared keys is selected while the key is
// prepared) or build 1 (the fastest, AVX2 here). A key of another build than asked for is refused.
inline PreparedKey prepare_in_build(int build, int set, bool secret, const std::uint8_t *key,
                                    std::uint64_t len, std::int32_t *status = nullptr) {
  PreparedKey k;
  {
    impl::ScopedSelection selection;
    if (build == 0) {
      (void)impl::select(impl::Family::kPrepared, impl::Variant::kPortable);
    }
    k.reset(secret ? VESK_MLDSA_prepare_private_key(level_of_set(set), key, len, status)
                   : VESK_MLDSA_prepare_public_key(level_of_set(set), key, len, status));
  }
  if (k != nullptr && mldsa_prepared::build_of(k.get()) != build) {
    k.reset();
  }
  return k;
}

template <int Set, int Build>
struct PreparedEntries {
  static constexpr std::uint64_t kPk = Set == 44 ? 1312 : Set == 65 ? 1952 : 2592;
  static constexpr std::uint64_t kSk = Set == 44 ? 2560 : Set == 65 ? 4032 : 4896;
  static constexpr std::uint64_t kSig = Set == 44 ? 2420 : Set == 65 ? 3309 : 4627;

  template <class Op>
  static int sign(std::uint64_t *siglen, const std::uint8_t *sk, Op op) {
    const PreparedKey key = prepare_in_build(Build, Set, true, sk, kSk);
    *siglen = kSig;
    if (key == nullptr || op(key.get()) != 0) {
      *siglen = 0;
      return -1;
    }
    return 0;
  }
  template <class Op>
  static int verify(const std::uint8_t *pk, Op op) {
    const PreparedKey key = prepare_in_build(Build, Set, false, pk, kPk);
    return key != nullptr && op(key.get()) == 0 ? 0 : -1;
  }

  static int signature_internal(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m,
                                std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                                const std::uint8_t *rnd, const std::uint8_t *sk, int externalmu) {
    return sign(siglen, sk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_sign_internal(k, sig, siglen, m, mlen, pre, prelen, rnd, externalmu);
    });
  }
  static int signature(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *m, std::uint64_t mlen,
                       const std::uint8_t *ctx, std::uint64_t ctxlen, const std::uint8_t *sk) {
    return sign(siglen, sk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_sign(k, sig, siglen, m, mlen, ctx, ctxlen, nullptr);
    });
  }
  static int signature_extmu(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *mu,
                             const std::uint8_t *sk) {
    return sign(siglen, sk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_sign_extmu(k, sig, siglen, mu, nullptr);
    });
  }
  static int signature_pre_hash(std::uint8_t *sig, std::uint64_t *siglen, const std::uint8_t *ph,
                                std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                                const std::uint8_t *rnd, const std::uint8_t *sk, int hashalg) {
    return sign(siglen, sk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_sign_pre_hash(k, sig, siglen, ph, phlen, ctx, ctxlen, rnd, hashalg);
    });
  }
  static int verify_internal(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                             std::uint64_t mlen, const std::uint8_t *pre, std::uint64_t prelen,
                             const std::uint8_t *pk, int externalmu) {
    return verify(pk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_verify_internal(k, sig, siglen, m, mlen, pre, prelen, externalmu);
    });
  }
  static int verify_ctx(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *m,
                        std::uint64_t mlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                        const std::uint8_t *pk) {
    return verify(pk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_verify(k, sig, siglen, m, mlen, ctx, ctxlen);
    });
  }
  static int verify_extmu(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *mu,
                          const std::uint8_t *pk) {
    return verify(pk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_verify_extmu(k, sig, siglen, mu);
    });
  }
  static int verify_pre_hash(const std::uint8_t *sig, std::uint64_t siglen, const std::uint8_t *ph,
                             std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                             const std::uint8_t *pk, int hashalg) {
    return verify(pk, [&](const VESK_MLDSA_PREPARED *k) {
      return VESK_MLDSA_prepared_verify_pre_hash(k, sig, siglen, ph, phlen, ctx, ctxlen, hashalg);
    });
  }

  static MlDsaEngine entry(const MlDsaEngine &portable) {
    MlDsaEngine e = portable;
    e.build = Build == 0 ? "prepared-portable" : "prepared-avx2";
    e.signature_internal = signature_internal;
    e.signature = signature;
    e.signature_extmu = signature_extmu;
    e.signature_pre_hash_internal = signature_pre_hash;
    e.verify_internal = verify_internal;
    e.verify = verify_ctx;
    e.verify_extmu = verify_extmu;
    e.verify_pre_hash_internal = verify_pre_hash;
    return e;
  }
};

// The prepared entries of a set: the portable build, and the AVX2 build where it is usable.
template <int Set>
std::vector<MlDsaEngine> prepared_entries_of() {
  const MlDsaEngine portable = mldsa_engines_for(Set).front();
  std::vector<MlDsaEngine> out = {PreparedEntries<Set, 0>::entry(portable)};
  if (impl::runnable(impl::Family::kPrepared, impl::Variant::kAvx2)) {
    out.push_back(PreparedEntries<Set, 1>::entry(portable));
  }
  return out;
}
inline std::vector<MlDsaEngine> mldsa_prepared_engines_for(int set) {
  return set == 44   ? prepared_entries_of<44>()
         : set == 65 ? prepared_entries_of<65>()
                     : prepared_entries_of<87>();
}

// The engine instances and the prepared entries of a set.
inline std::vector<MlDsaEngine> mldsa_engines_and_prepared_for(int set) {
  std::vector<MlDsaEngine> out = mldsa_engines_for(set);
  for (const MlDsaEngine &e : mldsa_prepared_engines_for(set)) {
    out.push_back(e);
  }
  return out;
}

}  // namespace vesk::test
