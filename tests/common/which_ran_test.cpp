// Which implementation served a public call: every variant at every selection point records that
// it ran (common/impl.h). For each family, each build the processor has, and each form of the
// Keccak code beneath it, the test puts that combination in force, clears the records, runs the
// family's public operations and checks that at every selection point only the variant in force
// ran, and that the points the operations must pass through did run. Prepared keys have their own
// point, which both lattice families' prepared keys follow whatever their byte-oriented functions
// choose. Variants this processor cannot run are printed as not covered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/impl.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"
#include "vesk/slhdsa.h"

namespace {

using vesk::impl::Family;
using vesk::impl::Variant;
namespace impl = vesk::impl;

constexpr Family kAllFamilies[] = {Family::kMlKem,       Family::kMlDsa,   Family::kSlhDsaSha2,
                                   Family::kSlhDsaShake, Family::kKeccak,  Family::kKeccakX4,
                                   Family::kLanes,       Family::kPrepared};
constexpr Variant kAllVariants[] = {Variant::kPortable, Variant::kAvx2,      Variant::kBmi2,
                                    Variant::kShaNi,    Variant::kShaNiAvx2, Variant::kAvx512vl};

// Runs the family's operations; false when one of them fails.
bool run_mlkem() {
  std::uint8_t pk[1184], sk[2400];  // ML-KEM-768 sizes
  std::uint8_t ct[1088], ss[32], ss2[32];
  return VESK_KEM_keypair_generate(3, pk, sk) == 0 && VESK_KEM_encapsulate(3, ct, ss, pk) == 0 &&
         VESK_KEM_decapsulate(3, ss2, ct, sk) == 0 && std::string(ss, ss + 32) == std::string(ss2, ss2 + 32);
}

// The per-call route (keypair, sign, verify) and the slot route (extmu signing and verification).
bool run_mldsa() {
  static std::uint8_t pk[1312], sk[2560], sig[2420];
  const std::uint8_t message[] = "which ran", mu[64] = {1, 2, 3};
  std::uint64_t siglen = 0;
  return VESK_MLDSA_ML_DSA_44_keypair(pk, sk) == 0 &&
         VESK_MLDSA_ML_DSA_44_sign(sig, &siglen, message, sizeof message, sk) == 0 &&
         VESK_MLDSA_ML_DSA_44_verify(sig, siglen, message, sizeof message, pk) == 0 &&
         VESK_MLDSA_ML_DSA_44_sign_extmu(sig, &siglen, mu, sk) == 0 &&
         VESK_MLDSA_ML_DSA_44_verify_extmu(sig, siglen, mu, pk) == 0;
}

template <class Keypair, class Sign, class Verify>
bool run_slhdsa(Keypair keypair, Sign sign, Verify verify) {
  static std::uint8_t pk[32], sk[64], sig[17088];
  const std::uint8_t message[] = "which ran";
  std::size_t sig_len = sizeof sig;
  return keypair(pk, sk) == 0 && sign(sig, &sig_len, message, sizeof message, sk) == 0 &&
         verify(message, sizeof message, sig, sig_len, pk) == 0;
}
bool run_slhdsa_sha2() {
  return run_slhdsa(VESK_SLHDSA_SHA2_128f_keypair, VESK_SLHDSA_SHA2_128f_sign, VESK_SLHDSA_SHA2_128f_verify);
}
bool run_slhdsa_shake() {
  return run_slhdsa(VESK_SLHDSA_SHAKE_128f_keypair, VESK_SLHDSA_SHAKE_128f_sign,
                    VESK_SLHDSA_SHAKE_128f_verify);
}

struct FamilyCase {
  const char *name;
  Family family;
  bool (*run)();
  bool keccak;  // hashes with the Keccak permutation
};

constexpr FamilyCase kCases[] = {
    {"ML-KEM-768", Family::kMlKem, run_mlkem, true},
    {"ML-DSA-44", Family::kMlDsa, run_mldsa, true},
    {"SLH-DSA-SHA2-128f", Family::kSlhDsaSha2, run_slhdsa_sha2, false},
    {"SLH-DSA-SHAKE-128f", Family::kSlhDsaShake, run_slhdsa_shake, true},
};

std::vector<Variant> runnable_variants(Family family) {
  std::vector<Variant> out;
  for (Variant v : kAllVariants) {
    if (impl::runnable(family, v)) {
      out.push_back(v);
    }
  }
  return out;
}

std::string describe() {
  std::string text;
  for (Family f : kAllFamilies) {
    text += std::string(" ") + impl::family_name(f) + "=" + impl::variant_name(impl::chosen(f));
  }
  return text;
}

// The records after one run: at every point no variant but the expected one (the one in force,
// unless expected() says otherwise); at the required points that variant.
template <class Required, class Expected>
void check_records(Required required, Expected expected) {
  for (Family f : kAllFamilies) {
    const Variant want = expected(f);
    if (required(f)) {
      EXPECT_TRUE(impl::ran(f, want)) << impl::family_name(f) << " did not run " << impl::variant_name(want);
    }
    for (Variant v : kAllVariants) {
      if (v == want) {
        continue;
      }
      EXPECT_FALSE(impl::ran(f, v)) << impl::family_name(f) << " ran " << impl::variant_name(v) << " where "
                                    << impl::variant_name(want) << " was to run";
    }
  }
}

void check_records(const FamilyCase &c) {
  // The AVX2 builds reach the 4-way permutation: ML-DSA's also directly, ML-KEM's only through the
  // lane layer (its matrix, noise and hash batches are all lane streams), so that one not with
  // the portable lane layer in force.
  const bool lattice_avx2 =
      (c.family == Family::kMlKem || c.family == Family::kMlDsa) && impl::chosen(c.family) == Variant::kAvx2;
  const bool x4_required =
      lattice_avx2 && (c.family == Family::kMlDsa || impl::chosen(Family::kLanes) == Variant::kAvx2);
  check_records(
      [&](Family f) {
        return f == c.family || (f == Family::kKeccak && c.keccak) || (f == Family::kKeccakX4 && x4_required);
      },
      [](Family f) { return impl::chosen(f); });
}

TEST(WhichRan, EveryPublicCallRunsTheVariantInForce) {
  for (const FamilyCase &c : kCases) {
    for (Variant build : runnable_variants(c.family)) {
      for (Variant keccak : runnable_variants(Family::kKeccak)) {
        // The 4-way form is reached from AVX2 code only; a processor without AVX2 has none.
        std::vector<Variant> x4 = runnable_variants(Family::kKeccakX4);
        if (x4.empty()) {
          x4.push_back(impl::chosen(Family::kKeccakX4));
        }
        for (Variant wide : x4) {
          for (Variant lanes : runnable_variants(Family::kLanes)) {
            impl::ScopedSelection selection;
            ASSERT_TRUE(impl::select(c.family, build));
            ASSERT_TRUE(impl::select(Family::kKeccak, keccak));
            (void)impl::select(Family::kKeccakX4, wide);
            ASSERT_TRUE(impl::select(Family::kLanes, lanes));
            SCOPED_TRACE(std::string(c.name) + ":" + describe());
            impl::clear_ran();
            ASSERT_TRUE(c.run());
            check_records(c);
          }
        }
      }
    }
  }
  for (Family f : kAllFamilies) {
    for (Variant v : kAllVariants) {
      if (impl::offered(f, v) && !impl::runnable(f, v)) {
        std::printf("not covered on this processor: %s %s\n", impl::family_name(f), impl::variant_name(v));
      }
    }
  }
}

// Prepares an ML-KEM-768 decapsulation key and an ML-DSA-44 private and public key from the bytes
// given, and runs every kind of prepared operation on them; false when one of them fails.
bool run_prepared(const std::uint8_t *kem_sk, const std::uint8_t *dsa_pk, const std::uint8_t *dsa_sk) {
  VESK_KEM_PREPARED *dk = VESK_KEM_prepare_decapsulation_key(3, kem_sk, 2400, nullptr);
  VESK_MLDSA_PREPARED *signer = VESK_MLDSA_prepare_private_key(2, dsa_sk, 2560, nullptr);
  VESK_MLDSA_PREPARED *verifier = VESK_MLDSA_prepare_public_key(2, dsa_pk, 1312, nullptr);
  std::uint8_t ct[1088], ss[32], ss2[32], sig[2420];
  const std::uint8_t message[] = "which ran";
  std::uint64_t siglen = sizeof sig;
  const bool ok =
      dk != nullptr && signer != nullptr && verifier != nullptr &&
      VESK_KEM_prepared_encapsulate(dk, ct, ss) == 0 && VESK_KEM_prepared_decapsulate(dk, ss2, ct) == 0 &&
      std::string(ss, ss + 32) == std::string(ss2, ss2 + 32) &&
      VESK_MLDSA_prepared_sign(signer, sig, &siglen, message, sizeof message, nullptr, 0, nullptr) == 0 &&
      VESK_MLDSA_prepared_verify(verifier, sig, siglen, message, sizeof message, nullptr, 0) == 0;
  VESK_KEM_prepared_free(dk);
  VESK_MLDSA_prepared_free(signer);
  VESK_MLDSA_prepared_free(verifier);
  return ok;
}

// Prepared keys run the build their own point has in force: with the byte-oriented builds of
// both lattice families set to the other variant (where the processor has two), the engines of
// both families record the prepared build, and the point records it.
TEST(WhichRan, PreparedKeysRunTheirOwnSelection) {
  static std::uint8_t kem_pk[1184], kem_sk[2400], dsa_pk[1312], dsa_sk[2560];
  ASSERT_EQ(VESK_KEM_keypair_generate(3, kem_pk, kem_sk), 0);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_44_keypair(dsa_pk, dsa_sk), 0);
  EXPECT_EQ(impl::detected(Family::kPrepared),
            impl::runnable(Family::kPrepared, Variant::kAvx2) ? Variant::kAvx2 : Variant::kPortable);
  for (Variant build : runnable_variants(Family::kPrepared)) {
    const Variant other = build == Variant::kAvx2 ? Variant::kPortable : Variant::kAvx2;
    impl::ScopedSelection selection;
    ASSERT_TRUE(impl::select(Family::kPrepared, build));
    for (Family f : {Family::kMlKem, Family::kMlDsa}) {
      (void)impl::select(f, other);
    }
    SCOPED_TRACE(std::string("prepared keys:") + describe());
    impl::clear_ran();
    ASSERT_TRUE(run_prepared(kem_sk, dsa_pk, dsa_sk));
    check_records(
        [&](Family f) {
          return f == Family::kPrepared || f == Family::kMlKem || f == Family::kMlDsa ||
                 f == Family::kKeccak || (f == Family::kKeccakX4 && build == Variant::kAvx2);
        },
        [&](Family f) { return f == Family::kMlKem || f == Family::kMlDsa ? build : impl::chosen(f); });
  }
}

