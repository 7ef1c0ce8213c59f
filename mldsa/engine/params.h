// The three ML-DSA parameter sets of FIPS 204 (Table 1) and every size derived from them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mldsa {

inline constexpr int N = 256;                   // coefficients per polynomial
inline constexpr std::int32_t Q = 8380417;      // 2^23 - 2^13 + 1
inline constexpr int D = 13;                    // bits dropped from t by Power2Round
inline constexpr std::int32_t QINV = 58728449;  // q^-1 mod 2^32

inline constexpr std::size_t SEEDBYTES = 32;  // xi, rho, K, rnd
inline constexpr std::size_t CRHBYTES = 64;   // rho', rho'', mu
inline constexpr std::size_t TRBYTES = 64;    // tr
inline constexpr std::size_t RNDBYTES = 32;
inline constexpr std::size_t POLYT1_PACKEDBYTES = 320;
inline constexpr std::size_t POLYT0_PACKEDBYTES = 416;
inline constexpr std::size_t PREFIX_MAX_BYTES = 2 + 255 + 11 + 64;  // domain-separation prefix

// Bytes per polynomial of each encoding, as functions of the bound they encode.
constexpr std::size_t polyeta_packed_bytes(int eta) { return eta == 2 ? 96 : 128; }
constexpr std::size_t polyz_packed_bytes(std::int32_t gamma1) { return gamma1 == (1 << 17) ? 576 : 640; }
constexpr std::size_t polyw1_packed_bytes(std::int32_t gamma2) { return gamma2 == (Q - 1) / 88 ? 192 : 128; }

// Sizes and bounds of one parameter set, derived from its FIPS 204 numbers.
template <int K_, int L_, int ETA_, int TAU_, std::int32_t GAMMA1_, std::int32_t GAMMA2_, int OMEGA_,
          int CTILDE_>
struct ParamSet {
  static constexpr int K = K_;
  static constexpr int L = L_;
  static constexpr int ETA = ETA_;
  static constexpr int TAU = TAU_;
  static constexpr std::int32_t GAMMA1 = GAMMA1_;
  static constexpr std::int32_t GAMMA2 = GAMMA2_;
  static constexpr int OMEGA = OMEGA_;
  static constexpr std::size_t CTILDEBYTES = CTILDE_;
  static constexpr std::int32_t BETA = TAU * ETA;

  static constexpr std::size_t POLYETA_PACKEDBYTES = polyeta_packed_bytes(ETA);
  static constexpr std::size_t POLYZ_PACKEDBYTES = polyz_packed_bytes(GAMMA1);
  static constexpr std::size_t POLYW1_PACKEDBYTES = polyw1_packed_bytes(GAMMA2);
  static constexpr std::size_t POLYVECH_PACKEDBYTES = OMEGA + K;

  static constexpr std::size_t PUBLICKEYBYTES = SEEDBYTES + K * POLYT1_PACKEDBYTES;
  static constexpr std::size_t SECRETKEYBYTES =
      2 * SEEDBYTES + TRBYTES + (L + K) * POLYETA_PACKEDBYTES + K * POLYT0_PACKEDBYTES;
  static constexpr std::size_t SIGBYTES = CTILDEBYTES + L * POLYZ_PACKEDBYTES + POLYVECH_PACKEDBYTES;

  // Secret-key field offsets (FIPS 204 skEncode).
  static constexpr std::size_t SK_S1_OFFSET = 2 * SEEDBYTES + TRBYTES;
  static constexpr std::size_t SK_S2_OFFSET = SK_S1_OFFSET + L * POLYETA_PACKEDBYTES;
  static constexpr std::size_t SK_T0_OFFSET = SK_S2_OFFSET + K * POLYETA_PACKEDBYTES;
  // Signature field offsets (FIPS 204 sigEncode).
  static constexpr std::size_t SIG_Z_OFFSET = CTILDEBYTES;
  static constexpr std::size_t SIG_H_OFFSET = CTILDEBYTES + L * POLYZ_PACKEDBYTES;

  // The last attempt number whose mask nonces n*l + r all fit in 16 bits.
  static constexpr int ATTEMPT_LIMIT = (65535 - L) / L;
};

using MlDsa44 = ParamSet<4, 4, 2, 39, (1 << 17), (Q - 1) / 88, 80, 32>;
using MlDsa65 = ParamSet<6, 5, 4, 49, (1 << 19), (Q - 1) / 32, 55, 48>;
using MlDsa87 = ParamSet<8, 7, 2, 60, (1 << 19), (Q - 1) / 32, 75, 64>;

static_assert(MlDsa44::PUBLICKEYBYTES == 1312 && MlDsa44::SECRETKEYBYTES == 2560 &&
              MlDsa44::SIGBYTES == 2420);
static_assert(MlDsa65::PUBLICKEYBYTES == 1952 && MlDsa65::SECRETKEYBYTES == 4032 &&
              MlDsa65::SIGBYTES == 3309);
static_assert(MlDsa87::PUBLICKEYBYTES == 2592 && MlDsa87::SECRETKEYBYTES == 4896 &&
              MlDsa87::SIGBYTES == 4627);
static_assert(MlDsa44::BETA == 78 && MlDsa65::BETA == 196 && MlDsa87::BETA == 120);
static_assert(MlDsa44::ATTEMPT_LIMIT == 16382 && MlDsa65::ATTEMPT_LIMIT == 13106 &&
              MlDsa87::ATTEMPT_LIMIT == 9361);
static_assert(MlDsa44::SK_S2_OFFSET == 512 && MlDsa65::SK_S2_OFFSET == 768 && MlDsa87::SK_S2_OFFSET == 800);
static_assert(MlDsa44::SK_T0_OFFSET == 896 && MlDsa65::SK_T0_OFFSET == 1536 && MlDsa87::SK_T0_OFFSET == 1568);
static_assert(MlDsa44::SIG_H_OFFSET == 2336 && MlDsa65::SIG_H_OFFSET == 3248 &&
              MlDsa87::SIG_H_OFFSET == 4544);
static_assert(PREFIX_MAX_BYTES == 332);

}  // namespace mldsa
