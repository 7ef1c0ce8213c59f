// The Keccak lane layer: independent sponge computations of any FIPS 202 function, run four
// lanes at a time through the 4-way permutation where that is available. Callers (the lattice
// backends) hand over a batch of unrelated hashes and get exactly the single-state results back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::fips202 {

// One independent Keccak sponge computation: absorbs in[0..in_len), pads with the domain byte
// (0x1F SHAKE, 0x06 SHA-3) and squeezes out_len bytes into out. rate in bytes: 168 (SHAKE128),
// 136 (SHAKE256, SHA3-256), 104 (SHA3-384), 72 (SHA3-512).
//
// A sponge may also run over several batches, for a caller whose input comes in pieces (the
// hash of an encapsulation key encoded row by row beside the matrix that gives the rows): with
// `state` set, the stream starts from the 25 lanes there (a sponge that has absorbed whole blocks
// so far; all zero at the start) instead of the empty state. With out_len 0 it then absorbs
// in_len bytes, a whole number of blocks, without padding, and writes the state back there for
// the next piece; with out_len > 0 it is the last piece and finishes as above. Such a state
// holds whatever the input holds: its owner wipes it when that is secret.
struct Stream {
  const std::uint8_t *in;
  std::size_t in_len;
  std::uint8_t *out;
  std::size_t out_len;
  std::uint16_t rate;
  std::uint8_t domain;
  std::uint64_t *state = nullptr;
};

// The streams of the FIPS 202 functions (the SHA-3 ones with their digest lengths).
constexpr Stream shake128_stream(const std::uint8_t *in, std::size_t in_len, std::uint8_t *out,
                                 std::size_t out_len) noexcept {
  return {in, in_len, out, out_len, 168, 0x1F};
}
constexpr Stream shake256_stream(const std::uint8_t *in, std::size_t in_len, std::uint8_t *out,
                                 std::size_t out_len) noexcept {
  return {in, in_len, out, out_len, 136, 0x1F};
}
constexpr Stream sha3_256_stream(const std::uint8_t *in, std::size_t in_len, std::uint8_t *out) noexcept {
  return {in, in_len, out, 32, 136, 0x06};
}
constexpr Stream sha3_512_stream(const std::uint8_t *in, std::size_t in_len, std::uint8_t *out) noexcept {
  return {in, in_len, out, 64, 72, 0x06};
}

// Runs count independent streams four lanes at a time through the 4-way Keccak-f[1600] where the
// implementation selector has the AVX2 lane layer in force (common/impl.h), refilling a lane from the next
// stream when its stream ends; elsewhere one at a time through the single-state permutation. Every output is
// exactly the single-state result. No heap use; the lane states are wiped before return (streams may carry
// secrets). Inputs and outputs of different streams must not overlap each other's outputs.
void hash_streams(Stream *streams, std::size_t count) noexcept;

// The same results, always one stream at a time through the single-state permutation: the
// portable builds' form and the reference of the 4-way one.
void hash_streams_portable(Stream *streams, std::size_t count) noexcept;

// Streams handed out one at a time, for batches whose outputs need not all exist at once. next
// fills in the next stream and returns true, or returns false when none is left (and from then
// on). done is told of each stream, by a copy of it, once the stream has all its output; its in
// and out buffers may then be reused by the streams next hands out after that. At most four
// streams are running, between their next and their done. ready, if given, says how many bytes
// of a running stream's input are there so far (at most in_len; the rest is still being
// written, which the done calls of other streams bring about): a stream waits while its next
// block is incomplete, and the source must see to it that some running stream never waits.
struct StreamSource {
  bool (*next)(void *context, Stream &stream) noexcept;
  void (*done)(void *context, const Stream &stream) noexcept;
  void *context;
  std::size_t (*ready)(void *context, const Stream &stream) noexcept = nullptr;  // null: all there
};

// Runs the streams of a source as hash_streams runs a list of them (four lanes at a time where
// the AVX2 lane layer is in force, a lane refilled as soon as its stream is done), or in the
// portable form with each of the four lanes through the single-state permutation. Every output
// is exactly the single-state result.
void hash_stream_source(const StreamSource &source) noexcept;
void hash_stream_source_portable(const StreamSource &source) noexcept;

}  // namespace vesk::fips202
