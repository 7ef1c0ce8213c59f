// The lane scheduler. Each lane follows one stream through the sponge (FIPS 202, Algorithm 8
// with pad10*1): before a permutation an absorbing lane takes its next full block, or its last
// partial block with the padding; after the permutation a padded lane hands out up to one rate
// of output (a stream whose whole input fits in its first block has that block, padding
// included, copied in when it starts). A lane whose stream has all its output takes the next
// stream in the list at once, so streams of different functions and lengths keep all four lanes
// busy until the list runs dry. With a single lane left busy the single-state permutation is
// cheaper than the 4-way one and gives the same state, so the tail of a batch runs on it. A
// stream that carries its own state (a sponge run over several batches, lanes.h) is loaded from
// it when it starts and, when it is an unpadded piece, written back to it when its blocks are in.
#include "fips202/lanes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/impl.h"
#include "common/secure.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "fips202/keccak.h"

namespace vesk::fips202 {

namespace {

// Zeroes n lanes with plain stores. The constant is hidden from the optimizer, which would turn a
// zero loop of this size into a `rep stos`, whose start-up costs more than the stores themselves
// (the lane scheduler zeroes a state for every stream it starts).
inline void zero_lanes(std::uint64_t *lanes, int n) noexcept {
  std::uint64_t zero = 0;
  __asm__("" : "+r"(zero));
  for (int i = 0; i < n; ++i) {
    lanes[i] = zero;
  }
}

// Progress of one stream in one lane.
struct Lane {
  Stream *stream = nullptr;  // null: the lane is idle
  std::size_t absorbed = 0;  // input bytes taken so far
  std::size_t squeezed = 0;  // output bytes handed out so far
  bool padded = false;       // the last block, with the padding, is in the state
};

// A stream with output to squeeze, or an unpadded piece of a sponge with blocks to absorb; the
// others (out_len 0 and nothing to carry on) have nothing to compute.
bool has_work(const Stream &s) noexcept { return s.out_len != 0 || (s.state != nullptr && s.in_len != 0); }

// The whole sponge input of a stream in its first block, padding included, on a zero state: on a
// little-endian machine the state's bytes are the FIPS 202 byte string, so the bytes are copied
// in rather than XORed into zero lanes.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

void load_one_block(std::uint64_t *state, const Stream &s) noexcept {
  auto *bytes = reinterpret_cast<unsigned char *>(state);
  zero_lanes(state, 25);
  if (s.in_len != 0) {
    std::memcpy(bytes, s.in, s.in_len);  // an empty input may have no pointer
  }
  bytes[s.in_len] = s.domain;
  bytes[s.rate - 1u] ^= 0x80;  // domain | 0x80 when in_len == rate - 1
}

// Starts the next stream that has work, from its own state, or from the empty one, with its input
// already in where it fits in the first block. Returns false when the list is exhausted.
bool start_next(Lane &lane, std::uint64_t *state, Stream *streams, std::size_t count,
                std::size_t &next) noexcept {
  while (next < count && !has_work(streams[next])) {
    ++next;
  }
  if (next == count) {
    lane.stream = nullptr;
    return false;
  }
  lane = Lane{&streams[next++], 0, 0, false};
  const Stream &s = *lane.stream;
  if (s.state != nullptr) {
    std::memcpy(state, s.state, 25 * sizeof(std::uint64_t));
  } else if (kLittleEndian && s.in_len < s.rate) {
    load_one_block(state, s);
    lane.absorbed = s.in_len;
    lane.padded = true;
  } else {
    zero_lanes(state, 25);
  }
  return true;
}

// Before a permutation: one input block, or the final partial block with the padding.
void absorb_step(Lane &lane, std::uint64_t *state) noexcept {
  if (lane.padded) {
    return;
  }
  const Stream &s = *lane.stream;
  const std::size_t left = s.in_len - lane.absorbed;
  if (left >= s.rate) {
    keccakf1600_xor_bytes(state, s.in + lane.absorbed, 0, s.rate);
    lane.absorbed += s.rate;
    return;
  }
  const auto tail = static_cast<unsigned>(left);
  const std::uint8_t end = 0x80;
  keccakf1600_xor_bytes(state, s.in + lane.absorbed, 0, tail);
  keccakf1600_xor_bytes(state, &s.domain, tail, 1);
  keccakf1600_xor_bytes(state, &end, s.rate - 1u, 1);  // XOR: domain | 0x80 when tail == rate - 1
  lane.absorbed = s.in_len;
  lane.padded = true;
}

// After a permutation: up to one rate of output once the padding is in. Returns true when the
// stream has all its output, or when an unpadded piece has all its blocks in (its state then
// written back).
bool squeeze_step(Lane &lane, const std::uint64_t *state) noexcept {
  if (!lane.padded) {
    const Stream &s = *lane.stream;
    if (s.out_len != 0 || lane.absorbed != s.in_len) {
      return false;
    }
    std::memcpy(s.state, state, 25 * sizeof(std::uint64_t));
    return true;
  }
  const Stream &s = *lane.stream;
  const auto n = static_cast<unsigned>(std::min<std::size_t>(s.out_len - lane.squeezed, s.rate));
  keccakf1600_extract_bytes(state, s.out + lane.squeezed, 0, n);
  lane.squeezed += n;
  return lane.squeezed == s.out_len;
}

}  // namespace

// One stream at a time: its whole input blocks in one pass of the absorbing permutation (the
// state kept in registers between blocks), then the padded block and the squeeze step by step.
void hash_streams_portable(Stream *streams, std::size_t count) noexcept {
  std::uint64_t state[25];
  Lane lane;
  std::size_t next = 0;
  while (start_next(lane, state, streams, count, next)) {
    const Stream &s = *lane.stream;
    if (!lane.padded) {
      const std::size_t blocks = s.in_len / s.rate;
      keccakf1600_absorb_blocks(state, s.in, blocks, s.rate);
      lane.absorbed = blocks * s.rate;
    }
    if (s.out_len == 0) {  // an unpadded piece: all its blocks are in
      std::memcpy(s.state, state, sizeof state);
      continue;
    }
    do {
      absorb_step(lane, state);
      keccakf1600_permute(state);
    } while (!squeeze_step(lane, state));
  }
  vesk::quick_wipe(state, sizeof state);
}

namespace {

void hash_streams_x4(Stream *streams, std::size_t count) noexcept {
  alignas(32) std::uint64_t states[100];
  Lane lanes[4];
  std::size_t next = 0;
  int busy = 0;
  for (int j = 0; j < 4; ++j) {
    busy += start_next(lanes[j], states + 25 * j, streams, count, next) ? 1 : 0;
  }
  while (busy > 0) {
    int only = -1;
    for (int j = 0; j < 4; ++j) {
      if (lanes[j].stream == nullptr) {
        continue;
      }
      absorb_step(lanes[j], states + 25 * j);
      only = j;
    }
    if (busy == 1) {
      keccakf1600_permute(states + 25 * only);
    } else {
      avx2::keccakf1600x4_permute_wide(states);
    }
    for (int j = 0; j < 4; ++j) {
      if (lanes[j].stream == nullptr || !squeeze_step(lanes[j], states + 25 * j)) {
        continue;
      }
      if (!start_next(lanes[j], states + 25 * j, streams, count, next)) {
        --busy;
      }
    }
  }
  vesk::bulk_wipe(states, sizeof states);
}

// One-block streams (input shorter than the rate, output at most one rate, as the lattice
// PRFs): the whole sponge is one permutation, so a lane needs no progress record. The block is
// built as the scheduler builds a first block (load_one_block) and the output is copied straight
// out of the state.
bool one_block(const Stream *streams, std::size_t count) noexcept {
  if constexpr (!kLittleEndian) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Stream &s = streams[i];
    if (s.in_len >= s.rate || s.out_len == 0 || s.out_len > s.rate || s.state != nullptr) {
      return false;
    }
  }
  return true;
}

void store_one_block(const std::uint64_t *state, const Stream &s) noexcept {
  std::memcpy(s.out, state, s.out_len);
}

void hash_one_block_x4(Stream *streams, std::size_t count) noexcept {
  alignas(32) std::uint64_t states[100];
  std::size_t i = 0;
  for (; i + 2 <= count; i += 4) {
    const std::size_t group = std::min<std::size_t>(4, count - i);
    for (std::size_t j = 0; j < group; ++j) {
      load_one_block(states + 25 * j, streams[i + j]);
    }
    for (std::size_t j = group; j < 4; ++j) {
      zero_lanes(states + 25 * j, 25);  // idle lanes: defined
    }
    avx2::keccakf1600x4_permute_wide(states);
    for (std::size_t j = 0; j < group; ++j) {
      store_one_block(states + 25 * j, streams[i + j]);
    }
  }
  if (i < count) {
    load_one_block(states, streams[i]);
    keccakf1600_permute(states);
    store_one_block(states, streams[i]);
  }
  vesk::bulk_wipe(states, sizeof states);
}

}  // namespace

// A single stream runs the single-state path whatever is in force; from two streams on, the
// variant the selector has in force.
void hash_streams(Stream *streams, std::size_t count) noexcept {
  using impl::Family, impl::Variant;
  if (count <= 1) {
    hash_streams_portable(streams, count);
  } else if (impl::chosen(Family::kLanes) == Variant::kAvx2) {
    impl::record(Family::kLanes, Variant::kAvx2);
    if (one_block(streams, count)) {
      hash_one_block_x4(streams, count);
    } else {
      hash_streams_x4(streams, count);
    }
  } else {
    impl::record(Family::kLanes, Variant::kPortable);
    hash_streams_portable(streams, count);
  }
}

}  // namespace vesk::fips202
