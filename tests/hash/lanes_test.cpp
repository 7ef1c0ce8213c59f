// The Keccak lane scheduler against the single-state sponge: batches that mix every function
// (SHAKE128, SHAKE256, SHA3-256, SHA3-384, SHA3-512 and odd output lengths of each), inputs and
// outputs that straddle the rate, lanes that finish at different blocks and are refilled while
// others run on, sponges carried over several batches, on the 4-way path and with the portable
// variants in force.
#include "fips202/lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "common/impl.h"
#include "fips202/shake.h"
#include "openssl_ref.h"

namespace {

using vesk::fips202::Stream;
using vesk::test::Bytes;
using vesk::test::random_bytes;

struct Function {
  std::uint16_t rate;
  std::uint8_t domain;
};
constexpr Function kFunctions[] = {{168, 0x1F}, {136, 0x1F}, {136, 0x06}, {104, 0x06}, {72, 0x06}};

// The single-state sponge: absorb-once, then the incremental squeeze from a full block.
Bytes single_state(const Function &f, const Bytes &in, std::size_t out_len) {
  std::uint64_t state[25];
  vesk::fips202::mlk_keccak_absorb_once(state, f.rate, in.data(), in.size(), f.domain);
  std::uint32_t pos = f.rate;
  Bytes out(out_len);
  vesk::fips202::incremental_squeeze(out.data(), out_len, state, &pos, f.rate);
  return out;
}

// Lengths around the block edges of a rate, and a few blocks further.
std::vector<std::size_t> edge_lengths(std::size_t rate) {
  return {0, 1, rate - 1, rate, rate + 1, 2 * rate - 1, 2 * rate, 3 * rate + 5};
}

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardLen = 8;

// One case of a batch: its function, its input and room for its output followed by guard bytes.
struct Case {
  Function f;
  Bytes in;
  std::size_t out_len;
  Bytes out;
};

// Runs the batch through hash_streams and checks every output against the single-state sponge
// and every guard byte behind it.
void run_and_check(std::vector<Case> &cases) {
  std::vector<Stream> streams;
  for (Case &c : cases) {
    c.out.assign(c.out_len + kGuardLen, kGuard);
    streams.push_back({c.in.data(), c.in.size(), c.out.data(), c.out_len, c.f.rate, c.f.domain});
  }
  vesk::fips202::hash_streams(streams.data(), streams.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case &c = cases[i];
    ASSERT_EQ(Bytes(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.out_len)),
              single_state(c.f, c.in, c.out_len))
        << "stream " << i << " of " << cases.size() << ": rate " << c.f.rate << ", domain " << int{c.f.domain}
        << ", input " << c.in.size() << ", output " << c.out_len;
    ASSERT_EQ(Bytes(c.out.end() - kGuardLen, c.out.end()), Bytes(kGuardLen, kGuard))
        << "stream " << i << " wrote past its output";
  }
}

// Parameter: whether the portable variants are in force (the single-state path) or the selector's
// own choice (the 4-way path where the processor has AVX2).
class HashStreams : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      selection_.portable();
    }
  }
  vesk::impl::ScopedSelection selection_;
  std::mt19937_64 rng{0x1a4e'5000};
};

// Every function with every input edge length and every output edge length, in one batch per
// function and input length: each lane sees its stream end at a different block.
TEST_P(HashStreams, EveryFunctionAndEdgeLength) {
  for (const Function &f : kFunctions) {
    for (std::size_t in_len : edge_lengths(f.rate)) {
      std::vector<Case> cases;
      for (std::size_t out_len : edge_lengths(f.rate)) {
        cases.push_back({f, random_bytes(rng, in_len), out_len, {}});
      }
      run_and_check(cases);
    }
  }
}

// Random batches of every size from 1 to 13 (every remainder modulo 4, several refills), with
// functions, input and output lengths drawn independently for each stream.
TEST_P(HashStreams, RandomMixedBatches) {
  for (int round = 0; round < 40; ++round) {
    const std::size_t count = 1 + static_cast<std::size_t>(round) % 13;
    std::vector<Case> cases;
    for (std::size_t i = 0; i < count; ++i) {
      const Function &f = kFunctions[rng() % std::size(kFunctions)];
      const std::size_t in_len = rng() % 4 == 0 ? rng() % 1200 : edge_lengths(f.rate)[rng() % 8];
      const std::size_t out_len = rng() % 4 == 0 ? rng() % 900 : edge_lengths(f.rate)[rng() % 8];
      cases.push_back({f, random_bytes(rng, in_len), out_len, {}});
    }
    run_and_check(cases);
  }
}

