// Constant-time check of the ML-DSA engines under valgrind's memcheck: secrets are marked
// undefined, so that memcheck reports every branch and every memory index that depends on them.
// No suppressions: what the standard lets the algorithm disclose is declassified in the engine
// where it becomes public (common/declassify.h).
//
//   keygen: ML-DSA.KeyGen_internal from a secret seed, every set and build. rho goes into the
//           public key; ExpandS's RejBoundedPoly discloses which candidates it accepts.
//   sign:   ML-DSA.Sign_internal with a secret key and randomness, every set and build, with its
//           whole attempt loop: the verdict of each check, c~ and the accepted hints are public;
//           everything that computes them, and the mask, products, rounding and packing, must be
//           free of secret branches and indices.
//   random: key generation, signing and verification through the public per-set functions, every
//           set and build, with the randomness the engines draw and mark secret themselves; the
//           program declassifies the public key and the signature before it verifies them.
//   prepared: a private key prepared from the secret expanded key (its public key derived and
//           checked against tr and t0), then signing on it, every set and build.
//
// The program checks that it runs under memcheck and that the secrets reach the values it
// computes, so that a silent run proves something.
#include "tests/support/ct_memcheck.h"

#include <valgrind/memcheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/impl.h"
#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/sign.h"
#include "vesk/mldsa.h"

namespace vesk::mldsa {
namespace {

using vesk::test::secret;
using vesk::test::tainted;

template <class T>
T declassified(T v) {
  vesk::test::declassify(&v, sizeof v);
  return v;
}

int failures = 0;
void expect(bool ok, const char *set, const char *what) {
  if (!ok) {
    std::printf("%s: %s\n", set, what);
    ++failures;
  }
}

template <class P, class B>
void keygen(const char *name) {
  static std::uint8_t pk[P::kPublicKeyBytes], sk[P::kSecretKeyBytes];
  std::uint8_t seed[kSeedBytes];
  for (std::size_t i = 0; i < sizeof seed; ++i) {
    seed[i] = static_cast<std::uint8_t>(3 * i + 1);
  }
  secret(seed, sizeof seed);
  expect(keypair_internal<P, B>(pk, sk, seed) == 0, name, "key generation failed");
  expect(tainted(sk + P::kSkS1Offset, P::kSecretKeyBytes - P::kSkS1Offset), name,
         "the seed does not reach s1, s2 and t0");
}

template <class P, class B>
void signing(const char *name) {
  static std::uint8_t pk[P::kPublicKeyBytes], sk[P::kSecretKeyBytes], sig[P::kSigBytes];
  std::uint8_t seed[kSeedBytes], rnd[kRndBytes];
  for (std::size_t i = 0; i < sizeof seed; ++i) {
    seed[i] = static_cast<std::uint8_t>(5 * i + 2);
  }
  for (std::size_t i = 0; i < sizeof rnd; ++i) {
    rnd[i] = static_cast<std::uint8_t>(9 * i + 4);
  }
  keypair_internal<P, B>(pk, sk, seed);
  // sk = rho || K || tr || s1 || s2 || t0: everything but rho and tr is secret; so is rnd.
  secret(sk + kSeedBytes, kSeedBytes);
  secret(sk + P::kSkS1Offset, P::kSecretKeyBytes - P::kSkS1Offset);
  secret(rnd, sizeof rnd);
  const std::uint8_t message[] = "a message", pre[] = {0, 0};
  std::uint64_t siglen = 0;
  expect(signature_internal<P, B>(sig, &siglen, message, sizeof message, pre, sizeof pre, rnd, sk, 0) == 0 &&
             declassified(siglen) == P::kSigBytes,
         name, "signing failed");
  expect(tainted(sig + P::kSigZOffset, P::l * P::kPolyZPackedBytes), name, "s1 and y do not reach z");
}

struct PublicSet {
  const char *name;
  std::size_t pk_bytes, sk_bytes, sig_bytes, s1_offset;
  int32_t (*keypair)(std::uint8_t *, std::uint8_t *);
  int32_t (*sign)(std::uint8_t *, std::uint64_t *, const std::uint8_t *, std::uint64_t, const std::uint8_t *);
  int32_t (*verify)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, std::uint64_t,
                    const std::uint8_t *);
};

void random_path(const PublicSet &set, const char *build) {
  static std::uint8_t pk[MlDsa87::kPublicKeyBytes], sk[MlDsa87::kSecretKeyBytes], sig[MlDsa87::kSigBytes];
  const std::uint8_t message[] = "a message";
  std::string name = std::string(build) + " " + set.name;
  expect(set.keypair(pk, sk) == 0, name.c_str(), "key generation failed");
  expect(tainted(sk + set.s1_offset, set.sk_bytes - set.s1_offset), name.c_str(),
         "the drawn seed does not reach s1, s2 and t0");
  vesk::test::declassify(pk, set.pk_bytes);
  std::uint64_t siglen = 0;
  expect(set.sign(sig, &siglen, message, sizeof message, sk) == 0 && declassified(siglen) == set.sig_bytes,
         name.c_str(), "signing failed");
  vesk::test::declassify(sig, set.sig_bytes);
  expect(set.verify(sig, siglen, message, sizeof message, pk) == 0, name.c_str(), "verification failed");
}

void random_paths() {
  const PublicSet sets[] = {
      {"44", MlDsa44::kPublicKeyBytes, MlDsa44::kSecretKeyBytes, MlDsa44::kSigBytes, MlDsa44::kSkS1Offset,
       VESK_MLDSA_ML_DSA_44_keypair, VESK_MLDSA_ML_DSA_44_sign, VESK_MLDSA_ML_DSA_44_verify},
      {"65", MlDsa65::kPublicKeyBytes, MlDsa65::kSecretKeyBytes, MlDsa65::kSigBytes, MlDsa65::kSkS1Offset,
       VESK_MLDSA_ML_DSA_65_keypair, VESK_MLDSA_ML_DSA_65_sign, VESK_MLDSA_ML_DSA_65_verify},
      {"87", MlDsa87::kPublicKeyBytes, MlDsa87::kSecretKeyBytes, MlDsa87::kSigBytes, MlDsa87::kSkS1Offset,
       VESK_MLDSA_ML_DSA_87_keypair, VESK_MLDSA_ML_DSA_87_sign, VESK_MLDSA_ML_DSA_87_verify},
  };
  using vesk::impl::Family, vesk::impl::Variant;
  for (Variant build : {Variant::kPortable, Variant::kAvx2}) {
    vesk::impl::ScopedSelection selection;
    if (!vesk::impl::select(Family::kMlDsa, build)) {
      continue;
    }
    for (const PublicSet &set : sets) {
      random_path(set, vesk::impl::variant_name(build));
    }
  }
}

template <class P, class B>
void prepared_signing(const char *name) {
  static std::uint8_t pk[P::kPublicKeyBytes], sk[P::kSecretKeyBytes], sig[P::kSigBytes];
  static PreparedPrivateKey<P> key;
  std::uint8_t seed[kSeedBytes], rnd[kRndBytes];
  for (std::size_t i = 0; i < sizeof seed; ++i) {
    seed[i] = static_cast<std::uint8_t>(7 * i + 3);
  }
  for (std::size_t i = 0; i < sizeof rnd; ++i) {
    rnd[i] = static_cast<std::uint8_t>(11 * i + 5);
  }
  keypair_internal<P, B>(pk, sk, seed);
  secret(sk + kSeedBytes, kSeedBytes);
  secret(sk + P::kSkS1Offset, P::kSecretKeyBytes - P::kSkS1Offset);
  secret(rnd, sizeof rnd);
  expect(prepare_private_key<P, B>(key, nullptr, sk, nullptr) == 0, name, "preparation failed");
  const std::uint8_t message[] = "a message", pre[] = {0, 0};
  std::uint64_t siglen = 0;
  expect(signature_internal_prepared<P, B>(sig, &siglen, message, sizeof message, pre, sizeof pre, rnd,
                                           key.pub.mat, key.pub.tr, key.secrets, 0) == 0 &&
             declassified(siglen) == P::kSigBytes,
         name, "prepared signing failed");
  expect(tainted(sig + P::kSigZOffset, P::l * P::kPolyZPackedBytes), name, "s1 and y do not reach z");
}

}  // namespace
}  // namespace vesk::mldsa

