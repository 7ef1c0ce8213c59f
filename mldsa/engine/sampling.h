// The FIPS 204 samplers: ExpandA (RejNTTPoly), ExpandS (RejBoundedPoly), ExpandMask and
// SampleInBall, with the fixed four-way batch orders that make both builds hash identically.
// Templates over a parameter set P and an arithmetic backend B (backend.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "common/declassify.h"
#include "fips202/lanes.h"
#include "mldsa/engine/backend.h"
#include "mldsa/engine/params.h"
#include "mldsa/engine/poly.h"
#include "mldsa/engine/rejection.h"
#include "mldsa/engine/wipe.h"

namespace vesk::mldsa {

inline constexpr std::size_t kShake128Rate = 168;
inline constexpr std::size_t kShake256Rate = 136;
inline constexpr std::size_t kUniformBlocks = 5;  // first squeeze of RejNTTPoly: 840 bytes
inline constexpr std::size_t kUniformBufBytes = kUniformBlocks * kShake128Rate;
inline constexpr std::size_t kMaskBlocks = 5;  // ExpandMask: 680 bytes, enough for 640
inline constexpr std::size_t kMaskBufBytes = kMaskBlocks * kShake256Rate;
inline constexpr std::size_t kEtaBufBytes = 2 * kShake256Rate;  // RejBoundedPoly's two blocks

// RejNTTPoly for one 34-byte input rho || j || i (mldsa_ref_poly_uniform).
template <Backend B>
void poly_uniform(Poly &a, const std::uint8_t seed[kSeedBytes + 2]) noexcept {
  typename B::ShakeCtx state;
  alignas(32) std::uint8_t buf[kUniformBufBytes];
  WipeGuard wipe_buf(buf, sizeof buf);
  B::shake128_init(&state);
  B::shake128_absorb(&state, seed, kSeedBytes + 2);
  B::shake128_finalize(&state);
  B::shake128_squeeze(buf, kUniformBufBytes, &state);
  unsigned ctr = B::rej_uniform_first(a.coeffs, buf);
  while (ctr < kN) {
    B::shake128_squeeze(buf, kShake128Rate, &state);
    ctr = rej_uniform_scalar(a.coeffs, ctr, buf, kShake128Rate);
  }
  B::shake128_release(&state);
}

// Four RejNTTPoly lanes with one four-way SHAKE128 (mldsa_ref_poly_uniform_4x). Lane j gives
// what poly_uniform gives for seeds[j]; short lanes draw one more block at a time, together.
template <Backend B>
void poly_uniform_4x(Poly *const out[4], const std::uint8_t seeds[4][kSeedBytes + 2]) noexcept {
  typename B::ShakeX4 state;
  alignas(32) std::uint8_t buf[4][kUniformBufBytes];
  WipeGuard wipe_buf(buf, sizeof buf);
  B::shake128x4_absorb_once(&state, seeds[0], seeds[1], seeds[2], seeds[3], kSeedBytes + 2);
  B::shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], kUniformBlocks, &state);
  unsigned ctr[4];
  for (int j = 0; j < 4; ++j) {
    ctr[j] = B::rej_uniform_first(out[j]->coeffs, buf[j]);
  }
  while (ctr[0] < kN || ctr[1] < kN || ctr[2] < kN || ctr[3] < kN) {
    B::shake128x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], 1, &state);
    for (int j = 0; j < 4; ++j) {
      if (ctr[j] < kN) {
        ctr[j] = rej_uniform_scalar(out[j]->coeffs, ctr[j], buf[j], kShake128Rate);
      }
    }
  }
  B::shake128x4_release(&state);
}

// RejNTTPoly from the first five SHAKE128 blocks of the seed's stream, already squeezed into buf;
// in the (vanishingly rare) case that they do not give 256 values, the entry is drawn again
// with poly_uniform, which continues the same stream. Public data; kept out of line so that the
// rejection decisions stay in a function named for the sampler.
template <Backend B>
__attribute__((noinline)) void poly_uniform_from_blocks(Poly &a, const std::uint8_t buf[kUniformBufBytes],
                                                        const std::uint8_t seed[kSeedBytes + 2]) noexcept {
  if (B::rej_uniform_first(a.coeffs, buf) < kN) {
    poly_uniform<B>(a, seed);
  }
}

