// The portable arithmetic backend of the ML-KEM engine (see backend.h for the contract): the
// standard NTT slot order, scalar routines, single SHAKE256 calls for the noise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/impl.h"
#include "fips202/lanes.h"
#include "mlkem/engine/backend.h"
#include "mlkem/engine/cbd.h"
#include "mlkem/engine/ntt.h"
#include "mlkem/engine/sampling.h"
#include "mlkem/engine/serialize.h"
#include "vesk/hash.h"

namespace vesk::mlkem {

struct Portable {
  // The variant this backend is to the implementation selector (common/impl.h).
  static constexpr vesk::impl::Variant kVariant = vesk::impl::Variant::kPortable;
  static void poly_ntt(Poly &a) { ref::poly_ntt(a); }
  static void poly_invntt_tomont(Poly &a) { ref::poly_invntt_tomont(a); }
  static void poly_tomont(Poly &a) { ref::poly_tomont(a); }
  static void poly_reduce(Poly &a) { ref::poly_reduce(a); }
  static void poly_mulcache_compute(PolyMulcache &c, const Poly &a) { ref::poly_mulcache_compute(c, a); }
  template <int K>
  static void polyvec_basemul_acc_montgomery_cached(Poly &r, const PolyVec<K> &a, const PolyVec<K> &b,
                                                    const PolyVecMulcache<K> &b_cache) {
    ref::polyvec_basemul_acc_montgomery_cached<K>(r, a, b, b_cache);
  }

  // The portable NTT domain is in the standard order already.
  static void poly_from_standard_order(Poly &) {}
  static void poly_tobytes(std::uint8_t *out, const Poly &a) { ref::poly_tobytes(out, a); }
  static void poly_frombytes(Poly &a, const std::uint8_t *in) { ref::poly_frombytes(a, in); }

  template <int D>
  static void poly_compress(std::uint8_t *out, const Poly &a) {
    ref::poly_compress<D>(out, a);
  }
  template <int D>
  static void poly_decompress(Poly &a, const std::uint8_t *in) {
    ref::poly_decompress<D>(a, in);
  }

  static void poly_frommsg(Poly &a, const std::uint8_t *msg) { ref::poly_frommsg(a, msg); }
  static void poly_tomsg(std::uint8_t *msg, const Poly &a) { ref::poly_tomsg(msg, a); }

  template <int Eta>
  static void poly_cbd(Poly &r, const std::uint8_t *buf) {
    ref::poly_cbd<Eta>(r, buf);
  }

  static void poly_rej_uniform(Poly &r, const std::uint8_t *seed) { ref::poly_rej_uniform(r, seed); }
  static void poly_rej_uniform_from_blocks(Poly &r, const std::uint8_t *blocks, const std::uint8_t *seed) {
    ref::poly_rej_uniform_from_blocks(r, blocks, seed);
  }
  static void poly_rej_uniform_x4(Poly &r0, Poly &r1, Poly &r2, Poly &r3, const std::uint8_t *seeds) {
    ref::poly_rej_uniform_x4(r0, r1, r2, r3, seeds);
  }

  static void sha3_256(std::uint8_t *out, const std::uint8_t *in, std::size_t len) {
    mlkem_ref_sha3_256(out, in, len);
  }
  static void sha3_512(std::uint8_t *out, const std::uint8_t *in, std::size_t len) {
    mlkem_ref_sha3_512(out, in, len);
  }
  static void shake256(std::uint8_t *out, std::size_t outlen, const std::uint8_t *in, std::size_t inlen) {
    mlkem_ref_shake256(out, outlen, in, inlen);
  }
  // One stream at a time through the single-state permutation.
  static void hash_streams(vesk::fips202::Stream *streams, std::size_t count) {
    vesk::fips202::hash_streams_portable(streams, count);
  }
  // Single SHAKE256 calls; lane 3 is skipped when its output is not wanted.
  static void prf_x4(std::uint8_t *const out[4], std::size_t outlen01, std::size_t outlen23,
                     const std::uint8_t *const in[4], bool lane3_wanted) {
    const int lanes = lane3_wanted ? 4 : 3;
    for (int j = 0; j < lanes; ++j) {
      mlkem_ref_shake256(out[j], j < 2 ? outlen01 : outlen23, in[j], kSymBytes + 1);
    }
  }
};

static_assert(Backend<Portable>);

}  // namespace vesk::mlkem
