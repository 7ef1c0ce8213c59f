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
// Streams come from a list or from a caller's source (lanes.h), which hands them out one at a time
// and may still be writing their input: a lane whose next block is not all there waits.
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
  std::size_t ready = 0;     // input bytes known to be there (asked again only when short)
};

// The streams of a batch as the lane loops take them: from an array (nothing to report when a
// stream ends) or from a caller's StreamSource (each stream copied into the lane that runs it,
// and reported done once it has all its output).
class ArrayFeed {
 public:
  ArrayFeed(Stream *streams, std::size_t count) noexcept : streams_(streams), count_(count) {}
  Stream *next(int) noexcept { return next_ < count_ ? &streams_[next_++] : nullptr; }
  void done(const Stream &) noexcept {}
  static std::size_t ready(const Stream &s) noexcept { return s.in_len; }

 private:
  Stream *streams_;
  std::size_t count_;
  std::size_t next_ = 0;
};

class SourceFeed {
 public:
  explicit SourceFeed(const StreamSource &source) noexcept : source_(source) {}
  Stream *next(int lane) noexcept {
    return source_.next(source_.context, held_[lane]) ? &held_[lane] : nullptr;
  }
  void done(const Stream &s) noexcept { source_.done(source_.context, s); }
  std::size_t ready(const Stream &s) noexcept {
    return source_.ready != nullptr ? source_.ready(source_.context, s) : s.in_len;
  }