// A lane stream source (fips202/lanes.h) over an object with next(Stream &) and done(const
// Stream &), and ready(const Stream &) if it has one.
template <class T>
vesk::fips202::StreamSource stream_source(T &streams) noexcept {
  vesk::fips202::StreamSource source{
      [](void *c, vesk::fips202::Stream &s) noexcept { return static_cast<T *>(c)->next(s); },
      [](void *c, const vesk::fips202::Stream &s) noexcept { static_cast<T *>(c)->done(s); }, &streams};
  if constexpr (requires(T & t, const vesk::fips202::Stream &s) { t.ready(s); }) {
    source.ready = [](void *c, const vesk::fips202::Stream &s) noexcept {
      return static_cast<T *>(c)->ready(s);
    };
  }
  return source;
}

// A fixed list of streams, handed out in order.
class StreamList {
 public:
  StreamList(const vesk::fips202::Stream *streams, std::size_t count) noexcept
      : streams_(streams), count_(count) {}
  bool next(vesk::fips202::Stream &stream) noexcept {
    if (next_ == count_) {
      return false;
    }
    stream = streams_[next_++];
    return true;
  }

 private:
  const vesk::fips202::Stream *streams_;
  std::size_t count_;
  std::size_t next_ = 0;
};

// At most this many streams of one sampler run at once (the four lanes), so a sampler needs
// this many input and output buffers however many streams it hands out. A slot holds one
// running stream's seed and output, and the item (polynomial) they are for.
inline constexpr int kLaneSlots = 4;

template <std::size_t SeedBytes, std::size_t BufBytes>
struct LaneSlots {
  struct Slot {
    alignas(32) std::uint8_t buf[BufBytes];
    std::uint8_t seed[SeedBytes];
    int item = -1;  // -1: free
  };
  Slot slot[kLaneSlots];

  // A free slot for item: one is free whenever a lane asks for a stream (at most four run, and
  // the asking lane's stream is done).
  Slot &take(int item) noexcept {
    int i = 0;
    while (i + 1 < kLaneSlots && slot[i].item >= 0) {
      ++i;
    }
    slot[i].item = item;
    return slot[i];
  }
  // The slot whose output the stream wrote, or null for another sampler's stream.
  Slot *of(const vesk::fips202::Stream &stream) noexcept {
    for (Slot &s : slot) {
      if (s.item >= 0 && stream.out == s.buf) {
        return &s;
      }
    }
    return nullptr;
  }
};

// ExpandA's entries as lane streams: entry t = i*l + j is RejNTTPoly(rho || j || i), five
// SHAKE128 blocks into a free slot, sampled from them (poly_uniform_from_blocks) and put into the
// backend's NTT-domain order as soon as its stream is done. Entries are handed out in order.
template <class P, Backend B>
class MatrixStreams {
 public:
  MatrixStreams(PolyMat<P> &mat, const std::uint8_t rho[kSeedBytes]) noexcept : mat_(mat), rho_(rho) {}

  bool next(vesk::fips202::Stream &stream) noexcept {
    if (next_ == P::k * P::l) {
      return false;
    }
    const int t = next_++;
    auto &slot = slots_.take(t);
    std::memcpy(slot.seed, rho_, kSeedBytes);
    slot.seed[kSeedBytes] = static_cast<std::uint8_t>(t % P::l);
    slot.seed[kSeedBytes + 1] = static_cast<std::uint8_t>(t / P::l);
    stream = vesk::fips202::shake128_stream(slot.seed, kSeedBytes + 2, slot.buf, kUniformBufBytes);
    return true;
  }
  // The entry t whose stream this was, now sampled; -1 for another sampler's stream.
  int done(const vesk::fips202::Stream &stream) noexcept {
    auto *slot = slots_.of(stream);
    if (slot == nullptr) {
      return -1;
    }
    const int t = slot->item;
    Poly &entry = mat_.rows[t / P::l].vec[t % P::l];
    poly_uniform_from_blocks<B>(entry, slot->buf, slot->seed);
    B::nttunpack(entry);
    slot->item = -1;
    return t;
  }

 private:
  PolyMat<P> &mat_;
  const std::uint8_t *rho_;
  int next_ = 0;
  LaneSlots<kSeedBytes + 2, kUniformBufBytes> slots_;
  WipeGuard wipe_slots_{slots_};
};

