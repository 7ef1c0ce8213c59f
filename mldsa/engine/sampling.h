// The FIPS 204 samplers: ExpandA (RejNTTPoly), ExpandS (RejBoundedPoly), ExpandMask and
// SampleInBall, with the fixed four-way batch orders that make both builds hash identically.
// Templates over a parameter set P and an arithmetic backend B (backend.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "mldsa/engine/params.h"
#include "mldsa/engine/poly.h"
#include "mldsa/engine/rejection.h"
#include "mldsa/engine/wipe.h"

namespace mldsa {

inline constexpr std::size_t SHAKE128_RATE = 168;
inline constexpr std::size_t SHAKE256_RATE = 136;
inline constexpr std::size_t UNIFORM_NBLOCKS = 5;  // first squeeze of RejNTTPoly: 840 bytes
inline constexpr std::size_t UNIFORM_BUFBYTES = UNIFORM_NBLOCKS * SHAKE128_RATE;
inline constexpr std::size_t MASK_NBLOCKS = 5;  // ExpandMask: 680 bytes, enough for 640
inline constexpr std::size_t MASK_BUFBYTES = MASK_NBLOCKS * SHAKE256_RATE;

// RejNTTPoly for one 34-byte input rho || j || i (mldsa_ref_poly_uniform).
template <class B>
void poly_uniform(Poly &a, const std::uint8_t seed[SEEDBYTES + 2]) noexcept {
  typename B::ShakeCtx state;
  alignas(32) std::uint8_t buf[UNIFORM_BUFBYTES];
  Wipe wipe_buf(buf, sizeof buf);
  B::shake128_init(&state);
  B::shake128_absorb(&state, seed, SEEDBYTES + 2);
  B::shake128_finalize(&state);
  B::shake128_squeeze(buf, UNIFORM_BUFBYTES, &state);
  unsigned ctr = B::rej_uniform_first(a.coeffs, buf);
  while (ctr < N) {
    B::shake128_squeeze(buf, SHAKE128_RATE, &state);
    ctr = rej_uniform_scalar(a.coeffs, ctr, buf, SHAKE128_RATE);
  }
  B::shake128_release(&state);
}

// Four RejNTTPoly lanes with one four-way SHAKE128 (mldsa_ref_poly_uniform_4x). Lane j gives
// what poly_uniform gives for seeds[j]; short lanes draw one more block at a time, together.
template <class B>
void poly_uniform_4x(Poly *const out[4], const std::uint8_t seeds[4][SEEDBYTES + 2]) noexcept {
  typename B::ShakeX4 state;
  alignas(32) std::uint8_t buf[4][UNIFORM_BUFBYTES];
  Wipe wipe_buf(buf, sizeof buf);
  B::shake128x4_absorb_once(&state, seeds[0], seeds[1], seeds[2], seeds[3], SEEDBYTES + 2);
  B::shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], UNIFORM_NBLOCKS, &state);
  unsigned ctr[4];
  for (int j = 0; j < 4; ++j) ctr[j] = B::rej_uniform_first(out[j]->coeffs, buf[j]);
  while (ctr[0] < N || ctr[1] < N || ctr[2] < N || ctr[3] < N) {
    B::shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], 1, &state);
    for (int j = 0; j < 4; ++j)
      if (ctr[j] < N) ctr[j] = rej_uniform_scalar(out[j]->coeffs, ctr[j], buf[j], SHAKE128_RATE);
  }
  B::shakex4_release(&state);
}

// ExpandA (polyvec_matrix_expand): entry t = i*l + j from rho || j || i, four consecutive t
// per batch; a remainder (ML-DSA-65: t = 28, 29) is sampled one entry at a time. Each entry is
// then put into the backend's NTT-domain order.
template <class P, class B>
void polyvec_matrix_expand(PolyMat<P> &mat, const std::uint8_t rho[SEEDBYTES]) noexcept {
  constexpr int total = P::K * P::L;
  std::uint8_t seeds[4][SEEDBYTES + 2];
  Wipe wipe_seeds(seeds, sizeof seeds);
  auto entry = [&mat](int t) -> Poly * { return &mat.rows[t / P::L].vec[t % P::L]; };
  constexpr int batched = total - total % 4;
  for (int t = 0; t < batched; t += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      std::memcpy(seeds[lane], rho, SEEDBYTES);
      seeds[lane][SEEDBYTES] = static_cast<std::uint8_t>((t + lane) % P::L);
      seeds[lane][SEEDBYTES + 1] = static_cast<std::uint8_t>((t + lane) / P::L);
    }
    Poly *const out[4] = {entry(t), entry(t + 1), entry(t + 2), entry(t + 3)};
    poly_uniform_4x<B>(out, seeds);
  }
  if constexpr (batched < total) {
    for (int t = batched; t < total; ++t) {
      std::memcpy(seeds[0], rho, SEEDBYTES);
      seeds[0][SEEDBYTES] = static_cast<std::uint8_t>(t % P::L);
      seeds[0][SEEDBYTES + 1] = static_cast<std::uint8_t>(t / P::L);
      poly_uniform<B>(*entry(t), seeds[0]);
    }
  }
  for (int i = 0; i < P::K; ++i)
    for (int j = 0; j < P::L; ++j) B::nttunpack(mat.rows[i].vec[j]);
}