// The ML-DSA slots follow the selector: after select() the slot route runs the build in force
// (and the per-call route agrees with it), then the detected build again once it is restored.
TEST(WhichRan, MlDsaSlotsFollowTheSelector) {
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  for (Variant build : runnable_variants(Family::kMlDsa)) {
    {
      impl::ScopedSelection selection;
      ASSERT_TRUE(impl::select(Family::kMlDsa, build));
      EXPECT_EQ(mld_cpu_has_extension(1), build == Variant::kAvx2 ? 1 : 0);
      impl::clear_ran();
      ASSERT_TRUE(run_mldsa());
      EXPECT_TRUE(impl::ran(Family::kMlDsa, build));
      for (Variant v : kAllVariants) {
        if (v != build) {
          EXPECT_FALSE(impl::ran(Family::kMlDsa, v)) << impl::variant_name(v);
        }
      }
    }
    impl::clear_ran();
    ASSERT_TRUE(run_mldsa());
    EXPECT_TRUE(impl::ran(Family::kMlDsa, impl::detected(Family::kMlDsa)));
  }
}

// On the emulated processor of the nehalem runs (VESK_EXPECT_NO_AVX2) the selector detects the
// portable code at every point that has it, and refuses every other variant.
TEST(WhichRan, EmulatedProcessorSelectsThePortableCode) {
  if (std::getenv("VESK_EXPECT_NO_AVX2") == nullptr) {
    GTEST_SKIP() << "not on the emulated processor";
  }
  for (Family f : kAllFamilies) {
    if (f == Family::kKeccakX4) {
      continue;  // reached from AVX2 code only
    }
    EXPECT_EQ(impl::detected(f), Variant::kPortable) << impl::family_name(f);
    EXPECT_EQ(impl::chosen(f), Variant::kPortable) << impl::family_name(f);
    for (Variant v : kAllVariants) {
      if (v != Variant::kPortable) {
        EXPECT_FALSE(impl::select(f, v)) << impl::family_name(f) << " " << impl::variant_name(v);
      }
    }
  }
}

}  // namespace