// ExpandA (polyvec_matrix_expand) with `extra` other independent streams hashed before and
// beside its entries: they go first, being the long ones (tr = H(pk) takes 10 to 20 blocks),
// and the entries pack the lanes around them. Kept out of line so that its buffers leave the
// stack before the caller goes on.
template <class P, Backend B>
__attribute__((noinline)) void polyvec_matrix_expand_with(PolyMat<P> &mat, const std::uint8_t rho[kSeedBytes],
                                                          const vesk::fips202::Stream *extra,
                                                          std::size_t extra_count) noexcept {
  struct Streams {
    StreamList extra;
    MatrixStreams<P, B> matrix;
    bool next(vesk::fips202::Stream &s) noexcept { return extra.next(s) || matrix.next(s); }
    void done(const vesk::fips202::Stream &s) noexcept { matrix.done(s); }
  } streams{{extra, extra_count}, {mat, rho}};
  B::hash_stream_source(stream_source(streams));
}

// ExpandA on its own.
template <class P, Backend B>
void polyvec_matrix_expand(PolyMat<P> &mat, const std::uint8_t rho[kSeedBytes]) noexcept {
  polyvec_matrix_expand_with<P, B>(mat, rho, nullptr, 0);
}

// RejBoundedPoly for one 66-byte input rho' || nonce from the first two SHAKE256 blocks of its
// stream, already squeezed into buf (544 candidates, of which 15/16 pass for eta = 2 and 9/16
// for eta = 4: almost never fewer than 256); should they not suffice, the stream is run again
// and continued past them. Kept out of line so that the rejection decisions stay in a function
// named for the sampler.
template <class P, Backend B>
__attribute__((noinline)) void poly_uniform_eta_from_blocks(Poly &a, const std::uint8_t buf[kEtaBufBytes],
                                                            const std::uint8_t seed[kCrhBytes + 2]) noexcept {
  unsigned ctr = B::template rej_eta_first<P::eta>(a.coeffs, buf);
  if constexpr (P::eta == 2) {  // rej_eta_first takes one block for eta = 2
    ctr = rej_eta_scalar<P::eta>(a.coeffs, ctr, buf + kShake256Rate, kShake256Rate);
  }
  if (ctr < kN) {
    typename B::ShakeCtx state;
    alignas(32) std::uint8_t more[kShake256Rate];
    WipeGuard wipe_more(more, sizeof more);
    B::shake256_init(&state);
    B::shake256_absorb(&state, seed, kCrhBytes + 2);
    B::shake256_finalize(&state);
    for (std::size_t skip = 0; skip < kEtaBufBytes; skip += kShake256Rate) {
      B::shake256_squeeze(more, kShake256Rate, &state);
    }
    while (ctr < kN) {
      B::shake256_squeeze(more, kShake256Rate, &state);
      ctr = rej_eta_scalar<P::eta>(a.coeffs, ctr, more, kShake256Rate);
    }
    B::shake256_release(&state);
  }
}

// ExpandS as lane streams: s1 from nonces 0..l-1, s2 from l..l+k-1, each RejBoundedPoly(rho' ||
// nonce) over two SHAKE256 blocks into a free slot, sampled from them
// (poly_uniform_eta_from_blocks) as soon as its stream is done. Its slots hold secrets and are
// wiped.
template <class P, Backend B>
class SecretStreams {
 public:
  SecretStreams(PolyVec<P::l> &s1, PolyVec<P::k> &s2, const std::uint8_t rhoprime[kCrhBytes]) noexcept
      : s1_(s1), s2_(s2), rhoprime_(rhoprime) {}

  bool next(vesk::fips202::Stream &stream) noexcept {
    if (next_ == P::l + P::k) {
      return false;
    }
    const int r = next_++;
    auto &slot = slots_.take(r);
    std::memcpy(slot.seed, rhoprime_, kCrhBytes);
    slot.seed[kCrhBytes] = static_cast<std::uint8_t>(r);
    slot.seed[kCrhBytes + 1] = 0;
    stream = vesk::fips202::shake256_stream(slot.seed, kCrhBytes + 2, slot.buf, kEtaBufBytes);
    return true;
  }
  // The polynomial r (s1 below l, then s2) whose stream this was, now sampled; -1 for another
  // sampler's stream.
  int done(const vesk::fips202::Stream &stream) noexcept {
    auto *slot = slots_.of(stream);
    if (slot == nullptr) {
      return -1;
    }
    const int r = slot->item;
    poly_uniform_eta_from_blocks<P, B>(r < P::l ? s1_.vec[r] : s2_.vec[r - P::l], slot->buf, slot->seed);
    slot->item = -1;
    return r;
  }

