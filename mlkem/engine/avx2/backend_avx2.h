// The AVX2 arithmetic backend of the ML-KEM engine (see ../backend.h for the contract). NTT-domain
// polynomials are kept in the transposed slot order of the native routines; the order changes
// only when matrix entries are sampled and when keys are encoded or decoded. Noise uses one
// 4-way SHAKE256 call per four polynomials.
//
// The members are plain functions that call the native routines (each marked for AVX2 and
// named for it); the type name carries "Avx2" so every template instantiated with it does too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/impl.h"
#include "fips202/lanes.h"
#include "mlkem/engine/backend.h"
#include "mlkem/engine/poly.h"
#include "mlkem/engine/sampling.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/hash.h"

namespace vesk::mlkem {

namespace avx2 {
// Uniform sampling (FIPS 203 Algorithm 7) in standard slot order: three SHAKE128 blocks parsed
// with the vector parser, then one-block top-ups continued with mlk_rej_uniform.
void poly_rej_uniform(Poly &r, const std::uint8_t seed[34]);
void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3, const std::uint8_t seeds[4 * 64]);
// From three squeezed blocks, with the vector parser (see ref::poly_rej_uniform_from_blocks).
void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t blocks[ref::kRejLaneBytes],
                                  const std::uint8_t seed[34]);
// The four PRF outputs with one 4-way SHAKE256, always for four lanes (an unwanted fourth
// result is computed and left to the caller to discard).
void prf_x4(std::uint8_t *const out[4], std::size_t outlen01, std::size_t outlen23,
            const std::uint8_t *const in[4]);
// The message codec with vectors: Decompress_1(ByteDecode_1(msg)) and ByteEncode_1(Compress_1(a)),
// a in [0, q).
void poly_frommsg_avx2(std::int16_t *r, const std::uint8_t msg[kMsgBytes]);
void poly_tomsg_avx2(std::uint8_t msg[kMsgBytes], const std::int16_t *a);
// SamplePolyCBD_2 (128 bytes) and SamplePolyCBD_3 (192 bytes) with vectors.
void poly_cbd2_avx2(std::int16_t *r, const std::uint8_t *buf);
void poly_cbd3_avx2(std::int16_t *r, const std::uint8_t *buf);
}  // namespace avx2

// The product-sums read a vector as K consecutive polynomials and its caches as K consecutive
// caches, all 32-byte aligned.
static_assert(sizeof(PolyVec<4>) == 4 * sizeof(Poly) &&
              sizeof(PolyVecMulcache<4>) == 4 * sizeof(PolyMulcache));
static_assert(alignof(Poly) == 32 && alignof(PolyMulcache) == 32 && sizeof(PolyMulcache) % 32 == 0);

struct Avx2 {
  static constexpr vesk::impl::Variant kVariant = vesk::impl::Variant::kAvx2;  // common/impl.h
  static void poly_ntt(Poly &a) { mlkem_avx2_ntt_avx2(a.coeffs, mlkem_avx2_qdata); }
  static void poly_invntt_tomont(Poly &a) { mlkem_avx2_invntt_avx2(a.coeffs, mlkem_avx2_qdata); }
  static void poly_tomont(Poly &a) { mlkem_avx2_tomont_avx2(a.coeffs); }
  static void poly_reduce(Poly &a) { mlkem_avx2_reduce_avx2(a.coeffs); }
  static void poly_mulcache_compute(PolyMulcache &c, const Poly &a) {
    mlkem_avx2_poly_mulcache_compute_avx2(c.coeffs, a.coeffs, mlkem_avx2_qdata);
  }
  template <int K>
  static void polyvec_basemul_acc_montgomery_cached(Poly &r, const PolyVec<K> &a, const PolyVec<K> &b,
                                                    const PolyVecMulcache<K> &b_cache) {
    static_assert(K >= 2 && K <= 4);
    // The vector and cache members are contiguous: K polynomials of 256, K caches of 128.
    if constexpr (K == 2) {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k2(r.coeffs, a.vec[0].coeffs, b.vec[0].coeffs,
                                                              b_cache.vec[0].coeffs);
    } else if constexpr (K == 3) {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k3(r.coeffs, a.vec[0].coeffs, b.vec[0].coeffs,
                                                              b_cache.vec[0].coeffs);
    } else {
      mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k4(r.coeffs, a.vec[0].coeffs, b.vec[0].coeffs,
                                                              b_cache.vec[0].coeffs);
    }
  }