 private:
  const StreamSource &source_;
  Stream held_[4] = {};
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

// Starts the next stream that has work in lane j (the others are done at once): from its own
// state, or from the empty one, with its input already in where it fits in the first block and is
// all there. Returns false when the feed is exhausted.
template <class Feed>
bool start_next(Lane &lane, std::uint64_t *state, Feed &feed, int j) noexcept {
  Stream *s = feed.next(j);
  while (s != nullptr && !has_work(*s)) {
    feed.done(*s);
    s = feed.next(j);
  }
  lane.stream = s;
  if (s == nullptr) {
    return false;
  }
  lane = Lane{s, 0, 0, false, 0};
  if (s->state != nullptr) {
    std::memcpy(state, s->state, 25 * sizeof(std::uint64_t));
  } else if (kLittleEndian && s->in_len < s->rate && feed.ready(*s) >= s->in_len) {
    load_one_block(state, *s);
    lane.absorbed = lane.ready = s->in_len;
    lane.padded = true;
  } else {
    zero_lanes(state, 25);
  }
  return true;
}

// Before a permutation: one input block, or the final partial block with the padding. Returns
// false, taking nothing, when the block's input is not all there yet (the lane waits).
template <class Feed>
bool absorb_step(Lane &lane, std::uint64_t *state, Feed &feed) noexcept {
  if (lane.padded) {
    return true;
  }
  const Stream &s = *lane.stream;
  const std::size_t left = s.in_len - lane.absorbed;
  const std::size_t want = left >= s.rate ? lane.absorbed + s.rate : s.in_len;
  if (lane.ready < want) {
    lane.ready = feed.ready(s);
    if (lane.ready < want) {
      return false;
    }
  }
  if (left >= s.rate) {
    keccakf1600_xor_bytes(state, s.in + lane.absorbed, 0, s.rate);
    lane.absorbed += s.rate;
    return true;
  }
  const auto tail = static_cast<unsigned>(left);
  const std::uint8_t end = 0x80;
  keccakf1600_xor_bytes(state, s.in + lane.absorbed, 0, tail);
  keccakf1600_xor_bytes(state, &s.domain, tail, 1);
  keccakf1600_xor_bytes(state, &end, s.rate - 1u, 1);  // XOR: domain | 0x80 when tail == rate - 1
  lane.absorbed = s.in_len;
  lane.padded = true;
  return true;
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

namespace {

// One stream at a time (the portable form over a list, whose input is all there): its whole input
// blocks in one pass of the absorbing permutation (the state kept in registers between blocks),
// then the padded block and the squeeze step by step.
template <class Feed>
void run_portable(Feed &feed) noexcept {
  std::uint64_t state[25];
  Lane lane;
  while (start_next(lane, state, feed, 0)) {
    const Stream &s = *lane.stream;
    if (!lane.padded) {
      const std::size_t blocks = s.in_len / s.rate;
      keccakf1600_absorb_blocks(state, s.in, blocks, s.rate);
      lane.absorbed = blocks * s.rate;
    }
    if (s.out_len == 0) {  // an unpadded piece: all its blocks are in
      std::memcpy(s.state, state, sizeof state);
      feed.done(s);
      continue;
    }
    do {
      absorb_step(lane, state, feed);
      keccakf1600_permute(state);
    } while (!squeeze_step(lane, state));
    feed.done(*lane.stream);
  }
  vesk::quick_wipe(state, sizeof state);
}

// Four lanes, each refilled from the feed as soon as its stream is done. Wide: the lanes that
// can take a step go through one 4-way permutation (a waiting lane's state is set aside and put
// back; a lone running lane takes the single-state permutation); otherwise each running lane
// takes the single-state permutation (the portable form of a source, whose streams may wait on
// one another). A stream waits while its next input block is not there; the streams of the other
// lanes make it come, so at least one lane always runs.
template <bool Wide, class Feed>
void run_lanes(Feed &feed) noexcept {
  alignas(32) std::uint64_t states[100];
  std::uint64_t aside[100];  // the states of waiting lanes over a 4-way permutation
  bool set_aside = false;
  Lane lanes[4];
  int busy = 0;
  for (int j = 0; j < 4; ++j) {
    busy += start_next(lanes[j], states + 25 * j, feed, j) ? 1 : 0;
  }
  while (busy > 0) {
    bool runs[4] = {};
    int running = 0;
    for (int j = 0; j < 4; ++j) {
      if (lanes[j].stream != nullptr && absorb_step(lanes[j], states + 25 * j, feed)) {
        runs[j] = true;
        ++running;
      }
    }
    if (running == 0) {
      __builtin_trap();  // every stream waits on input none of them will bring: a broken source
    }
    if (!Wide || running == 1) {
      for (int j = 0; j < 4; ++j) {
        if (runs[j]) {
          keccakf1600_permute(states + 25 * j);
        }
      }
    } else {
      for (int j = 0; j < 4; ++j) {
        if (lanes[j].stream != nullptr && !runs[j]) {
          std::memcpy(aside + 25 * j, states + 25 * j, 25 * sizeof(std::uint64_t));
          set_aside = true;
        }
      }
      avx2::keccakf1600x4_permute_wide(states);
      for (int j = 0; j < 4; ++j) {
        if (lanes[j].stream != nullptr && !runs[j]) {
          std::memcpy(states + 25 * j, aside + 25 * j, 25 * sizeof(std::uint64_t));
        }
      }
    }
    for (int j = 0; j < 4; ++j) {
      if (!runs[j] || !squeeze_step(lanes[j], states + 25 * j)) {
        continue;
      }
      feed.done(*lanes[j].stream);
      if (!start_next(lanes[j], states + 25 * j, feed, j)) {
        --busy;
      }
    }
  }
  vesk::bulk_wipe(states, sizeof states);
  if (set_aside) {
    vesk::bulk_wipe(aside, sizeof aside);
  }
}

}  // namespace

void hash_streams_portable(Stream *streams, std::size_t count) noexcept {
  ArrayFeed feed(streams, count);
  run_portable(feed);
}

void hash_stream_source_portable(const StreamSource &source) noexcept {
  SourceFeed feed(source);
  run_lanes<false>(feed);
}

namespace {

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
      ArrayFeed feed(streams, count);
      run_lanes<true>(feed);
    }
  } else {
    impl::record(Family::kLanes, Variant::kPortable);
    hash_streams_portable(streams, count);
  }
}

// A source runs as hash_streams runs more than one stream (the one-block form aside).
void hash_stream_source(const StreamSource &source) noexcept {
  using impl::Family, impl::Variant;
  SourceFeed feed(source);
  if (impl::chosen(Family::kLanes) == Variant::kAvx2) {
    impl::record(Family::kLanes, Variant::kAvx2);
    run_lanes<true>(feed);
  } else {
    impl::record(Family::kLanes, Variant::kPortable);
    run_lanes<false>(feed);
  }
}

}  // namespace vesk::fips202