// The shapes of the lattice engines' batches: one long stream beside short ones that finish and
// are replaced while it runs, and the matrix-like case of equal streams with one odd one out.
TEST_P(HashStreams, LongStreamBesideRefilledShortOnes) {
  std::vector<Case> cases;
  cases.push_back({{136, 0x06}, random_bytes(rng, 1184), 32, {}});  // H(ek) of a 768 key
  cases.push_back({{136, 0x1F}, random_bytes(rng, 1120), 32, {}});  // J(z || c)
  for (int i = 0; i < 9; ++i) {
    cases.push_back({{168, 0x1F}, random_bytes(rng, 34), 3 * 168, {}});
  }
  cases.push_back({{72, 0x06}, random_bytes(rng, 64), 64, {}});    // G
  cases.push_back({{136, 0x1F}, random_bytes(rng, 33), 128, {}});  // PRF
  run_and_check(cases);
  std::vector<Case> long_first;
  long_first.push_back({{168, 0x1F}, random_bytes(rng, 20 * 168 + 3), 7 * 168 + 1, {}});
  for (std::size_t i = 0; i < 7; ++i) {
    long_first.push_back({{72, 0x06}, random_bytes(rng, 71 + i), 1 + i, {}});
  }
  run_and_check(long_first);
}

// Batches of 1 to 9 one-block streams (input shorter than the rate, output at most one rate: the
// shape of every F, H and PRF of the hash-based signatures), which take their own path, with the
// lengths at the block edge (padding byte and final bit in one byte, a full-rate output) and the
// functions mixed within a batch; then the same batches with one stream just past the edge, which
// sends the whole batch down the general path.
TEST_P(HashStreams, OneBlockBatchesEveryLaneCount) {
  for (std::size_t count = 1; count <= 9; ++count) {
    for (int past_edge = 0; past_edge < 3; ++past_edge) {
      std::vector<Case> cases;
      for (std::size_t i = 0; i < count; ++i) {
        const Function &f = kFunctions[(i + count) % std::size(kFunctions)];
        const std::size_t in_lens[] = {0, 1, 48u, f.rate - 2u, f.rate - 1u};
        const std::size_t out_lens[] = {1, 16, 32, f.rate - 1u, f.rate};
        std::size_t in_len = in_lens[(i + 2 * count) % 5];
        std::size_t out_len = out_lens[(3 * i + count) % 5];
        if (i == count - 1 && past_edge == 1) {
          in_len = f.rate;
        }
        if (i == count - 1 && past_edge == 2) {
          out_len = f.rate + 1u;
        }
        cases.push_back({f, random_bytes(rng, in_len), out_len, {}});
      }
      run_and_check(cases);
    }
  }
}

// A stream may hash in place (its output over its own input): all input is absorbed before any
// output is written. Streams with no output and an empty list leave everything untouched.
TEST_P(HashStreams, InPlaceEmptyOutputsAndEmptyList) {
  Bytes buffers[5];
  Bytes expected[5];
  for (int i = 0; i < 5; ++i) {
    buffers[i] = random_bytes(rng, 300);
    expected[i] = single_state({136, 0x1F}, buffers[i], 300);
  }
  Bytes untouched(16, kGuard);
  std::vector<Stream> streams;
  for (int i = 0; i < 5; ++i) {
    streams.push_back({buffers[i].data(), 300, buffers[i].data(), 300, 136, 0x1F});
    streams.push_back({untouched.data(), 16, untouched.data(), 0, 168, 0x1F});
  }
  vesk::fips202::hash_streams(streams.data(), streams.size());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buffers[i], expected[i]) << "stream " << i;
  }
  EXPECT_EQ(untouched, Bytes(16, kGuard));
  vesk::fips202::hash_streams(nullptr, 0);
}

