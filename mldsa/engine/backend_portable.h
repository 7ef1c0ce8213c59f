// The portable arithmetic backend of the ML-DSA engine: scalar NTT, Montgomery products,
// reductions, rounding, the norm check, the z decoder, the first-buffer samplers and the
// portable FIPS 202 services. It satisfies the backend contract of backend.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/impl.h"
#include "fips202/fips202.h"
#include "fips202/lanes.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/packing.h"
#include "mldsa/engine/poly.h"
#include "mldsa/engine/reduce.h"
#include "mldsa/engine/rejection.h"
#include "mldsa/engine/rounding.h"
#include "mldsa/engine/wipe.h"
#include "vesk/hash.h"

namespace vesk::mldsa {

struct Portable : vesk::fips202::MldsaRefHash {
  // The variant this backend is to the implementation selector (common/impl.h).
  static constexpr vesk::impl::Variant kVariant = vesk::impl::Variant::kPortable;
  // ---- NTT domain -------------------------------------------------------------------------
  static void ntt(Poly &a) noexcept;            // FIPS 204 Algorithm 41; |in| < q gives |out| < 9q
  static void invntt_tomont(Poly &a) noexcept;  // Algorithm 42, times 2^32; output in (-q, q)
  // The portable NTT order is the FIPS 204 order, so sampled matrix entries need no reordering.
  static void nttunpack(Poly &) noexcept {}

  // c = a o b 2^-32 (c may alias a or b), and w = (sum of the M products u_j o v_j) 2^-32 with
  // the products summed in 64 bits and one Montgomery reduction per slot (M = 4, 5, 7); with SSE2
  // four slots at a time, like the transforms (ntt.cpp).
  static void pointwise(Poly &c, const Poly &a, const Poly &b) noexcept;
  template <int M>
  static void pointwise_acc(Poly &w, const PolyVec<M> &u, const PolyVec<M> &v) noexcept;

  // ---- Normal domain ----------------------------------------------------------------------
  static void reduce(Poly &a) noexcept {
    for (int i = 0; i < kN; ++i) {
      a.coeffs[i] = reduce32(a.coeffs[i]);
    }
  }
  static void caddq(Poly &a) noexcept {
    for (int i = 0; i < kN; ++i) {
      a.coeffs[i] = mldsa::caddq(a.coeffs[i]);
    }
  }
  // 0 when every |a_i| < bound, all ones otherwise; examines all 256 coefficients.
  static std::uint32_t chknorm(const Poly &a, std::int32_t bound) noexcept {
    std::uint32_t fail = 0;
    for (int i = 0; i < kN; ++i) {
      fail |= norm_exceeds(a.coeffs[i], bound);
    }
    return fail;
  }
  template <std::int32_t Gamma2>
  static void decompose(Poly &a1, Poly &a) noexcept {
    for (int i = 0; i < kN; ++i) {
      const Split s = mldsa::decompose<Gamma2>(a.coeffs[i]);
      a1.coeffs[i] = s.high;
      a.coeffs[i] = s.low;
    }
  }
  // MakeHint on every coefficient; returns the number of ones.
  template <std::int32_t Gamma2>
  static unsigned make_hint(Poly &h, const Poly &a0, const Poly &a1) noexcept {
    unsigned count = 0;
    for (int i = 0; i < kN; ++i) {
      h.coeffs[i] = mldsa::make_hint<Gamma2>(a0.coeffs[i], a1.coeffs[i]);
      count += static_cast<unsigned>(h.coeffs[i]);
    }
    return count;
  }
  template <std::int32_t Gamma2>
  static void use_hint(Poly &b, const Poly &a, const Poly &h) noexcept {
    for (int i = 0; i < kN; ++i) {
      b.coeffs[i] = mldsa::use_hint<Gamma2>(a.coeffs[i], h.coeffs[i]);
    }
  }

  // FIPS 204 BitUnpack of z: every bit pattern decodes to (-gamma1, gamma1].
  template <std::int32_t Gamma1>
  static void polyz_unpack(Poly &r, const std::uint8_t *a) noexcept;

  // FIPS 204 BitPack of z (the stored value is gamma1 - z).
  template <std::int32_t Gamma1>
  static void polyz_pack(std::uint8_t *bytes, const Poly &z) noexcept {
    mldsa::polyz_pack<Gamma1>(bytes, z);
  }

  // ---- Samplers over a polynomial's first buffer (the polynomial is still empty) ----------
  // RejNTTPoly over the first 840 bytes (5 SHAKE128 blocks); returns the number accepted.
  static unsigned rej_uniform_first(std::int32_t *a, const std::uint8_t *buf840) noexcept {
    return rej_uniform_scalar(a, 0, buf840, 840);
  }
  // RejBoundedPoly over the first 136 (eta = 2) or 272 (eta = 4) bytes.
  template <int Eta>
  static unsigned rej_eta_first(std::int32_t *a, const std::uint8_t *buf) noexcept {
    return rej_eta_scalar<Eta>(a, 0, buf, Eta == 2 ? 136 : 272);
  }

