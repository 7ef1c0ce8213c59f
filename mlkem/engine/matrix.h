// The public matrix A-hat (FIPS 203 Algorithm 13 line 3 to 7) and the PRF noise of K-PKE,
// over any backend.
#pragma once

#include <cstdint>
#include <cstring>

#include "fips202/lanes.h"
#include "mlkem/engine/backend.h"
#include "mlkem/engine/cbd.h"
#include "mlkem/engine/params.h"
#include "mlkem/engine/sampling.h"
#include "mlkem/engine/wipe.h"

namespace vesk::mlkem {

// Most matrices come with other independent hashes of the same step (H(ek), J(z || c), the key
// generation noise): all of them go to the backend's lane scheduler in one batch.
inline constexpr std::size_t kMaxBatchStreams = 2 * 4;  // other streams beside one matrix

// The SHAKE128 draws of the entries of A-hat (FIPS 203 Algorithm 13 lines 3 to 7) as lane
// streams, a group of consecutive entries at a time: all nine of ML-KEM-768 (no entry left over
// to run alone), eight at a time for ML-KEM-1024 (so that the buffers stay within the stack
// budget of the deepest path). Entry (i, j) of `a` (row-major) is SampleNTT(rho || x || y) with
// (x, y) = (j, i), so that transposed = false gives A-hat and transposed = true its transpose
// (used by encryption). Each stream squeezes the first three SHAKE128 blocks, which give 256
// values for about 99% of the seeds; an entry they do not fill is drawn again by the backend's
// single sampler, which squeezes further blocks of the same SHAKE128 output. Everything here is
// public.
template <class B, int K>
struct MatrixDraw {
  static constexpr int kEntries = K * K;
  static constexpr int kGroup = kEntries <= 9 ? kEntries : 8;
  static_assert(kEntries % kGroup == 0);
  alignas(32) std::uint8_t blocks[kGroup][ref::kRejLaneBytes];
  std::uint8_t seeds[kGroup][kSymBytes + 2];

  // Writes the streams of entries first .. first + count - 1 (count <= kGroup) to out.
  void prepare(int first, int count, const std::uint8_t rho[kSymBytes], bool transposed,
               vesk::fips202::Stream *out) {
    for (int g = 0; g < count; ++g) {
      const int i = (first + g) / K, j = (first + g) % K;
      std::memcpy(seeds[g], rho, kSymBytes);
      seeds[g][kSymBytes] = static_cast<std::uint8_t>(transposed ? i : j);
      seeds[g][kSymBytes + 1] = static_cast<std::uint8_t>(transposed ? j : i);
      out[g] = vesk::fips202::shake128_stream(seeds[g], sizeof seeds[g], blocks[g], ref::kRejBufBytes);
    }
  }