// Four RejBoundedPoly lanes from rho' || nonce (2 bytes, little-endian), one four-way SHAKE256
// (poly_uniform_eta_4x). The first squeeze takes 1 block (eta = 2) or 2 blocks (eta = 4).
template <class P, class B>
void poly_uniform_eta_4x(Poly *const out[4], const std::uint8_t rhoprime[CRHBYTES],
                         const std::uint8_t nonces[4]) noexcept {
  constexpr std::size_t first_blocks = P::ETA == 2 ? 1 : 2;
  typename B::ShakeX4 state;
  std::uint8_t seeds[4][CRHBYTES + 2];
  alignas(32) std::uint8_t buf[4][2 * SHAKE256_RATE];
  Wipe wipe_seeds(seeds, sizeof seeds);
  Wipe wipe_buf(buf, sizeof buf);
  for (int j = 0; j < 4; ++j) {
    std::memcpy(seeds[j], rhoprime, CRHBYTES);
    seeds[j][CRHBYTES] = nonces[j];
    seeds[j][CRHBYTES + 1] = 0;
  }
  B::shake256x4_absorb_once(&state, seeds[0], seeds[1], seeds[2], seeds[3], CRHBYTES + 2);
  B::shake256x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], first_blocks, &state);
  unsigned ctr[4];
  for (int j = 0; j < 4; ++j) ctr[j] = B::template rej_eta_first<P::ETA>(out[j]->coeffs, buf[j]);
  while (ctr[0] < N || ctr[1] < N || ctr[2] < N || ctr[3] < N) {
    B::shake256x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], 1, &state);
    for (int j = 0; j < 4; ++j)
      if (ctr[j] < N) ctr[j] = rej_eta_scalar<P::ETA>(out[j]->coeffs, ctr[j], buf[j], SHAKE256_RATE);
  }
  B::shakex4_release(&state);
}

// ExpandS: s1 from nonces 0..l-1, s2 from l..l+k-1, in four-way batches. When l + k leaves
// three over (ML-DSA-65 and -87), the second batch holds three polynomials and a sacrificial
// fourth lane (nonce 255) into the next polynomial, which the following batch overwrites.
template <class P, class B>
void expand_s(PolyVec<P::L> &s1, PolyVec<P::K> &s2, const std::uint8_t rhoprime[CRHBYTES]) noexcept {
  constexpr int total = P::L + P::K;
  static_assert(total % 4 == 0 || total % 4 == 3);
  auto item = [&s1, &s2](int r) -> Poly * { return r < P::L ? &s1.vec[r] : &s2.vec[r - P::L]; };
  auto batch = [&](int first, bool sacrificial_last) {
    Poly *const out[4] = {item(first), item(first + 1), item(first + 2), item(first + 3)};
    const std::uint8_t nonces[4] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first + 1),
                                    static_cast<std::uint8_t>(first + 2),
                                    static_cast<std::uint8_t>(sacrificial_last ? 255 : first + 3)};
    poly_uniform_eta_4x<P, B>(out, rhoprime, nonces);
  };
  int r = 0;
  batch(r, false);
  r += 4;
  if constexpr (total % 4 == 3) {
    batch(r, true);
    r += 3;
  }
  for (; r < total; r += 4) batch(r, false);
}

// ExpandMask for one polynomial: SHAKE256(rho'' || nonce), 5 blocks, decoded as z.
template <class P, class B>
void poly_uniform_gamma1(Poly &a, const std::uint8_t rhopp[CRHBYTES], std::uint16_t nonce) noexcept {
  typename B::ShakeCtx state;
  std::uint8_t seed[CRHBYTES + 2];
  alignas(32) std::uint8_t buf[MASK_BUFBYTES];
  Wipe wipe_seed(seed, sizeof seed);
  Wipe wipe_buf(buf, sizeof buf);
  std::memcpy(seed, rhopp, CRHBYTES);
  seed[CRHBYTES] = static_cast<std::uint8_t>(nonce);
  seed[CRHBYTES + 1] = static_cast<std::uint8_t>(nonce >> 8);
  B::shake256_init(&state);
  B::shake256_absorb(&state, seed, sizeof seed);
  B::shake256_finalize(&state);
  B::shake256_squeeze(buf, MASK_BUFBYTES, &state);
  B::shake256_release(&state);
  B::template polyz_unpack<P::GAMMA1>(a, buf);
}

