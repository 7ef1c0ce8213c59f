// What the SHA2 and SHAKE tables share: the input of a tweakable-hash job, and the lane pool of
// the batched WOTS+ chains, where each lane follows one chain, all busy lanes take steps
// together, and a lane whose chain has ended takes the next chain, so chains of different
// lengths keep the lanes busy until the last ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/params.h"

namespace vesk::slhdsa {

inline constexpr std::size_t kMaxChainLanes = 8;

enum class Tweak { kF, kH, kPrf };

// The job's part of a hash input, into a copy of the context's address (its words 6 and 7 at
// word6 and word7) and the bytes after it (data): the n-byte input (F), both nodes (H) or
// SK.seed (PRF). Returns the number of data bytes.
template <Tweak kKind>
std::size_t put_job(const slh_var *var, const HashJob &job, std::uint8_t *word6, std::uint8_t *word7,
                    std::uint8_t *data) {
  const std::size_t n = var->prm->n;
  store_be32(word6, job.word6);
  store_be32(word7, job.word7);
  if constexpr (kKind == Tweak::kPrf) {
    std::memcpy(data, var->sk_seed, n);
  } else {
    std::memcpy(data, job.in, n);
    if constexpr (kKind == Tweak::kH) {
      std::memcpy(data + n, job.in2, n);
    }
  }
  return kKind == Tweak::kH ? 2 * n : n;
}

// The hash inputs of the chain lanes, one per lane, each built from a template that holds
// everything but the chain address, the hash address and the value (at chain_at, hash_at and
// value_at), with type WOTS_HASH (its low byte at type_at). The input of a chain's secret value
// (PRF) differs only in the type, WOTS_PRF, and the value, SK.seed, so a lane computes it as a
// step of its own before the chain. The inputs carry SK.seed and secret chain values and are wiped.
template <std::size_t kBytes>
struct ChainInputs {
  std::size_t n, type_at, chain_at, hash_at, value_at;
  alignas(32) std::uint8_t tmpl[kBytes] = {};
  alignas(32) std::uint8_t inputs[kMaxChainLanes][kBytes];

  ChainInputs(std::size_t value_bytes, std::size_t type_offset, std::size_t chain_offset,
              std::size_t hash_offset, std::size_t value_offset)
      : n(value_bytes),
        type_at(type_offset),
        chain_at(chain_offset),
        hash_at(hash_offset),
        value_at(value_offset) {}
  ~ChainInputs() { vesk::quick_wipe(inputs, sizeof inputs); }
  ChainInputs(const ChainInputs &) = delete;
  ChainInputs &operator=(const ChainInputs &) = delete;

  void load(std::size_t lane, std::uint32_t chain, std::uint32_t hash, const std::uint8_t *value) {
    std::uint8_t *p = inputs[lane];
    std::memcpy(p, tmpl, kBytes);
    store_be32(p + chain_at, chain);
    store_be32(p + hash_at, hash);
    std::memcpy(p + value_at, value, n);
  }
  // The PRF input of the secret value of chain `chain`.
  void load_secret(std::size_t lane, std::uint32_t chain, const std::uint8_t *sk_seed) {
    load(lane, chain, 0, sk_seed);
    inputs[lane][type_at] = static_cast<std::uint8_t>(kWotsPrf);
  }
  // After the PRF step: the chain's first step, at hash address hash, on the secret value.
  void begin_chain(std::size_t lane, std::uint32_t hash) {
    inputs[lane][type_at] = static_cast<std::uint8_t>(kWotsHash);
    store_be32(inputs[lane] + hash_at, hash);
  }
  // The next step of the lane: the hash address one further (the caller has put the value in).
  void next_hash(std::size_t lane) {
    std::uint8_t *p = inputs[lane] + hash_at;
    store_be32(p, load_be32(p) + 1);
  }
  void result(std::size_t lane, std::uint8_t *out) const { std::memcpy(out, inputs[lane] + value_at, n); }
  void move(std::size_t to, std::size_t from) { std::memcpy(inputs[to], inputs[from], kBytes); }
};

// Runs the len chains of the current key pair (see BatchOps::wots_chains for in, start and
// steps) on at most `width` lanes. The lanes object (ChainInputs and a way to hash them) provides
//   load(lane, chain, hash, value)  a new chain: its chain and hash address and its start value
//   load_secret(lane, chain, seed)  a new chain that starts from its secret value (a PRF step),
//   begin_chain(lane, hash)         and the switch to its chain after that step
//   run(count, steps)               `steps` steps of each of lanes 0 .. count - 1: each hashes
//                                   the lane's input, whose value becomes the result and whose
//                                   hash address goes up by one
//   result(lane, out)               the lane's value (n bytes) to out
//   move(to, from)                  lane `from` takes the place of lane `to`
// All busy lanes run together until the shortest of their chains ends, or for one step while a
// lane computes its secret value. Where a step costs the same however many lanes are busy
// (Lanes::kLongestFirst), the chains start longest first, so that the last lanes to finish have
// short chains left and few steps run with idle lanes (the lengths are public: they come from the
// message digits); elsewhere in their order (the SHA-NI streams cost by the busy lane, and take
// the sorting as a loss).
template <class Lanes>
void run_chain_lanes(Lanes &lanes, std::size_t width, const slh_var *var, std::uint8_t *out,
                     const std::uint8_t *in, const std::uint32_t *start, const std::uint32_t *steps) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  const std::uint32_t full_chain = wots_w(prm) - 1;
  struct Lane {
    std::uint32_t chain, left;
    bool secret;  // the next step is the PRF of the secret value
  } state[kMaxChainLanes];
  std::size_t active = 0;
  std::uint32_t next = 0;
  // The chains by length, longest first (an insertion sort, stable among equal lengths).
  std::uint32_t order[kMaxLen];
  const bool sorted = Lanes::kLongestFirst && steps != nullptr;
  if (sorted) {
    for (std::uint32_t j = 0; j < len; ++j) {
      std::uint32_t at = j;
      for (; at > 0 && steps[order[at - 1]] < steps[j]; --at) {
        order[at] = order[at - 1];
      }
      order[at] = j;
    }
  }
  auto refill = [&] {
    while (active < width && next < len) {
      const std::uint32_t j = sorted ? order[next++] : next++;
      const std::uint32_t chain_steps = steps != nullptr ? steps[j] : full_chain;
      if (in == nullptr) {
        state[active] = {j, chain_steps + 1, true};
        lanes.load_secret(active, j, var->sk_seed);
      } else if (chain_steps == 0) {
        std::memmove(out + j * n, in + j * n, n);
        continue;
      } else {
        state[active] = {j, chain_steps, false};
        lanes.load(active, j, start != nullptr ? start[j] : 0, in + j * n);
      }
      ++active;
    }
  };
  refill();
  while (active > 0) {
    std::uint32_t run = state[0].left;
    bool any_secret = false;
    for (std::size_t i = 0; i < active; ++i) {
      run = std::min(run, state[i].left);
      any_secret = any_secret || state[i].secret;
    }
    if (any_secret) {
      run = 1;
    }
    lanes.run(active, run);
    for (std::size_t i = active; i-- > 0;) {
      Lane &lane = state[i];
      lane.left -= run;
      if (lane.secret) {
        lane.secret = false;
        lanes.begin_chain(i, start != nullptr ? start[lane.chain] : 0);
      }
      if (lane.left == 0) {
        lanes.result(i, out + lane.chain * n);
        --active;
        if (i != active) {
          lane = state[active];
          lanes.move(i, active);
        }
      }
    }
    refill();
  }
}

}  // namespace vesk::slhdsa
