// What an arithmetic backend of the ML-DSA engine supplies.
//
// The protocol (keygen.h, sign.h, verify.h), the samplers' batch orders and top-up rules
// (sampling.h), packing (packing.h) and the vector forms (polyvec.h) are templates over a
// parameter set P (params.h) and a backend B. A backend is a struct of static functions; the
// portable one is `mldsa::Portable` (backend_portable.h). An AVX2 backend must carry "Avx2" in its type
// name and mark every function holding AVX2 code VESK_AVX2_FN with "avx2" in its name.
//
// NTT domain. The backend chooses the coefficient order of NTT-domain values; everything the
// shared code does there is slot-wise, so any order works as long as all NTT-domain operands
// use the same one:
//   static void ntt(Poly &a);             forward NTT (FIPS 204 Algorithm 41), |in| < q gives
//                                         |out| < 9q, output in the backend's order
//   static void invntt_tomont(Poly &a);   inverse NTT times 2^32 (Algorithm 42), input in the
//                                         backend's order with |a_i| < q, output natural, (-q, q)
//   static void nttunpack(Poly &a);       reorders a freshly sampled matrix entry (natural
//                                         FIPS 204 NTT order) into the backend's order; no-op
//                                         for the portable backend
//   static void pointwise(Poly &c, const Poly &a, const Poly &b);          c = a o b 2^-32
//   template <int M> static void pointwise_acc(Poly &w, const PolyVec<M> &u,
//                                              const PolyVec<M> &v);      sum of M products
//                                         in 64 bits, one Montgomery reduction (M = 4, 5, 7)
//   c may alias a or b in pointwise.
//
// Normal domain:
//   static void reduce(Poly &a);          each coefficient to [-6283009, 6283008]
//   static void caddq(Poly &a);           (-q, q) to [0, q), branch-free
//   static std::uint32_t chknorm(const Poly &a, std::int32_t bound);
//                                         0 if every |a_i| < bound, else 0xFFFFFFFF; no early
//                                         exit, no branch on coefficients
//   template <std::int32_t Gamma2> static void decompose(Poly &a1, Poly &a);   a in, a0 out
//   template <std::int32_t Gamma2> static unsigned make_hint(Poly &h, const Poly &a0, const Poly &a1);
//                                         MakeHint per coefficient, returns the number of ones
//   template <std::int32_t Gamma2> static void use_hint(Poly &b, const Poly &a, const Poly &h);
//                                         b may alias a
//   template <std::int32_t Gamma1> static void polyz_unpack(Poly &z, const std::uint8_t *bytes);
//   template <std::int32_t Gamma1> static void polyz_pack(std::uint8_t *bytes, const Poly &z);
//                                         BitPack of z into exactly its packed size
//
// Samplers. The shared code squeezes, batches and tops up (5 SHAKE128 blocks per matrix entry,
// 1 or 2 SHAKE256 blocks per eta polynomial, then one block at a time with the scalar rules of
// rejection.h); the backend only samples a polynomial's first buffer, when it is still empty:
//   static unsigned rej_uniform_first(std::int32_t *a, const std::uint8_t *buf840);
//   template <int Eta> static unsigned rej_eta_first(std::int32_t *a, const std::uint8_t *buf);
//                                         buf holds 136 (eta = 2) or 272 (eta = 4) bytes
//   Both return the number of coefficients written (at most 256), in the order the scalar rule
//   gives.
//
// SampleInBall's placements of signing:
//   static void challenge_place(Poly &c, const std::uint8_t *positions, std::uint64_t signs, int tau);
//                                         from c = 0, step k = 0..tau-1 with i = 256 - tau + k
//                                         and j = positions[k] <= i: c[i] := c[j], then c[j] :=
//                                         -1 if bit k of signs is set, else 1; no access depends
//                                         on a position (they are secret)
//
// Lane streams (fips202/lanes.h): static void hash_streams(vesk::fips202::Stream *, std::size_t)
// and static void hash_stream_source(const vesk::fips202::StreamSource &), one at a time in the
// portable backend, four lanes at a time in a vector backend.
//
// FIPS 202 services of the build: types ShakeCtx (mld_shake_ctx) and ShakeX4 (keccak_state_x4)
// and shake128_/shake256_ {init, absorb, finalize, squeeze, release}, shake256 (one-shot),
// shake128x4_/shake256x4_ {absorb_once, squeezeblocks, release}: a backend inherits them from
// its build's operation set (vesk::fips202::MldsaRefHash or MldsaAvx2Hash, fips202/fips202.h).
//
// Everything else (reduce-free add/sub/shift, Power2Round, packing but for the z encoder, SampleInBall
// around its placements, the rejection loop and its order of checks, contexts, pre-hash, external mu, signed
// messages and wiping) is shared and must not be re-implemented by a backend.
//
// The set-named helpers mld_H44/65/87 and mld_compute_t0_t1_tr_from_sk_components44/65/87
// exist once, in the portable instances; a second build must not define them again.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "fips202/lanes.h"
#include "mldsa/engine/params.h"
#include "mldsa/engine/poly.h"