// A sponge carried over several batches (a stream with its own state): its input cut at block
// edges into unpadded pieces, each hashed in a batch of its own beside unrelated streams (so the
// piece runs in any lane, alone, or as the single-lane tail of the 4-way path), then the last
// piece with the padding and the output. The result is the one-pass sponge of the whole input,
// and the unrelated streams are unaffected. A piece with no input leaves the state as it is.
TEST_P(HashStreams, SpongeCarriedAcrossBatches) {
  struct Shape {
    Function f;
    std::size_t blocks[3];  // whole blocks in each unpadded piece
    std::size_t tail;       // input bytes of the last piece
    std::size_t out_len;
    std::size_t others;  // unrelated streams in each batch
  };
  const Shape shapes[] = {
      {{136, 0x06}, {2, 3, 3}, 96, 32, 3},   // H(ek) of a 768 key, beside three matrix entries
      {{136, 0x06}, {2, 0, 3}, 135, 32, 0},  // alone: an empty piece in the middle, padding in one byte
      {{168, 0x1F}, {1, 1, 1}, 0, 400, 1},   // two lanes; an empty last block, output past the rate
      {{72, 0x06}, {4, 2, 1}, 71, 64, 6},    // refills around it
  };
  for (const Shape &shape : shapes) {
    const Function &f = shape.f;
    const std::size_t total = (shape.blocks[0] + shape.blocks[1] + shape.blocks[2]) * f.rate + shape.tail;
    const Bytes in = random_bytes(rng, total);
    std::uint64_t state[25] = {};
    std::size_t at = 0;
    Bytes out(shape.out_len + kGuardLen, kGuard);
    for (int piece = 0; piece < 4; ++piece) {
      std::vector<Case> others;
      for (std::size_t i = 0; i < shape.others; ++i) {
        others.push_back({{168, 0x1F}, random_bytes(rng, 34), 3 * 168, {}});
      }
      std::vector<Stream> streams;
      for (Case &c : others) {
        c.out.assign(c.out_len + kGuardLen, kGuard);
        streams.push_back({c.in.data(), c.in.size(), c.out.data(), c.out_len, c.f.rate, c.f.domain});
      }
      const bool last = piece == 3;
      const std::size_t len = last ? total - at : shape.blocks[piece] * f.rate;
      streams.push_back({in.data() + at, len, last ? out.data() : nullptr, last ? shape.out_len : 0, f.rate,
                         f.domain, state});
      vesk::fips202::hash_streams(streams.data(), streams.size());
      at += len;
      for (const Case &c : others) {
        ASSERT_EQ(Bytes(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(c.out_len)),
                  single_state(c.f, c.in, c.out_len));
      }
    }
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(shape.out_len)),
              single_state(f, in, shape.out_len))
        << "rate " << f.rate << ", input " << total << ", output " << shape.out_len;
    EXPECT_EQ(Bytes(out.end() - kGuardLen, out.end()), Bytes(kGuardLen, kGuard));
  }
}

// A stream source (hash_stream_source): two streams whose input is written piece by piece as the
// other streams end (so they wait, their lanes set aside, and take blocks as pieces complete
// them) go first, then plain streams of every function written into four output slots that are
// reused as soon as done reports them. Every output matches the single-state sponge, every
// stream is done exactly once, at most four run at once, and nothing is written past an output.
class GrowingSource {
 public:
  explicit GrowingSource(std::mt19937_64 &rng) {
    for (int g = 0; g < 2; ++g) {
      growing_[g].f = kFunctions[g == 0 ? 0 : 2];
      growing_[g].in = random_bytes(rng, g == 0 ? 5 * 168 + 17 : 3 * 136);
      growing_[g].out_len = g == 0 ? 2 * 168 + 5 : 32;
      growing_[g].out.assign(growing_[g].out_len + kGuardLen, kGuard);
      written_[g].assign(growing_[g].in.size(), 0xEE);  // not yet written: junk
    }
    for (int i = 0; i < kPlain; ++i) {
      const Function &f = kFunctions[static_cast<std::size_t>(i) % std::size(kFunctions)];
      plain_.push_back({f, random_bytes(rng, rng() % 400), 1 + rng() % 300, {}});
    }
  }