template <class P, class B>
void poly_uniform_gamma1_4x(Poly *const out[4], const std::uint8_t rhopp[CRHBYTES],
                            const std::uint16_t nonces[4]) noexcept {
  typename B::ShakeX4 state;
  std::uint8_t seeds[4][CRHBYTES + 2];
  alignas(32) std::uint8_t buf[4][MASK_BUFBYTES];
  Wipe wipe_seeds(seeds, sizeof seeds);
  Wipe wipe_buf(buf, sizeof buf);
  for (int j = 0; j < 4; ++j) {
    std::memcpy(seeds[j], rhopp, CRHBYTES);
    seeds[j][CRHBYTES] = static_cast<std::uint8_t>(nonces[j]);
    seeds[j][CRHBYTES + 1] = static_cast<std::uint8_t>(nonces[j] >> 8);
  }
  B::shake256x4_absorb_once(&state, seeds[0], seeds[1], seeds[2], seeds[3], CRHBYTES + 2);
  B::shake256x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], MASK_NBLOCKS, &state);
  B::shakex4_release(&state);
  for (int j = 0; j < 4; ++j) B::template polyz_unpack<P::GAMMA1>(*out[j], buf[j]);
}

// ExpandMask (polyvecl_uniform_gamma1): polynomial r of attempt n uses n*l + r. ML-DSA-44: one
// batch; ML-DSA-65: a batch and a single; ML-DSA-87: r = 0..2 with a sacrificial lane 255 into
// y[3], then r = 3..6.
template <class P, class B>
void polyvecl_uniform_gamma1(PolyVec<P::L> &y, const std::uint8_t rhopp[CRHBYTES],
                             std::uint16_t attempt) noexcept {
  const std::uint16_t base = static_cast<std::uint16_t>(attempt * P::L);
  auto nonce = [base](int r) { return static_cast<std::uint16_t>(base + r); };
  if constexpr (P::L == 4 || P::L == 5) {
    Poly *const out[4] = {&y.vec[0], &y.vec[1], &y.vec[2], &y.vec[3]};
    const std::uint16_t n[4] = {nonce(0), nonce(1), nonce(2), nonce(3)};
    poly_uniform_gamma1_4x<P, B>(out, rhopp, n);
    if constexpr (P::L == 5) poly_uniform_gamma1<P, B>(y.vec[4], rhopp, nonce(4));
  } else {
    static_assert(P::L == 7);
    Poly *const first[4] = {&y.vec[0], &y.vec[1], &y.vec[2], &y.vec[3]};
    const std::uint16_t n1[4] = {nonce(0), nonce(1), nonce(2), 255};
    poly_uniform_gamma1_4x<P, B>(first, rhopp, n1);
    Poly *const second[4] = {&y.vec[3], &y.vec[4], &y.vec[5], &y.vec[6]};
    const std::uint16_t n2[4] = {nonce(3), nonce(4), nonce(5), nonce(6)};
    poly_uniform_gamma1_4x<P, B>(second, rhopp, n2);
  }
}

// SampleInBall (poly_challenge, FIPS 204 Algorithm 29): tau coefficients of +-1. The challenge
// of a rejected attempt is never published, so the accepted positions must not steer memory
// accesses: the swap c[i] := c[j], c[j] := +-1 touches c[0..i] with masks. Only the rejection of
// bytes j > i (discarded candidates) branches.
template <class P, class B>
void poly_challenge(Poly &c, const std::uint8_t *ctilde) noexcept {
  typename B::ShakeCtx state;
  std::uint8_t buf[SHAKE256_RATE];
  Wipe wipe_buf(buf, sizeof buf);
  B::shake256_init(&state);
  B::shake256_absorb(&state, ctilde, P::CTILDEBYTES);
  B::shake256_finalize(&state);
  B::shake256_squeeze(buf, sizeof buf, &state);
  std::uint64_t signs = 0;
  for (int i = 0; i < 8; ++i) signs |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
  std::size_t pos = 8;
  std::memset(c.coeffs, 0, sizeof c.coeffs);
  for (int i = N - P::TAU; i < N; ++i) {
    std::uint32_t j;
    do {
      if (pos >= SHAKE256_RATE) {
        B::shake256_squeeze(buf, sizeof buf, &state);
        pos = 0;
      }
      j = buf[pos++];
    } while (j > static_cast<std::uint32_t>(i));
    const std::int32_t sign = 1 - 2 * static_cast<std::int32_t>(signs & 1);
    signs >>= 1;
    // One masked pass over c[0..i]: collect c[j] and write the sign there. c[i] is still 0,
    // so when j == i the pass collects 0 and the sign is put back below.
    const std::int32_t jj = static_cast<std::int32_t>(j);
    std::int32_t cj = 0;
    for (int k = 0; k <= i; ++k) {
      const std::int32_t here = -static_cast<std::int32_t>(k == jj);
      cj |= c.coeffs[k] & here;
      c.coeffs[k] = (sign & here) | (c.coeffs[k] & ~here);
    }
    const std::int32_t at_i = -static_cast<std::int32_t>(i == jj);
    c.coeffs[i] = cj | (sign & at_i);
  }
  signs = 0;
  B::shake256_release(&state);
}

}  // namespace mldsa
