// The three ML-KEM parameter sets of FIPS 203 (section 8, Table 2) and the byte sizes that
// follow from them. Every size is a constexpr function of the set, checked against the
// standard's numbers.
#pragma once

#include <cstddef>

namespace vesk::mlkem {

inline constexpr int kN = 256;                  // coefficients per polynomial
inline constexpr int kQ = 3329;                 // modulus q
inline constexpr std::size_t kSymBytes = 32;    // seeds, hashes, messages, shared secrets
inline constexpr std::size_t kPolyBytes = 384;  // ByteEncode_12 of one polynomial
inline constexpr std::size_t kMsgBytes = 32;    // ByteEncode_1 of one polynomial

// Bytes of ByteEncode_d of one polynomial.
constexpr std::size_t poly_compressed_bytes(int d) { return std::size_t{32} * static_cast<std::size_t>(d); }

struct MlKem512 {
  static constexpr int k = 2, eta1 = 3, eta2 = 2, du = 10, dv = 4, level = 1;
  static constexpr const char *name = "ML-KEM-512";
};
struct MlKem768 {
  static constexpr int k = 3, eta1 = 2, eta2 = 2, du = 10, dv = 4, level = 3;
  static constexpr const char *name = "ML-KEM-768";
};
struct MlKem1024 {
  static constexpr int k = 4, eta1 = 2, eta2 = 2, du = 11, dv = 5, level = 5;
  static constexpr const char *name = "ML-KEM-1024";
};

// ByteEncode_12 of a vector of K polynomials (t-hat in pk, s-hat in the K-PKE key).
template <class P>
constexpr std::size_t polyvec_bytes() {
  return kPolyBytes * P::k;
}
template <class P>
constexpr std::size_t polyvec_compressed_bytes() {
  return poly_compressed_bytes(P::du) * P::k;
}
// Encapsulation key: ByteEncode_12(t-hat) || rho.
template <class P>
constexpr std::size_t public_key_bytes() {
  return polyvec_bytes<P>() + kSymBytes;
}
// K-PKE decryption key: ByteEncode_12(s-hat).
template <class P>
constexpr std::size_t indcpa_secret_key_bytes() {
  return polyvec_bytes<P>();
}
// Decapsulation key: dk_pke || ek || H(ek) || z.
template <class P>
constexpr std::size_t secret_key_bytes() {
  return indcpa_secret_key_bytes<P>() + public_key_bytes<P>() + 2 * kSymBytes;
}
template <class P>
constexpr std::size_t ciphertext_bytes() {
  return polyvec_compressed_bytes<P>() + poly_compressed_bytes(P::dv);
}
// Offsets inside the decapsulation key.
template <class P>
constexpr std::size_t sk_offset_pk() {
  return indcpa_secret_key_bytes<P>();
}
template <class P>
constexpr std::size_t sk_offset_hpk() {
  return sk_offset_pk<P>() + public_key_bytes<P>();
}
template <class P>
constexpr std::size_t sk_offset_z() {
  return sk_offset_hpk<P>() + kSymBytes;
}
inline constexpr std::size_t kSharedSecretBytes = 32;

static_assert(public_key_bytes<MlKem512>() == 800 && secret_key_bytes<MlKem512>() == 1632 &&
              ciphertext_bytes<MlKem512>() == 768);
static_assert(public_key_bytes<MlKem768>() == 1184 && secret_key_bytes<MlKem768>() == 2400 &&
              ciphertext_bytes<MlKem768>() == 1088);
static_assert(public_key_bytes<MlKem1024>() == 1568 && secret_key_bytes<MlKem1024>() == 3168 &&
              ciphertext_bytes<MlKem1024>() == 1568);
static_assert(polyvec_compressed_bytes<MlKem512>() == 640 && polyvec_compressed_bytes<MlKem768>() == 960 &&
              polyvec_compressed_bytes<MlKem1024>() == 1408);
static_assert(sk_offset_hpk<MlKem768>() == 768 * 3 + 32 && sk_offset_z<MlKem1024>() == 768 * 4 + 64);

}  // namespace vesk::mlkem