 private:
  PolyVec<P::l> &s1_;
  PolyVec<P::k> &s2_;
  const std::uint8_t *rhoprime_;
  int next_ = 0;
  LaneSlots<kCrhBytes + 2, kEtaBufBytes> slots_;
  WipeGuard wipe_slots_{slots_};
};

// ExpandS on its own: s1 and s2 from rho'.
template <class P, Backend B>
__attribute__((noinline)) void expand_s(PolyVec<P::l> &s1, PolyVec<P::k> &s2,
                                        const std::uint8_t rhoprime[kCrhBytes]) noexcept {
  struct Streams {
    SecretStreams<P, B> secrets;
    bool next(vesk::fips202::Stream &s) noexcept { return secrets.next(s); }
    void done(const vesk::fips202::Stream &s) noexcept { secrets.done(s); }
  } streams{{s1, s2, rhoprime}};
  B::hash_stream_source(stream_source(streams));
}

// ExpandS and ExpandA (FIPS 204 Algorithm 6 lines 3 and 4) as one batch of lane streams, the
// short ExpandS streams first so that the matrix entries fill the lanes to the end.
template <class P, Backend B>
__attribute__((noinline)) void expand_s_and_a(PolyVec<P::l> &s1, PolyVec<P::k> &s2, PolyMat<P> &mat,
                                              const std::uint8_t rhoprime[kCrhBytes],
                                              const std::uint8_t rho[kSeedBytes]) noexcept {
  struct Streams {
    SecretStreams<P, B> secrets;
    MatrixStreams<P, B> matrix;
    bool next(vesk::fips202::Stream &s) noexcept { return secrets.next(s) || matrix.next(s); }
    void done(const vesk::fips202::Stream &s) noexcept {
      if (matrix.done(s) < 0) {
        secrets.done(s);
      }
    }
  } streams{{s1, s2, rhoprime}, {mat, rho}};
  B::hash_stream_source(stream_source(streams));
}

// ExpandMask for one polynomial: SHAKE256(rho'' || nonce), 5 blocks, decoded as z.
template <class P, Backend B>
void poly_uniform_gamma1(Poly &a, const std::uint8_t rhopp[kCrhBytes], std::uint16_t nonce) noexcept {
  typename B::ShakeCtx state;
  std::uint8_t seed[kCrhBytes + 2];
  alignas(32) std::uint8_t buf[kMaskBufBytes];
  WipeGuard wipe_seed(seed, sizeof seed);
  WipeGuard wipe_buf(buf, sizeof buf);
  std::memcpy(seed, rhopp, kCrhBytes);
  seed[kCrhBytes] = static_cast<std::uint8_t>(nonce);
  seed[kCrhBytes + 1] = static_cast<std::uint8_t>(nonce >> 8);
  B::shake256_init(&state);
  B::shake256_absorb(&state, seed, sizeof seed);
  B::shake256_finalize(&state);
  B::shake256_squeeze(buf, kMaskBufBytes, &state);
  B::shake256_release(&state);
  B::template polyz_unpack<P::gamma1>(a, buf);
}

template <class P, Backend B>
void poly_uniform_gamma1_4x(Poly *const out[4], const std::uint8_t rhopp[kCrhBytes],
                            const std::uint16_t nonces[4]) noexcept {
  typename B::ShakeX4 state;
  std::uint8_t seeds[4][kCrhBytes + 2];
  alignas(32) std::uint8_t buf[4][kMaskBufBytes];
  WipeGuard wipe_seeds(seeds, sizeof seeds);
  WipeGuard wipe_buf(buf, sizeof buf);
  for (int j = 0; j < 4; ++j) {
    std::memcpy(seeds[j], rhopp, kCrhBytes);
    seeds[j][kCrhBytes] = static_cast<std::uint8_t>(nonces[j]);
    seeds[j][kCrhBytes + 1] = static_cast<std::uint8_t>(nonces[j] >> 8);
  }
  B::shake256x4_absorb_once(&state, seeds[0], seeds[1], seeds[2], seeds[3], kCrhBytes + 2);
  B::shake256x4_squeezeblocks(buf[0], buf[1], buf[2], buf[3], kMaskBlocks, &state);
  B::shake256x4_release(&state);
  for (int j = 0; j < 4; ++j) {
    B::template polyz_unpack<P::gamma1>(*out[j], buf[j]);
  }
}