  // Parses the squeezed blocks into those entries, in the backend's NTT order.
  void finish(int first, int count, PolyMat<K> &a) {
    for (int g = 0; g < count; ++g) {
      B::poly_rej_uniform_from_blocks(a.entry(first + g), blocks[g], seeds[g]);
      B::poly_from_standard_order(a.entry(first + g));
    }
  }
};

// Where the extra streams of gen_matrix_with go in the lane scheduler's list: first when they
// are the long ones (H(ek) and J(z || c) take nine or more blocks), so that the three-block
// matrix streams fill the other lanes around them; last when they are one-block streams (the
// noise), which fill the lanes the matrix streams leave at the end.
enum class ExtraStreams { kFirst, kLast };

// Entries begin .. end - 1 (begin < end) of A-hat, or of its transpose, in row-major order,
// together with `extra` other independent streams, which run through the backend's lane
// scheduler with the first group of entries. Kept out of line so that its buffers leave the
// stack before the caller goes on.
template <class B, int K>
__attribute__((noinline)) void gen_matrix_with(PolyMat<K> &a, const std::uint8_t rho[kSymBytes],
                                               bool transposed, const vesk::fips202::Stream *extra,
                                               std::size_t extra_count, int begin = 0, int end = K * K,
                                               ExtraStreams place = ExtraStreams::kFirst) {
  using Draw = MatrixDraw<B, K>;
  struct Work {
    Draw draw;
    vesk::fips202::Stream streams[kMaxBatchStreams + Draw::kGroup];
  } w;
  // The lane buffers and seeds of the entries a group uses (fewer than kGroup when the range is
  // shorter), each wiped once.
  const auto used = static_cast<std::size_t>(end - begin < Draw::kGroup ? end - begin : Draw::kGroup);
  WipeGuard blocks_guard(w.draw.blocks, used * sizeof w.draw.blocks[0]);
  WipeGuard seeds_guard(w.draw.seeds, used * sizeof w.draw.seeds[0]);
  for (int first = begin; first < end; first += Draw::kGroup) {
    const int count = end - first < Draw::kGroup ? end - first : Draw::kGroup;
    const std::size_t extras = first == begin ? extra_count : 0;
    const bool extras_first = place == ExtraStreams::kFirst;
    w.draw.prepare(first, count, rho, transposed, w.streams + (extras_first ? extras : 0));
    vesk::fips202::Stream *const to = w.streams + (extras_first ? 0 : static_cast<std::size_t>(count));
    for (std::size_t n = 0; n < extras; ++n) {
      to[n] = extra[n];
    }
    B::hash_streams(w.streams, extras + static_cast<std::size_t>(count));
    w.draw.finish(first, count, a);
  }
}

// A-hat (transposed = false) or its transpose, on its own.
template <class B, int K>
void gen_matrix(PolyMat<K> &a, const std::uint8_t rho[kSymBytes], bool transposed) {
  gen_matrix_with<B, K>(a, rho, transposed, nullptr, 0);
}

// r_j = SamplePolyCBD(PRF(seed, nonce_j)) for four lanes: lanes 0 and 1 with Eta01, lanes 2 and 3
// with Eta23. r3 may be null (its nonce is then a placeholder). The PRF outputs and the
// extended seeds are wiped.
template <class B, int Eta01, int Eta23>
void poly_getnoise_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                      std::uint8_t nonce0, std::uint8_t nonce1, std::uint8_t nonce2, std::uint8_t nonce3) {
  constexpr std::size_t len01 = 64 * Eta01, len23 = 64 * Eta23;
  constexpr std::size_t cap = len01 > len23 ? len01 : len23;
  struct Work {
    alignas(32) std::uint8_t ext[4][kSymBytes + 1];
    alignas(32) std::uint8_t out[4][cap];
  } w;
  WipeGuard guard(w);
  const std::uint8_t nonces[4] = {nonce0, nonce1, nonce2, nonce3};
  for (int j = 0; j < 4; ++j) {
    std::memcpy(w.ext[j], seed, kSymBytes);
    w.ext[j][kSymBytes] = nonces[j];
  }
  std::uint8_t *const outs[4] = {w.out[0], w.out[1], w.out[2], w.out[3]};
  const std::uint8_t *const ins[4] = {w.ext[0], w.ext[1], w.ext[2], w.ext[3]};
  B::prf_x4(outs, len01, len23, ins, r3 != nullptr);
  B::template poly_cbd<Eta01>(*r0, w.out[0]);
  B::template poly_cbd<Eta01>(*r1, w.out[1]);
  B::template poly_cbd<Eta23>(*r2, w.out[2]);
  if (r3 != nullptr) {
    B::template poly_cbd<Eta23>(*r3, w.out[3]);
  }
}

// The per-set forms: getnoise_eta1_4x (all lanes eta1) and getnoise_eta1122_4x (ML-KEM-512:
// lanes 0, 1 with eta1 = 3, lanes 2, 3 with eta2 = 2).
template <class P, class B>
void poly_getnoise_eta1_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                           std::uint8_t n0, std::uint8_t n1, std::uint8_t n2, std::uint8_t n3) {
  poly_getnoise_4x<B, P::eta1, P::eta1>(r0, r1, r2, r3, seed, n0, n1, n2, n3);
}
template <class P, class B>
void poly_getnoise_eta1122_4x(Poly *r0, Poly *r1, Poly *r2, Poly *r3, const std::uint8_t seed[kSymBytes],
                              std::uint8_t n0, std::uint8_t n1, std::uint8_t n2, std::uint8_t n3) {
  poly_getnoise_4x<B, P::eta1, P::eta2>(r0, r1, r2, r3, seed, n0, n1, n2, n3);
}

// r = SamplePolyCBD_eta2(PRF_eta2(seed, nonce)); wipes its 128-byte output and 33-byte input.
template <class P, class B>
void poly_getnoise_eta2(Poly &r, const std::uint8_t seed[kSymBytes], std::uint8_t nonce) {
  struct Work {
    std::uint8_t ext[kSymBytes + 1];
    std::uint8_t out[64 * P::eta2];
  } w;
  WipeGuard guard(w);
  std::memcpy(w.ext, seed, kSymBytes);
  w.ext[kSymBytes] = nonce;
  B::shake256(w.out, sizeof w.out, w.ext, sizeof w.ext);
  B::template poly_cbd<P::eta2>(r, w.out);
}

}  // namespace vesk::mlkem
