// Constant-time check of the ML-DSA engines under valgrind's memcheck: secrets are marked
// undefined, so that memcheck reports every branch and every memory index that depends on them.
//
//   keygen: ML-DSA.KeyGen_internal from a secret seed, every set and build. The rejection
//           sampling of ExpandA (public rho) and ExpandS (discarded candidates) may branch; the
//           suppression file next to this program names those samplers.
//   sign:   the steps of one signing attempt with a secret key, rho'' and mask, every set and
//           build, without suppressions. The standard's own decisions (the norm checks and the
//           hint count) are declassified where signing takes them; everything that computes
//           their inputs, and the mask, products, rounding, hints and packing, must be free of
//           secret branches and indices. The challenge comes from a public c~, as in an
//           accepted signature.
//
// The program checks that it runs under memcheck and that the secrets reach the values it
// computes, so that a silent run proves something.
#include <valgrind/memcheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/cpu.h"
#include "mldsa/engine/avx2/backend_avx2.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/portable.h"
#include "mldsa/engine/sign.h"

namespace mldsa {
namespace {

void secret(const void *p, std::size_t n) { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
template <class T>
T declassified(T v) {
  (void)VALGRIND_MAKE_MEM_DEFINED(&v, sizeof v);
  return v;
}

// True when some bit of the n bytes at p is undefined (read without a memcheck report).
bool tainted(const void *p, std::size_t n) {
  static std::uint8_t vbits[8192];
  if (n > sizeof vbits || VALGRIND_GET_VBITS(p, vbits, n) != 1) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (vbits[i] != 0) return true;
  return false;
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
  static std::uint8_t pk[P::PUBLICKEYBYTES], sk[P::SECRETKEYBYTES];
  std::uint8_t seed[SEEDBYTES];
  for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<std::uint8_t>(3 * i + 1);
  secret(seed, sizeof seed);
  expect(keypair_internal<P, B>(pk, sk, seed) == 0, name, "key generation failed");
  expect(tainted(sk + P::SK_S1_OFFSET, P::SECRETKEYBYTES - P::SK_S1_OFFSET), name,
         "the seed does not reach s1, s2 and t0");
}

template <class P, class B>
void sign_attempt(const char *name) {
  static std::uint8_t pk[P::PUBLICKEYBYTES], sk[P::SECRETKEYBYTES], sig[P::SIGBYTES];
  std::uint8_t seed[SEEDBYTES], rhopp[CRHBYTES], ctilde[P::CTILDEBYTES];
  for (std::size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<std::uint8_t>(5 * i + 2);
  for (std::size_t i = 0; i < sizeof rhopp; ++i) rhopp[i] = static_cast<std::uint8_t>(9 * i + 4);
  for (std::size_t i = 0; i < sizeof ctilde; ++i) ctilde[i] = static_cast<std::uint8_t>(11 * i + 6);
  keypair_internal<P, B>(pk, sk, seed);
  // sk = rho || K || tr || s1 || s2 || t0: everything but rho and tr is secret.
  secret(sk + SEEDBYTES, SEEDBYTES);
  secret(sk + P::SK_S1_OFFSET, P::SECRETKEYBYTES - P::SK_S1_OFFSET);
  secret(rhopp, sizeof rhopp);

  static std::uint8_t rho[SEEDBYTES], tr[TRBYTES], key[SEEDBYTES];
  static PolyMat<P> mat;
  static PolyVec<P::L> s1, y, yhat;
  static PolyVec<P::K> s2, t0, w1, w0, tmp;
  static Poly c, z;
  unpack_sk<P>(rho, tr, key, t0, s1, s2, sk);
  polyvec_matrix_expand<P, B>(mat, rho);
  polyvec_ntt<B>(s1);
  polyvec_ntt<B>(s2);
  polyvec_ntt<B>(t0);

  // y, w = A NTT(y), Decompose(w), w1Encode(w1).
  polyvecl_uniform_gamma1<P, B>(y, rhopp, 0);
  yhat = y;
  polyvec_ntt<B>(yhat);
  polyvec_matrix_pointwise_montgomery<P, B>(w1, mat, yhat);
  polyvec_invntt_tomont<B>(w1);
  polyvec_caddq<B>(w1);
  w0 = w1;
  for (int i = 0; i < P::K; ++i) B::template decompose<P::GAMMA2>(w1.vec[i], w0.vec[i]);
  polyveck_pack_w1<P>(sig, w1);
  expect(tainted(sig, P::K * P::POLYW1_PACKEDBYTES), name, "the mask does not reach w1");

  poly_challenge<P, B>(c, ctilde);
  B::ntt(c);
  // z = y + c s1, its norm check and its packing.
  for (int i = 0; i < P::L; ++i) {
    B::pointwise(z, c, s1.vec[i]);
    B::invntt_tomont(z);
    poly_add(z, y.vec[i]);
    B::reduce(z);
    (void)declassified(B::chknorm(z, P::GAMMA1 - P::BETA));
    pack_sig_z<P>(sig, z, i);
  }
  expect(tainted(sig + P::SIG_Z_OFFSET, P::L * P::POLYZ_PACKEDBYTES), name, "s1 and y do not reach z");
  // r0 = w0 - c s2 and c t0, with their norm checks.
  polyvec_pointwise_poly_montgomery<B>(tmp, c, s2);
  polyvec_invntt_tomont<B>(tmp);
  polyvec_sub(w0, tmp);
  polyvec_reduce<B>(w0);
  (void)declassified(polyvec_chknorm<B>(w0, P::GAMMA2 - P::BETA));
  polyvec_pointwise_poly_montgomery<B>(tmp, c, t0);
  polyvec_invntt_tomont<B>(tmp);
  polyvec_reduce<B>(tmp);
  (void)declassified(polyvec_chknorm<B>(tmp, P::GAMMA2));
  // MakeHint over r0 + c t0 and the high parts; the count is the standard's decision.
  polyvec_add(w0, tmp);
  unsigned count = 0;
  for (int i = 0; i < P::K; ++i)
    for (int j = 0; j < N; ++j) {
      const std::int32_t bit = make_hint<P::GAMMA2>(w0.vec[i].coeffs[j], w1.vec[i].coeffs[j]);
      tmp.vec[i].coeffs[j] = bit;
      count += static_cast<unsigned>(bit);
    }
  expect(tainted(&count, sizeof count), name, "the key does not reach the hints");
  (void)declassified(count);
}

}  // namespace
}  // namespace mldsa

int main(int argc, char **argv) {
  using namespace mldsa;
  if (!RUNNING_ON_VALGRIND) {
    std::printf("must run under valgrind --tool=memcheck\n");
    return 1;
  }
  const bool sign = argc > 1 && std::strcmp(argv[1], "sign") == 0;
  const bool avx2 = vesk::cpu::avx2_usable();
  if (sign) {
    sign_attempt<MlDsa44, Portable>("portable 44");
    sign_attempt<MlDsa65, Portable>("portable 65");
    sign_attempt<MlDsa87, Portable>("portable 87");
    if (avx2) {
      sign_attempt<MlDsa44, avx2::Avx2Backend>("avx2 44");
      sign_attempt<MlDsa65, avx2::Avx2Backend>("avx2 65");
      sign_attempt<MlDsa87, avx2::Avx2Backend>("avx2 87");
    }
  } else {
    keygen<MlDsa44, Portable>("portable 44");
    keygen<MlDsa65, Portable>("portable 65");
    keygen<MlDsa87, Portable>("portable 87");
    if (avx2) {
      keygen<MlDsa44, avx2::Avx2Backend>("avx2 44");
      keygen<MlDsa65, avx2::Avx2Backend>("avx2 65");
      keygen<MlDsa87, avx2::Avx2Backend>("avx2 87");
    }
  }
  return failures == 0 ? 0 : 1;
}