int main(int argc, char **argv) {
  using namespace vesk::mldsa;
  if (!RUNNING_ON_VALGRIND) {
    std::printf("must run under valgrind --tool=memcheck\n");
    return 1;
  }
  const bool sign = argc > 1 && std::strcmp(argv[1], "sign") == 0;
  const bool avx2 = vesk::impl::runnable(vesk::impl::Family::kMlDsa, vesk::impl::Variant::kAvx2);
  if (argc > 1 && std::strcmp(argv[1], "random") == 0) {
    random_paths();
  } else if (argc > 1 && std::strcmp(argv[1], "prepared") == 0) {
    prepared_signing<MlDsa44, Portable>("portable 44");
    prepared_signing<MlDsa65, Portable>("portable 65");
    prepared_signing<MlDsa87, Portable>("portable 87");
    if (avx2) {
      prepared_signing<MlDsa44, Avx2>("avx2 44");
      prepared_signing<MlDsa65, Avx2>("avx2 65");
      prepared_signing<MlDsa87, Avx2>("avx2 87");
    }
  } else if (sign) {
    signing<MlDsa44, Portable>("portable 44");
    signing<MlDsa65, Portable>("portable 65");
    signing<MlDsa87, Portable>("portable 87");
    if (avx2) {
      signing<MlDsa44, Avx2>("avx2 44");
      signing<MlDsa65, Avx2>("avx2 65");
      signing<MlDsa87, Avx2>("avx2 87");
    }
  } else {
    keygen<MlDsa44, Portable>("portable 44");
    keygen<MlDsa65, Portable>("portable 65");
    keygen<MlDsa87, Portable>("portable 87");
    if (avx2) {
      keygen<MlDsa44, Avx2>("avx2 44");
      keygen<MlDsa65, Avx2>("avx2 65");
      keygen<MlDsa87, Avx2>("avx2 87");
    }
  }
  return failures == 0 ? 0 : 1;
}