  vesk::fips202::StreamSource source() {
    return {[](void *c, Stream &s) noexcept { return static_cast<GrowingSource *>(c)->next(s); },
            [](void *c, const Stream &s) noexcept { static_cast<GrowingSource *>(c)->done(s); }, this,
            [](void *c, const Stream &s) noexcept { return static_cast<GrowingSource *>(c)->ready(s); }};
  }

  void check() const {
    EXPECT_EQ(done_, 2 + kPlain);
    EXPECT_LE(max_running_, 4);
    for (const Case &g : growing_) {
      EXPECT_EQ(Bytes(g.out.begin(), g.out.begin() + static_cast<std::ptrdiff_t>(g.out_len)),
                single_state(g.f, g.in, g.out_len));
      EXPECT_EQ(Bytes(g.out.end() - kGuardLen, g.out.end()), Bytes(kGuardLen, kGuard));
    }
    for (std::size_t i = 0; i < plain_.size(); ++i) {
      EXPECT_EQ(results_[i], single_state(plain_[i].f, plain_[i].in, plain_[i].out_len)) << "stream " << i;
    }
  }

 private:
  static constexpr int kPlain = 11;

  bool next(Stream &s) {
    if (sent_ < 2) {
      Case &g = growing_[sent_];
      s = {written_[sent_].data(), g.in.size(), g.out.data(), g.out_len, g.f.rate, g.f.domain};
      ++sent_;
    } else if (sent_ < 2 + kPlain) {
      const Case &c = plain_[static_cast<std::size_t>(sent_ - 2)];
      int slot = 0;
      while (slot_stream_[slot] >= 0) {
        ++slot;  // a free slot must exist: at most four streams run
      }
      slot_stream_[slot] = sent_ - 2;
      slots_[slot].assign(c.out_len + kGuardLen, kGuard);
      s = {c.in.data(), c.in.size(), slots_[slot].data(), c.out_len, c.f.rate, c.f.domain};
      ++sent_;
    } else {
      return false;
    }
    max_running_ = std::max(max_running_, ++running_);
    return true;
  }

  void done(const Stream &s) {
    ++done_;
    --running_;
    for (int slot = 0; slot < 4; ++slot) {
      if (slot_stream_[slot] >= 0 && s.out == slots_[slot].data()) {
        EXPECT_EQ(Bytes(slots_[slot].end() - kGuardLen, slots_[slot].end()), Bytes(kGuardLen, kGuard));
        results_[static_cast<std::size_t>(slot_stream_[slot])].assign(s.out, s.out + s.out_len);
        slot_stream_[slot] = -1;
        // Each plain stream's end writes 70 more bytes of the growing inputs; the last one all.
        ++plain_done_;
        shown_ = plain_done_ == kPlain ? ~std::size_t{0} : shown_ + 70;
        for (int g = 0; g < 2; ++g) {
          const std::size_t n = std::min(shown_, growing_[g].in.size());
          std::copy(growing_[g].in.begin(), growing_[g].in.begin() + static_cast<std::ptrdiff_t>(n),
                    written_[g].begin());
        }
      }
    }
  }

  std::size_t ready(const Stream &s) const {
    const bool growing = s.out == growing_[0].out.data() || s.out == growing_[1].out.data();
    return growing ? std::min(s.in_len, shown_) : s.in_len;
  }

  Case growing_[2];
  Bytes written_[2];  // the growing inputs as written so far
  std::vector<Case> plain_;
  Bytes results_[kPlain];
  Bytes slots_[4];
  int slot_stream_[4] = {-1, -1, -1, -1};
  int sent_ = 0;
  int done_ = 0;
  int plain_done_ = 0;
  int running_ = 0;
  int max_running_ = 0;
  std::size_t shown_ = 0;
};

TEST_P(HashStreams, SourceWithInputWrittenAsOtherStreamsEnd) {
  GrowingSource source(rng);
  vesk::fips202::hash_stream_source(source.source());
  source.check();
}

INSTANTIATE_TEST_SUITE_P(Paths, HashStreams, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "portable" : "default"; });

}  // namespace
