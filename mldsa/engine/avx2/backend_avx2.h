// The AVX2 arithmetic backend of the ML-DSA engine: each polynomial operation forwards to the
// native vector routine for its gamma1, gamma2 or l, with the transform table mldsa_avx2_qdata.
// NTT-domain values are in the AVX2 order (each 8x8 block transposed); sampled matrix entries
// are brought into that order with nttunpack. Satisfies the contract of mldsa/engine/backend.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/impl.h"
#include "fips202/fips202.h"
#include "fips202/lanes.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/backend_portable.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/poly.h"
#include "mldsa/engine/rejection.h"
#include "vesk/engine/mldsa_avx2.h"
#include "vesk/hash.h"

namespace vesk::mldsa::avx2 {

// SampleInBall's placements with the challenge held in vector registers (see
// Portable::challenge_place).
void challenge_place_avx2(std::int32_t c[256], const std::uint8_t *positions, std::uint64_t signs,
                          int tau) noexcept;
// reduce32 on every coefficient, and BitPack of z for gamma1 = 2^19 (poly_avx2.cpp).
void reduce_avx2(std::int32_t a[256]) noexcept;
void polyz_pack_19_avx2(std::uint8_t *r, const std::int32_t a[256]) noexcept;
unsigned make_hint_avx2(std::int32_t h[256], const std::int32_t a0[256], const std::int32_t a1[256],
                        std::int32_t gamma2) noexcept;

}  // namespace vesk::mldsa::avx2

namespace vesk::mldsa {

struct Avx2 : vesk::fips202::MldsaAvx2Hash {
  static constexpr vesk::impl::Variant kVariant = vesk::impl::Variant::kAvx2;  // common/impl.h
  // ---- NTT domain (AVX2 order) ---------------------------------------------------------------
  static void ntt(Poly &a) noexcept { mldsa_avx2_ntt_avx2(a.coeffs, mldsa_avx2_qdata); }
  static void invntt_tomont(Poly &a) noexcept { mldsa_avx2_invntt_avx2(a.coeffs, mldsa_avx2_qdata); }
  static void nttunpack(Poly &a) noexcept { mldsa_avx2_nttunpack_avx2(a.coeffs); }
  static void pointwise(Poly &c, const Poly &a, const Poly &b) noexcept {
    mldsa_avx2_pointwise_avx2(c.coeffs, a.coeffs, b.coeffs, mldsa_avx2_qdata);
  }
  template <int M>
  static void pointwise_acc(Poly &w, const PolyVec<M> &u, const PolyVec<M> &v) noexcept {
    static_assert(M == 4 || M == 5 || M == 7, "the accumulating routines exist for l = 4, 5 and 7");
    const std::int32_t *uu = u.vec[0].coeffs, *vv = v.vec[0].coeffs;
    if constexpr (M == 4) {
      mldsa_avx2_pointwise_acc_l4_avx2(w.coeffs, uu, vv, mldsa_avx2_qdata);
    }
    if constexpr (M == 5) {
      mldsa_avx2_pointwise_acc_l5_avx2(w.coeffs, uu, vv, mldsa_avx2_qdata);
    }
    if constexpr (M == 7) {
      mldsa_avx2_pointwise_acc_l7_avx2(w.coeffs, uu, vv, mldsa_avx2_qdata);
    }
  }

