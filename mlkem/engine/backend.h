// What an arithmetic backend of the ML-KEM engine supplies.
//
// K-PKE and the KEM (kpke.h, kem.h) are written once, as templates over a parameter set
// (params.h) and a backend type B. The backend holds everything that a build may implement its
// own way; all protocol logic (K-PKE, the Fujisaki-Okamoto transform, the key checks, implicit
// rejection, constant-time comparison and selection, wiping) stays in the shared templates, so
// that every build gives the same bytes.
//
// A backend is a type with these static members (Poly, PolyMulcache, PolyVec<K> and
// PolyVecMulcache<K> from poly.h; all pointers are caller-owned, nothing is allocated):
//
//   NTT-domain arithmetic. A backend may keep NTT-domain polynomials in its own slot order; the
//   order is invisible outside the backend because every NTT-domain value enters through the
//   sampler or the 12-bit decoder and leaves through the 12-bit encoder.
//     static void poly_ntt(Poly &a);              forward NTT, input in (-q, q), output < 8q
//     static void poly_invntt_tomont(Poly &a);    inverse NTT times R (= 2^16) mod q, any 16-bit
//                                                 input, output in natural order, below 8q
//     static void poly_tomont(Poly &a);           a_i * R mod q, in (-q, q)
//     static void poly_reduce(Poly &a);           canonical representative in [0, q)
//     static void poly_mulcache_compute(PolyMulcache &c, const Poly &a);
//     template <int K> static void polyvec_basemul_acc_montgomery_cached(
//         Poly &r, const PolyVec<K> &a, const PolyVec<K> &b, const PolyVecMulcache<K> &b_cache);
//                                                 r = (sum_k a_k o b_k) * R^-1 mod q, a in [0, 4096),
//                                                 b a forward-NTT output, b_cache its caches
//
//   Ordering and 12-bit encoding (keys are always in the standard FIPS 203 byte layout).
//     static void poly_from_standard_order(Poly &a);  standard NTT slot order -> backend order
//                                                 (identity for the portable backend)
//     static void poly_tobytes(std::uint8_t out[384], const Poly &a);   ByteEncode_12, values in
//                                                 [0, 4096), backend order in, standard bytes out
//     static void poly_frombytes(Poly &a, const std::uint8_t in[384]);  ByteDecode_12, no reduction
//
//   Compression of natural-order polynomials, d in {4, 5, 10, 11}; inputs in [0, q).
//     template <int D> static void poly_compress(std::uint8_t *out, const Poly &a);  32*D bytes
//     template <int D> static void poly_decompress(Poly &a, const std::uint8_t *in);
//
//   Uniform sampling (FIPS 203 Algorithm 7), output in the STANDARD slot order, values in
//   [0, q); the shared gen_matrix applies poly_from_standard_order afterwards. Both wipe their
//   hash states and buffers.
//     static void poly_rej_uniform(Poly &r, const std::uint8_t seed[34]);
//     static void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3,
//                                     const std::uint8_t seeds[4 * 64]);  lane j: 34 bytes at 64j
//     static void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t blocks[512],
//                                              const std::uint8_t seed[34]);
//         the same from the first three SHAKE128 blocks of the seed's stream, already squeezed
//         (504 bytes used; the buffer has 512 so that vector loads stay inside)
//
//   The message codec of K-PKE (natural order; the message is secret).
//     static void poly_frommsg(Poly &a, const std::uint8_t msg[32]);   Decompress_1(ByteDecode_1(msg))
//     static void poly_tomsg(std::uint8_t msg[32], const Poly &a);     ByteEncode_1(Compress_1(a)),
//                                                 a in [0, q)
//
//   Noise (FIPS 203 Algorithm 8), eta in {2, 3}: 64 eta bytes in, coefficients in [-eta, eta].
//     template <int Eta> static void poly_cbd(Poly &r, const std::uint8_t *buf);
//
//   Hashing of the build (H, G, J and the PRF of the noise).
//     static void sha3_256(std::uint8_t out[32], const std::uint8_t *in, std::size_t len);
//     static void sha3_512(std::uint8_t out[64], const std::uint8_t *in, std::size_t len);
//     static void shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *in,
//                          std::size_t inlen);
//     static void hash_streams(vesk::fips202::Stream *streams, std::size_t count);
//         independent sponge computations (fips202/lanes.h): the portable backend one at a
//         time, a vector backend four lanes at a time
//     static void prf_x4(std::uint8_t *const out[4], std::size_t outlen01, std::size_t outlen23,
//                        const std::uint8_t *const in[4], bool lane3_wanted);
//         Four PRF outputs SHAKE256(in_j, outlen) of 33-byte inputs: lanes 0 and 1 need
//         outlen01 bytes, lanes 2 and 3 outlen23 bytes. Every out[j] is a valid buffer of
//         max(outlen01, outlen23) bytes and may be written that far (the caller wipes them).
//         When lane3_wanted is false the fourth result is not used: the portable backend skips
//         that lane, a 4-way backend may compute it and let it be discarded. The portable
//         backend makes single SHAKE256 calls; a vector backend makes one 4-way call.
//
// Everything else (message encoding, addition and subtraction, the vector loops)
// is portable and shared. A backend whose functions use AVX2 carries "Avx2" in its type name so
// that every template instantiated with it does too.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "fips202/lanes.h"
#include "mlkem/engine/poly.h"

namespace vesk::mlkem {

template <class B>
concept Backend = requires(Poly &p, const Poly &cp, PolyMulcache &c, std::uint8_t *out,
                           const std::uint8_t *in, std::uint8_t *const outs[4],
                           const std::uint8_t *const ins[4]) {
  B::poly_ntt(p);
  B::poly_invntt_tomont(p);
  B::poly_tomont(p);
  B::poly_reduce(p);
  B::poly_mulcache_compute(c, cp);
  B::poly_from_standard_order(p);
  B::poly_tobytes(out, cp);
  B::poly_frombytes(p, in);
  B::template poly_compress<4>(out, cp);
  B::template poly_decompress<4>(p, in);
  B::template poly_compress<10>(out, cp);
  B::template poly_decompress<11>(p, in);
  B::poly_frommsg(p, in);
  B::poly_tomsg(out, cp);
  B::template poly_cbd<2>(p, in);
  B::template poly_cbd<3>(p, in);
  B::poly_rej_uniform(p, in);
  B::poly_rej_uniform_x4(p, p, p, p, in);
  B::sha3_256(out, in, std::size_t{});
  B::sha3_512(out, in, std::size_t{});
  B::shake256(out, std::size_t{}, in, std::size_t{});
  B::poly_rej_uniform_from_blocks(p, in, in);
  B::hash_streams(static_cast<vesk::fips202::Stream *>(nullptr), std::size_t{});
  B::prf_x4(outs, std::size_t{}, std::size_t{}, ins, bool{});
};

}  // namespace vesk::mlkem