  // ---- FIPS 202 services of this build -----------------------------------------------------
  // ---- SampleInBall's placements (signing) -----------------------------------------------
  // From c = 0, step k (i = 256 - tau + k, j = positions[k] <= i): c[i] := c[j], then
  // c[j] := -1 if bit k of signs is set, else 1. Each step is one pass over all 256
  // coefficients, held as signed bytes (a fixed-length byte loop, which compilers turn into
  // sixteen-byte vector passes), with every access made whatever j is (the positions are secret
  // in signing); the coefficients past i are still 0 and stay so.
  static constexpr std::array<std::uint8_t, kN> kByteIndex = [] {  // 0, 1, ..., 255
    std::array<std::uint8_t, kN> t{};
    for (int k = 0; k < kN; ++k) {
      t[k] = static_cast<std::uint8_t>(k);
    }
    return t;
  }();
  static void challenge_place(Poly &c, const std::uint8_t *positions, std::uint64_t signs, int tau) noexcept {
    alignas(16) std::uint8_t v[kN] = {};
    WipeGuard wipe_v(v, sizeof v);
    for (int step = 0; step < tau; ++step) {
      const int i = kN - tau + step;
      const std::uint8_t j = positions[step];
      const auto sign = static_cast<std::uint8_t>((signs >> step) & 1 ? 0xFF : 0x01);  // -1 or 1
      std::uint8_t cj = 0;
      for (int k = 0; k < kN; ++k) {
        const auto here = static_cast<std::uint8_t>(-static_cast<int>(kByteIndex[k] == j));
        cj = static_cast<std::uint8_t>(cj | (v[k] & here));
        v[k] = static_cast<std::uint8_t>((sign & here) | (v[k] & ~here));
      }
      // c[i] was 0 before this step, so when j == i the pass collected 0 and the sign goes back.
      v[i] = static_cast<std::uint8_t>(cj | (sign & -static_cast<int>(i == j)));
    }
    for (int k = 0; k < kN; ++k) {
      c.coeffs[k] = v[k] - ((v[k] & 0x80) << 1);  // 0xFF is -1
    }
  }

  // ---- FIPS 202 services of the build -----------------------------------------------------
  // Independent sponge computations one at a time (fips202/lanes.h).
  static void hash_streams(vesk::fips202::Stream *streams, std::size_t count) noexcept {
    vesk::fips202::hash_streams_portable(streams, count);
  }
  static void hash_stream_source(const vesk::fips202::StreamSource &source) noexcept {
    vesk::fips202::hash_stream_source_portable(source);
  }
  // The SHAKE services themselves (shake128_/shake256_ init, absorb, finalize, squeeze,
  // release, shake256, and the 4-way absorb_once, squeezeblocks, release) are inherited from
  // the build's operation set in fips202/fips202.h.
  using ShakeCtx = mld_shake_ctx;
  using ShakeX4 = keccak_state_x4;
};

template <std::int32_t Gamma1>
void Portable::polyz_unpack(Poly &r, const std::uint8_t *a) noexcept {
  static_assert(Gamma1 == (1 << 17) || Gamma1 == (1 << 19));
  if constexpr (Gamma1 == (1 << 17)) {
    for (int i = 0; i < kN / 4; ++i) {  // four 18-bit fields in 9 bytes
      const std::uint8_t *b = a + 9 * i;
      std::uint32_t v[4];
      v[0] = b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
      v[1] = (b[2] >> 2) | (std::uint32_t{b[3]} << 6) | (std::uint32_t{b[4]} << 14);
      v[2] = (b[4] >> 4) | (std::uint32_t{b[5]} << 4) | (std::uint32_t{b[6]} << 12);
      v[3] = (b[6] >> 6) | (std::uint32_t{b[7]} << 2) | (std::uint32_t{b[8]} << 10);
      for (int j = 0; j < 4; ++j) {
        r.coeffs[4 * i + j] = Gamma1 - static_cast<std::int32_t>(v[j] & 0x3FFFF);
      }
    }
  } else {
    for (int i = 0; i < kN / 2; ++i) {  // two 20-bit fields in 5 bytes
      const std::uint8_t *b = a + 5 * i;
      const std::uint32_t v0 = b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
      const std::uint32_t v1 = (b[2] >> 4) | (std::uint32_t{b[3]} << 4) | (std::uint32_t{b[4]} << 12);
      r.coeffs[2 * i] = Gamma1 - static_cast<std::int32_t>(v0 & 0xFFFFF);
      r.coeffs[2 * i + 1] = Gamma1 - static_cast<std::int32_t>(v1 & 0xFFFFF);
    }
  }
}

static_assert(Backend<Portable>);

}  // namespace vesk::mldsa
