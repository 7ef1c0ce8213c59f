// The three ML-DSA parameter sets of FIPS 204 (Table 1) and every size derived from them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::mldsa {

inline constexpr int kN = 256;                   // coefficients per polynomial
inline constexpr std::int32_t kQ = 8380417;      // 2^23 - 2^13 + 1
inline constexpr int kD = 13;                    // bits dropped from t by Power2Round
inline constexpr std::int32_t kQinv = 58728449;  // q^-1 mod 2^32

inline constexpr std::size_t kSeedBytes = 32;  // xi, rho, K, rnd
inline constexpr std::size_t kCrhBytes = 64;   // rho', rho'', mu
inline constexpr std::size_t kTrBytes = 64;    // tr
inline constexpr std::size_t kRndBytes = 32;
inline constexpr std::size_t kPolyT1PackedBytes = 320;
inline constexpr std::size_t kPolyT0PackedBytes = 416;
inline constexpr std::size_t kPrefixMaxBytes = 2 + 255 + 11 + 64;  // domain-separation prefix

// Bytes per polynomial of each encoding, as functions of the bound they encode.
constexpr std::size_t polyeta_packed_bytes(int eta) { return eta == 2 ? 96 : 128; }
constexpr std::size_t polyz_packed_bytes(std::int32_t gamma1) { return gamma1 == (1 << 17) ? 576 : 640; }
constexpr std::size_t polyw1_packed_bytes(std::int32_t gamma2) { return gamma2 == (kQ - 1) / 88 ? 192 : 128; }

// Sizes and bounds of one parameter set, derived from its FIPS 204 numbers (k, l, eta, tau,
// gamma1, gamma2, omega and the length of c~, lambda / 4 bytes).
template <int K, int L, int Eta, int Tau, std::int32_t Gamma1, std::int32_t Gamma2, int Omega,
          int CtildeBytes>
struct ParamSet {
  static constexpr int k = K;
  static constexpr int l = L;
  static constexpr int eta = Eta;
  static constexpr int tau = Tau;
  static constexpr std::int32_t gamma1 = Gamma1;
  static constexpr std::int32_t gamma2 = Gamma2;
  static constexpr int omega = Omega;
  static constexpr std::int32_t beta = tau * eta;
  static constexpr std::size_t kCtildeBytes = CtildeBytes;

  static constexpr std::size_t kPolyEtaPackedBytes = polyeta_packed_bytes(eta);
  static constexpr std::size_t kPolyZPackedBytes = polyz_packed_bytes(gamma1);
  static constexpr std::size_t kPolyW1PackedBytes = polyw1_packed_bytes(gamma2);
  static constexpr std::size_t kPolyVecHPackedBytes = omega + k;

  static constexpr std::size_t kPublicKeyBytes = kSeedBytes + k * kPolyT1PackedBytes;
  static constexpr std::size_t kSecretKeyBytes =
      2 * kSeedBytes + kTrBytes + (l + k) * kPolyEtaPackedBytes + k * kPolyT0PackedBytes;
  static constexpr std::size_t kSigBytes = kCtildeBytes + l * kPolyZPackedBytes + kPolyVecHPackedBytes;

  // Secret-key field offsets (FIPS 204 skEncode).
  static constexpr std::size_t kSkS1Offset = 2 * kSeedBytes + kTrBytes;
  static constexpr std::size_t kSkS2Offset = kSkS1Offset + l * kPolyEtaPackedBytes;
  static constexpr std::size_t kSkT0Offset = kSkS2Offset + k * kPolyEtaPackedBytes;
  // Signature field offsets (FIPS 204 sigEncode).
  static constexpr std::size_t kSigZOffset = kCtildeBytes;
  static constexpr std::size_t kSigHOffset = kCtildeBytes + l * kPolyZPackedBytes;

  // The last attempt number whose mask nonces n*l + r all fit in 16 bits.
  static constexpr int kAttemptLimit = (65535 - l) / l;
};

using MlDsa44 = ParamSet<4, 4, 2, 39, (1 << 17), (kQ - 1) / 88, 80, 32>;
using MlDsa65 = ParamSet<6, 5, 4, 49, (1 << 19), (kQ - 1) / 32, 55, 48>;
using MlDsa87 = ParamSet<8, 7, 2, 60, (1 << 19), (kQ - 1) / 32, 75, 64>;

static_assert(MlDsa44::kPublicKeyBytes == 1312 && MlDsa44::kSecretKeyBytes == 2560 &&
              MlDsa44::kSigBytes == 2420);
static_assert(MlDsa65::kPublicKeyBytes == 1952 && MlDsa65::kSecretKeyBytes == 4032 &&
              MlDsa65::kSigBytes == 3309);
static_assert(MlDsa87::kPublicKeyBytes == 2592 && MlDsa87::kSecretKeyBytes == 4896 &&
              MlDsa87::kSigBytes == 4627);
static_assert(MlDsa44::beta == 78 && MlDsa65::beta == 196 && MlDsa87::beta == 120);
static_assert(MlDsa44::kAttemptLimit == 16382 && MlDsa65::kAttemptLimit == 13106 &&
              MlDsa87::kAttemptLimit == 9361);
static_assert(MlDsa44::kSkS2Offset == 512 && MlDsa65::kSkS2Offset == 768 && MlDsa87::kSkS2Offset == 800);
static_assert(MlDsa44::kSkT0Offset == 896 && MlDsa65::kSkT0Offset == 1536 && MlDsa87::kSkT0Offset == 1568);
static_assert(MlDsa44::kSigHOffset == 2336 && MlDsa65::kSigHOffset == 3248 && MlDsa87::kSigHOffset == 4544);
static_assert(kPrefixMaxBytes == 332);

}  // namespace vesk::mldsa