  // ---- Normal domain -------------------------------------------------------------------------
  static void reduce(Poly &a) noexcept { avx2::reduce_avx2(a.coeffs); }
  static void caddq(Poly &a) noexcept { mldsa_avx2_poly_caddq_avx2(a.coeffs); }
  // The native routine answers 1 (some |a_i| >= bound) or 0; -1 would mean it did not run, and
  // the scalar check takes over.
  static std::uint32_t chknorm(const Poly &a, std::int32_t bound) noexcept {
    const int result = mldsa_avx2_mld_poly_chknorm_avx2(a.coeffs, bound);
    if (result == -1) {
      return Portable::chknorm(a, bound);
    }
    return 0u - static_cast<std::uint32_t>(result);
  }
  template <std::int32_t Gamma2>
  static void decompose(Poly &a1, Poly &a) noexcept {
    static_assert(Gamma2 == (kQ - 1) / 88 || Gamma2 == (kQ - 1) / 32);
    if constexpr (Gamma2 == (kQ - 1) / 88) {
      mldsa_avx2_mld_poly_decompose_88_avx2(a1.coeffs, a.coeffs);
    } else {
      mldsa_avx2_mld_poly_decompose_32_avx2(a1.coeffs, a.coeffs);
    }
  }
  template <std::int32_t Gamma2>
  static unsigned make_hint(Poly &h, const Poly &a0, const Poly &a1) noexcept {
    return avx2::make_hint_avx2(h.coeffs, a0.coeffs, a1.coeffs, Gamma2);
  }
  template <std::int32_t Gamma2>
  static void use_hint(Poly &b, const Poly &a, const Poly &h) noexcept {
    static_assert(Gamma2 == (kQ - 1) / 88 || Gamma2 == (kQ - 1) / 32);
    if constexpr (Gamma2 == (kQ - 1) / 88) {
      mldsa_avx2_mld_poly_use_hint_88_avx2(b.coeffs, a.coeffs, h.coeffs);
    } else {
      mldsa_avx2_mld_poly_use_hint_32_avx2(b.coeffs, a.coeffs, h.coeffs);
    }
  }
  template <std::int32_t Gamma1>
  static void polyz_unpack(Poly &z, const std::uint8_t *bytes) noexcept {
    static_assert(Gamma1 == (1 << 17) || Gamma1 == (1 << 19));
    if constexpr (Gamma1 == (1 << 17)) {
      mldsa_avx2_mld_polyz_unpack_17_avx2(z.coeffs, bytes);
    } else {
      mldsa_avx2_mld_polyz_unpack_19_avx2(z.coeffs, bytes);
    }
  }

  template <std::int32_t Gamma1>
  static void polyz_pack(std::uint8_t *bytes, const Poly &z) noexcept {
    static_assert(Gamma1 == (1 << 17) || Gamma1 == (1 << 19));
    if constexpr (Gamma1 == (1 << 19)) {
      avx2::polyz_pack_19_avx2(bytes, z.coeffs);
    } else {
      mldsa::polyz_pack<Gamma1>(bytes, z);
    }
  }

  // ---- Samplers over a polynomial's first buffer: the vector routines, with the scalar rule
  // over the same bytes should one decline (answer -1) ---------------------------------------
  static unsigned rej_uniform_first(std::int32_t *a, const std::uint8_t *buf840) noexcept {
    const int n = mldsa_avx2_mld_rej_uniform_avx2(a, buf840);
    return n >= 0 ? static_cast<unsigned>(n) : rej_uniform_scalar(a, 0, buf840, 840);
  }
  template <int Eta>
  static unsigned rej_eta_first(std::int32_t *a, const std::uint8_t *buf) noexcept {
    static_assert(Eta == 2 || Eta == 4);
    const int n = Eta == 2 ? mldsa_avx2_mld_rej_uniform_eta2_avx2(a, buf)
                           : mldsa_avx2_mld_rej_uniform_eta4_avx2(a, buf);
    return n >= 0 ? static_cast<unsigned>(n) : rej_eta_scalar<Eta>(a, 0, buf, Eta == 2 ? 136 : 272);
  }

  // ---- SampleInBall's placements (signing) -----------------------------------------------
  static void challenge_place(Poly &c, const std::uint8_t *positions, std::uint64_t signs, int tau) noexcept {
    avx2::challenge_place_avx2(c.coeffs, positions, signs, tau);
  }

  // ---- FIPS 202 services of the AVX2 build ---------------------------------------------------
  // Independent sponge computations four lanes at a time through the AVX2 4-way permutation.
  static void hash_streams(vesk::fips202::Stream *streams, std::size_t count) noexcept {
    vesk::fips202::hash_streams(streams, count);
  }
  static void hash_stream_source(const vesk::fips202::StreamSource &source) noexcept {
    vesk::fips202::hash_stream_source(source);
  }
  // The SHAKE services themselves (shake128_/shake256_ init, absorb, finalize, squeeze,
  // release, shake256, and the 4-way absorb_once, squeezeblocks, release) are inherited from
  // the build's operation set in fips202/fips202.h.
  using ShakeCtx = mld_shake_ctx;
  using ShakeX4 = keccak_state_x4;
};

static_assert(Backend<Avx2>);

}  // namespace vesk::mldsa