namespace vesk::mldsa {

// The contract above as a checked concept: the engine templates require it, and each backend
// asserts it where it is defined.
template <class B>
concept Backend = requires(Poly &p, const Poly &cp, const PolyVec<4> &v4, const PolyVec<5> &v5,
                           const PolyVec<7> &v7, std::int32_t *coeffs, std::uint8_t *out,
                           const std::uint8_t *in, typename B::ShakeCtx *ctx, typename B::ShakeX4 *x4) {
  B::ntt(p);
  B::invntt_tomont(p);
  B::nttunpack(p);
  B::pointwise(p, cp, cp);
  B::template pointwise_acc<4>(p, v4, v4);
  B::template pointwise_acc<5>(p, v5, v5);
  B::template pointwise_acc<7>(p, v7, v7);
  B::reduce(p);
  B::caddq(p);
  { B::chknorm(cp, std::int32_t{}) } -> std::same_as<std::uint32_t>;
  B::template decompose<(kQ - 1) / 88>(p, p);
  B::template decompose<(kQ - 1) / 32>(p, p);
  { B::template make_hint<(kQ - 1) / 88>(p, cp, cp) } -> std::same_as<unsigned>;
  { B::template make_hint<(kQ - 1) / 32>(p, cp, cp) } -> std::same_as<unsigned>;
  B::template use_hint<(kQ - 1) / 88>(p, cp, cp);
  B::template use_hint<(kQ - 1) / 32>(p, cp, cp);
  B::template polyz_unpack<(1 << 17)>(p, in);
  B::template polyz_unpack<(1 << 19)>(p, in);
  B::template polyz_pack<(1 << 17)>(out, cp);
  B::template polyz_pack<(1 << 19)>(out, cp);
  { B::rej_uniform_first(coeffs, in) } -> std::same_as<unsigned>;
  { B::template rej_eta_first<2>(coeffs, in) } -> std::same_as<unsigned>;
  { B::template rej_eta_first<4>(coeffs, in) } -> std::same_as<unsigned>;
  B::challenge_place(p, in, std::uint64_t{}, int{});
  B::hash_streams(static_cast<vesk::fips202::Stream *>(nullptr), std::size_t{});
  B::hash_stream_source(vesk::fips202::StreamSource{});
  B::shake128_init(ctx);
  B::shake128_absorb(ctx, in, std::size_t{});
  B::shake128_finalize(ctx);
  B::shake128_squeeze(out, std::size_t{}, ctx);
  B::shake128_release(ctx);
  B::shake256_init(ctx);
  B::shake256_absorb(ctx, in, std::size_t{});
  B::shake256_finalize(ctx);
  B::shake256_squeeze(out, std::size_t{}, ctx);
  B::shake256_release(ctx);
  B::shake256(out, std::size_t{}, in, std::size_t{});
  B::shake128x4_absorb_once(x4, in, in, in, in, std::size_t{});
  B::shake128x4_squeezeblocks(out, out, out, out, std::size_t{}, x4);
  B::shake128x4_release(x4);
  B::shake256x4_absorb_once(x4, in, in, in, in, std::size_t{});
  B::shake256x4_squeezeblocks(out, out, out, out, std::size_t{}, x4);
  B::shake256x4_release(x4);
};

}  // namespace vesk::mldsa