  static void poly_from_standard_order(Poly &a) { mlkem_avx2_nttunpack_avx2(a.coeffs); }
  static void poly_tobytes(std::uint8_t *out, const Poly &a) { mlkem_avx2_ntttobytes_avx2(out, a.coeffs); }
  static void poly_frombytes(Poly &a, const std::uint8_t *in) { mlkem_avx2_nttfrombytes_avx2(a.coeffs, in); }

  template <int D>
  static void poly_compress(std::uint8_t *out, const Poly &a) {
    static_assert(D == 4 || D == 5 || D == 10 || D == 11);
    if constexpr (D == 4) {
      mlkem_avx2_poly_compress_d4_avx2(out, a.coeffs);
    }
    if constexpr (D == 5) {
      mlkem_avx2_poly_compress_d5_avx2(out, a.coeffs);
    }
    if constexpr (D == 10) {
      mlkem_avx2_poly_compress10_avx2(out, a.coeffs);
    }
    if constexpr (D == 11) {
      mlkem_avx2_poly_compress11_avx2(out, a.coeffs);
    }
  }
  template <int D>
  static void poly_decompress(Poly &a, const std::uint8_t *in) {
    static_assert(D == 4 || D == 5 || D == 10 || D == 11);
    if constexpr (D == 4) {
      mlkem_avx2_poly_decompress_d4_avx2(a.coeffs, in);
    }
    if constexpr (D == 5) {
      mlkem_avx2_poly_decompress_d5_avx2(a.coeffs, in);
    }
    if constexpr (D == 10) {
      mlkem_avx2_poly_decompress10_avx2(a.coeffs, in);
    }
    if constexpr (D == 11) {
      mlkem_avx2_poly_decompress11_avx2(a.coeffs, in);
    }
  }

  static void poly_frommsg(Poly &a, const std::uint8_t *msg) { avx2::poly_frommsg_avx2(a.coeffs, msg); }
  static void poly_tomsg(std::uint8_t *msg, const Poly &a) { avx2::poly_tomsg_avx2(msg, a.coeffs); }

  template <int Eta>
  static void poly_cbd(Poly &r, const std::uint8_t *buf) {
    static_assert(Eta == 2 || Eta == 3);
    if constexpr (Eta == 2) {
      avx2::poly_cbd2_avx2(r.coeffs, buf);
    } else {
      avx2::poly_cbd3_avx2(r.coeffs, buf);
    }
  }

  static void poly_rej_uniform(Poly &r, const std::uint8_t *seed) { avx2::poly_rej_uniform(r, seed); }
  static void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t *blocks, const std::uint8_t *seed) {
    avx2::poly_rej_uniform_from_blocks(r, blocks, seed);
  }
  static void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3, const std::uint8_t *seeds) {
    avx2::poly_rej_uniform_x4(r0, r1, r2, r3, seeds);
  }

  static void sha3_256(std::uint8_t *out, const std::uint8_t *in, std::size_t len) {
    mlkem_avx2_sha3_256(out, in, len);
  }
  static void sha3_512(std::uint8_t *out, const std::uint8_t *in, std::size_t len) {
    mlkem_avx2_sha3_512(out, in, len);
  }
  static void shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *in, std::size_t inlen) {
    mlkem_avx2_shake256(out, outlen, in, inlen);
  }
  // Four lanes at a time through the AVX2 4-way permutation.
  static void hash_streams(vesk::fips202::Stream *streams, std::size_t count) {
    vesk::fips202::hash_streams(streams, count);
  }
  static void prf_x4(std::uint8_t *const out[4], std::size_t outlen01, std::size_t outlen23,
                     const std::uint8_t *const in[4], bool /*lane3_wanted*/) {
    avx2::prf_x4(out, outlen01, outlen23, in);
  }
};

static_assert(Backend<Avx2>);

}  // namespace vesk::mlkem
