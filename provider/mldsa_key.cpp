// The public key of an ML-DSA key given by its expanded private key alone: skDecode (FIPS 204,
// Algorithm 25), then t = A s1 + s2 through the engine, whose t1 is the public key. The key is
// accepted only when that public key hashes to its tr and the computed t0 is the stored one.
#include <openssl/crypto.h>
#include <openssl/proverr.h>

#include <cstring>

#include "provider/provider.h"
#include "vesk/engine/mldsa.h"

namespace vesk_provider {

namespace {

constexpr int kN = 256;
constexpr int kMaxK = 8, kMaxL = 7;
constexpr std::size_t kT0PolyBytes = 416;  // 13 bits per coefficient (d = 13)

using ComputeT = void (*)(int32_t *, int32_t *, uint8_t *, uint8_t *, const uint8_t *, const int32_t *,
                          const int32_t *);

struct Shape {
  int k, l, eta;
  ComputeT compute;
};

Shape shape_of(int32_t level) {
  switch (level) {
    case 2:
      return {4, 4, 2, mld_compute_t0_t1_tr_from_sk_components44};
    case 3:
      return {6, 5, 4, mld_compute_t0_t1_tr_from_sk_components65};
    default:
      return {8, 7, 2, mld_compute_t0_t1_tr_from_sk_components87};
  }
}

// Little-endian bit fields of `bits` bits (FIPS 204, Algorithm 13 BytesToBits order), count of
// them from in: out[i] = offset - field i. Returns a nonzero mask when a field exceeds max.
std::uint32_t unpack(std::int32_t *out, const std::uint8_t *in, int bits, int count, std::int32_t offset,
                     std::uint32_t max) {
  std::uint64_t acc = 0;
  int have = 0;
  std::uint32_t bad = 0;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  for (int i = 0; i < count; ++i) {
    while (have < bits) {
      acc |= static_cast<std::uint64_t>(*in++) << have;
      have += 8;
    }
    const auto z = static_cast<std::uint32_t>(acc & mask);
    acc >>= bits;
    have -= bits;
    bad |= (max - z) >> 31;  // z > max, without a branch on the secret coefficient
    out[i] = offset - static_cast<std::int32_t>(z);
  }
  return bad;
}

// The decoded key and the computed values, wiped when they go.
struct Work {
  std::int32_t s1[kMaxL * kN], s2[kMaxK * kN], t0[kMaxK * kN];
  std::int32_t t0_computed[kMaxK * kN], t1[kMaxK * kN];
  std::uint8_t tr[64];
  std::uint8_t pub[kMaxPub];
  ~Work() { OPENSSL_cleanse(this, sizeof(*this)); }
};

}  // namespace

int mldsa_pub_from_priv(const Alg *alg, const std::uint8_t *priv, std::uint8_t *pub) {
  const Shape s = shape_of(alg->level);
  const int eta_bits = s.eta == 2 ? 3 : 4;
  const std::size_t eta_poly = 32 * static_cast<std::size_t>(eta_bits);
  // sk = rho (32) || K (32) || tr (64) || s1 || s2 || t0
  const std::uint8_t *rho = priv, *tr = priv + 64, *packed_s1 = priv + 128;
  const std::uint8_t *packed_s2 = packed_s1 + s.l * eta_poly, *packed_t0 = packed_s2 + s.k * eta_poly;
  static_assert(sizeof(Work::tr) == 64);
  if (packed_t0 + s.k * kT0PolyBytes != priv + alg->priv_len) {
    return 0;
  }
  Work w;
  std::uint32_t bad = unpack(w.s1, packed_s1, eta_bits, s.l * kN, s.eta, 2 * s.eta);
  bad |= unpack(w.s2, packed_s2, eta_bits, s.k * kN, s.eta, 2 * s.eta);
  unpack(w.t0, packed_t0, 13, s.k * kN, 1 << 12, (1u << 13) - 1);
  if (bad != 0) {
    return fail(PROV_R_INVALID_KEY, "%s private key has s1 or s2 coefficients out of range", alg->name);
  }
  s.compute(w.t0_computed, w.t1, w.tr, w.pub, rho, w.s1, w.s2);
  if (CRYPTO_memcmp(w.tr, tr, sizeof(w.tr)) != 0) {
    return fail(PROV_R_INVALID_KEY, "%s public key computed from the private key does not hash to its tr",
                alg->name);
  }
  if (CRYPTO_memcmp(w.t0_computed, w.t0, sizeof(std::int32_t) * s.k * kN) != 0) {
    return fail(PROV_R_INVALID_KEY, "%s private key t0 does not match s1 and s2", alg->name);
  }
  std::memcpy(pub, w.pub, alg->pub_len);
  return 1;
}

}  // namespace vesk_provider