// ExpandMask (polyvecl_uniform_gamma1): polynomial r of attempt n uses n*l + r. ML-DSA-44: one
// batch; ML-DSA-65: a batch and a single; ML-DSA-87: r = 0..2 with a sacrificial lane 255 into
// y[3], then r = 3..6.
template <class P, Backend B>
void polyvecl_uniform_gamma1(PolyVec<P::l> &y, const std::uint8_t rhopp[kCrhBytes],
                             std::uint16_t attempt) noexcept {
  const std::uint16_t base = static_cast<std::uint16_t>(attempt * P::l);
  auto nonce = [base](int r) { return static_cast<std::uint16_t>(base + r); };
  if constexpr (P::l == 4 || P::l == 5) {
    Poly *const out[4] = {&y.vec[0], &y.vec[1], &y.vec[2], &y.vec[3]};
    const std::uint16_t n[4] = {nonce(0), nonce(1), nonce(2), nonce(3)};
    poly_uniform_gamma1_4x<P, B>(out, rhopp, n);
    if constexpr (P::l == 5) {
      poly_uniform_gamma1<P, B>(y.vec[4], rhopp, nonce(4));
    }
  } else {
    static_assert(P::l == 7);
    Poly *const first[4] = {&y.vec[0], &y.vec[1], &y.vec[2], &y.vec[3]};
    const std::uint16_t n1[4] = {nonce(0), nonce(1), nonce(2), 255};
    poly_uniform_gamma1_4x<P, B>(first, rhopp, n1);
    Poly *const second[4] = {&y.vec[3], &y.vec[4], &y.vec[5], &y.vec[6]};
    const std::uint16_t n2[4] = {nonce(3), nonce(4), nonce(5), nonce(6)};
    poly_uniform_gamma1_4x<P, B>(second, rhopp, n2);
  }
}

// ExpandMask over the consecutive attempts of one signature. For l = 5 (ML-DSA-65) the fifth
// polynomial of an attempt would run alone through the lanes after the other four; instead the
// fifth polynomials of four consecutive attempts are drawn in the same batch as the first four
// polynomials of the first of them, and the other three are kept for the next attempts (an
// attempt outside the kept range starts a new batch). Every y is exactly what
// polyvecl_uniform_gamma1 gives. For l = 4 and 7 it is polyvecl_uniform_gamma1. Holds secret
// masks: its owner wipes it.
template <class P, Backend B>
struct MaskSampler {
  Poly fifth[P::l == 5 ? 4 : 1];  // kept only for l = 5
  int first = -1;                 // the attempt whose fifth polynomial is fifth[0]; -1 before the first batch

  // Out of line, so that the batch buffers are on the stack only while it runs.
  __attribute__((noinline)) void expand(PolyVec<P::l> &y, const std::uint8_t rhopp[kCrhBytes],
                                        std::uint16_t attempt) noexcept {
    if constexpr (P::l != 5) {
      polyvecl_uniform_gamma1<P, B>(y, rhopp, attempt);
    } else {
      auto nonce = [](int a, int r) { return static_cast<std::uint16_t>(a * P::l + r); };
      if (first >= 0 && attempt >= first && attempt < first + 4) {
        Poly *const out[4] = {&y.vec[0], &y.vec[1], &y.vec[2], &y.vec[3]};
        const std::uint16_t n[4] = {nonce(attempt, 0), nonce(attempt, 1), nonce(attempt, 2),
                                    nonce(attempt, 3)};
        poly_uniform_gamma1_4x<P, B>(out, rhopp, n);
        y.vec[4] = fifth[attempt - first];
        return;
      }
      struct Work {
        std::uint8_t seeds[8][kCrhBytes + 2];
        alignas(32) std::uint8_t buf[8][kMaskBufBytes];
        vesk::fips202::Stream streams[8];
      } w;
      WipeGuard wipe(w);
      // Streams 0..3: polynomials 0..3 of this attempt; 4..7: polynomial 4 of attempts
      // attempt .. attempt + 3.
      for (int k = 0; k < 8; ++k) {
        const std::uint16_t n = k < 4 ? nonce(attempt, k) : nonce(attempt + (k - 4), 4);
        std::memcpy(w.seeds[k], rhopp, kCrhBytes);
        w.seeds[k][kCrhBytes] = static_cast<std::uint8_t>(n);
        w.seeds[k][kCrhBytes + 1] = static_cast<std::uint8_t>(n >> 8);
        w.streams[k] = vesk::fips202::shake256_stream(w.seeds[k], kCrhBytes + 2, w.buf[k], kMaskBufBytes);
      }
      B::hash_streams(w.streams, 8);
      for (int k = 0; k < 4; ++k) {
        B::template polyz_unpack<P::gamma1>(y.vec[k], w.buf[k]);
      }
      for (int k = 0; k < 4; ++k) {
        B::template polyz_unpack<P::gamma1>(fifth[k], w.buf[4 + k]);
      }
      y.vec[4] = fifth[0];
      first = attempt;
    }
  }
};

