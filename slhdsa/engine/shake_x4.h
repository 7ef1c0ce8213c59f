// Four one-block SHAKE256 tweakable hashes of the SHAKE sets at once (F, H, PRF and WOTS+ chain
// steps: PK.seed || ADRS || input, at most 135 bytes), on states held lane-major: row l holds
// lane l of the four states, as one 256-bit vector does. A run of chain steps stays in that form
// (no state is built in memory or transposed between steps), the lanes that are zero or padding
// are known when the code is compiled, and the last round computes only the output lanes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::slhdsa {

// Lane l of the four states, state j in word j.
using LaneRow = std::uint64_t[4];
inline constexpr std::size_t kShakeX4 = 4;

// The rows of a hash input for n-byte values: PK.seed (n/8 rows), the address (four rows: words
// 0-1, 2-3, 4-5 with the type and the key pair, 6-7 with the chain address or tree height and
// the hash address or tree index), then the input.
constexpr std::size_t type_row(std::size_t n) { return n / 8 + 2; }
constexpr std::size_t words_row(std::size_t n) { return n / 8 + 3; }
constexpr std::size_t template_rows(std::size_t n) { return n / 8 + 4; }

// Runs steps >= 1 hashes of the four states: state j hashes its PK.seed and address from
// tmpl[0 .. template_rows(n) - 1] and its input from value[0 .. in_rows - 1] (n/8 rows, or 2n/8
// for H, which takes one step). After each hash but the last the n-byte output is the next input
// and word 7 goes up by one: a WOTS+ chain step (FIPS 205 Algorithm 5). The output (n/8 rows)
// replaces value[0 .. n/8 - 1]. n is 16, 24 or 32. The form is the one the implementation
// selector has in force for the 4-way Keccak (AVX2, or AVX-512VL). Runs only where the processor
// has AVX2.
void shake_x4_steps(const LaneRow *tmpl, LaneRow *value, std::size_t n, std::size_t in_rows,
                    std::uint32_t steps) noexcept;

// Two independent runs of `steps` hashes, each as shake_x4_steps does it (the same in_rows); the
// AVX2 form interleaves them, as one run alone leaves its vector units idle at the start of every
// round.
void shake_x4_steps_pair(const LaneRow *tmpl0, LaneRow *value0, const LaneRow *tmpl1, LaneRow *value1,
                         std::size_t n, std::size_t in_rows, std::uint32_t steps) noexcept;

// Whether shake_x4_steps_pair in the form in force is faster than two runs one after the other.
bool shake_x4_pairs_gain() noexcept;

}  // namespace vesk::slhdsa