// The loop of SampleInBall (FIPS 204 Algorithm 29) over SHAKE256(c~), whose first block is
// given: signs from its first 8 bytes, then one candidate byte j at a time, rejected while
// j > i; place(c, i, j, sign) performs lines 6 and 7 for each accepted j. Further blocks, rarely
// needed, come from a fresh SHAKE256 of c~ whose first block is skipped. Only the rejection of
// candidates (discarded) decides a branch here.
template <class P, Backend B, class Place>
void sample_in_ball(Poly &c, const std::uint8_t *ctilde, const std::uint8_t first_block[kShake256Rate],
                    Place place) noexcept {
  typename B::ShakeCtx state;
  bool more = false;  // state holds SHAKE256(c~) past the first block
  std::uint8_t buf[kShake256Rate];
  WipeGuard wipe_buf(buf, sizeof buf);
  std::memcpy(buf, first_block, sizeof buf);
  std::uint64_t signs = 0;
  for (int i = 0; i < 8; ++i) {
    signs |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
  }
  std::size_t pos = 8;
  std::memset(c.coeffs, 0, sizeof c.coeffs);
  for (int i = kN - P::tau; i < kN; ++i) {
    std::uint32_t j;
    do {
      if (pos >= kShake256Rate) {
        if (!more) {
          B::shake256_init(&state);
          B::shake256_absorb(&state, ctilde, P::kCtildeBytes);
          B::shake256_finalize(&state);
          B::shake256_squeeze(buf, sizeof buf, &state);  // the first block again
          more = true;
        }
        B::shake256_squeeze(buf, sizeof buf, &state);
        pos = 0;
      }
      j = buf[pos++];
    } while (vesk::ct::declassified(j > static_cast<std::uint32_t>(i)));  // a discarded candidate
    place(c, i, static_cast<std::int32_t>(j), 1 - 2 * static_cast<std::int32_t>(signs & 1));
    signs >>= 1;
  }
  signs = 0;
  if (more) {
    B::shake256_release(&state);
  }
}

// SampleInBall for signing (poly_challenge). The challenge of a rejected attempt is never
// published, so the accepted positions must not steer memory accesses: the loop only records
// each accepted j (by its step, a public index) and the sign bits, and the backend's
// challenge_place performs all the swaps c[i] := c[j], c[j] := +-1 with masked passes.
template <class P, Backend B>
void poly_challenge(Poly &c, const std::uint8_t *ctilde) noexcept {
  struct Work {
    std::uint8_t first_block[kShake256Rate];
    std::uint8_t positions[P::tau];
    std::uint64_t signs;
  } w;
  WipeGuard wipe_work(w);
  w.signs = 0;
  B::shake256(w.first_block, sizeof w.first_block, ctilde, P::kCtildeBytes);
  sample_in_ball<P, B>(c, ctilde, w.first_block, [&w](Poly &, int i, std::int32_t j, std::int32_t sign) {
    const int step = i - (kN - P::tau);
    w.positions[step] = static_cast<std::uint8_t>(j);
    w.signs |= static_cast<std::uint64_t>((1 - sign) >> 1) << step;
  });
  B::challenge_place(c, w.positions, w.signs, P::tau);
}

// SampleInBall for verification, where c~ and the challenge are public: the plain swap with
// direct indexing. first_block holds the first SHAKE256 block of c~, already squeezed
// (verification hashes it beside the matrix).
template <class P, Backend B>
void poly_challenge_public(Poly &c, const std::uint8_t *ctilde,
                           const std::uint8_t first_block[kShake256Rate]) noexcept {
  sample_in_ball<P, B>(c, ctilde, first_block, [](Poly &p, int i, std::int32_t j, std::int32_t sign) {
    p.coeffs[i] = p.coeffs[j];
    p.coeffs[j] = sign;
  });
}

}  // namespace vesk::mldsa
