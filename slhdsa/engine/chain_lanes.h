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

namespace slhdsa {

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
    if constexpr (kKind == Tweak::kH) std::memcpy(data + n, job.in2, n);
  }
  return kKind == Tweak::kH ? 2 * n : n;
}

// The secret values of the len chains into out + j*n: PRF jobs with type WOTS_PRF, chain address
// j and hash address 0, in groups of `group` jobs.
template <class Prf>
void chain_secret_values(slh_var *var, std::uint8_t *out, std::size_t group, Prf &&prf) {
  const std::size_t n = var->prm->n;
  const std::uint32_t len = wots_len(*var->prm);
  set_type(var->adrs, kWotsPrf);
  HashJob jobs[kMaxChainLanes];
  for (std::uint32_t first = 0; first < len; first += static_cast<std::uint32_t>(group)) {
    const std::size_t count = std::min<std::size_t>(group, len - first);
    for (std::size_t i = 0; i < count; ++i) {
      const auto j = static_cast<std::uint32_t>(first + i);
      jobs[i] = {out + j * n, nullptr, nullptr, j, 0};
    }
    prf(jobs, count);
  }
}

// The hash inputs of the chain lanes, one per lane, each built from a template that holds
// everything but the chain address, the hash address and the value (at chain_at, hash_at and
// value_at). The inputs carry secret chain values and are wiped.
template <std::size_t kBytes>
struct ChainInputs {
  std::size_t n, chain_at, hash_at, value_at;
  alignas(32) std::uint8_t tmpl[kBytes] = {};
  alignas(32) std::uint8_t inputs[kMaxChainLanes][kBytes];

  ChainInputs(std::size_t value_bytes, std::size_t chain_offset, std::size_t hash_offset,
              std::size_t value_offset)
      : n(value_bytes), chain_at(chain_offset), hash_at(hash_offset), value_at(value_offset) {}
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
//   run(count, steps)               `steps` chain steps of each of lanes 0 .. count - 1: each
//                                   hashes the lane's input, whose value becomes the result and
//                                   whose hash address goes up by one
//   result(lane, out)               the lane's value (n bytes) to out
//   move(to, from)                  lane `from` takes the place of lane `to`
// All busy lanes run together until the shortest of their chains ends.
template <class Lanes>
void run_chain_lanes(Lanes &lanes, std::size_t width, const slh_param &prm, std::uint8_t *out,
                     const std::uint8_t *in, const std::uint32_t *start, const std::uint32_t *steps) {
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  const std::uint32_t full_chain = wots_w(prm) - 1;
  struct Lane {
    std::uint32_t chain, left;
  } state[kMaxChainLanes];
  std::size_t active = 0;
  std::uint32_t next = 0;
  auto refill = [&] {
    while (active < width && next < len) {
      const std::uint32_t j = next++;
      const std::uint32_t chain_steps = steps != nullptr ? steps[j] : full_chain;
      if (chain_steps == 0) {
        std::memmove(out + j * n, in + j * n, n);
        continue;
      }
      state[active] = {j, chain_steps};
      lanes.load(active, j, start != nullptr ? start[j] : 0, in + j * n);
      ++active;
    }
  };
  refill();
  while (active > 0) {
    std::uint32_t run = state[0].left;
    for (std::size_t i = 1; i < active; ++i) run = std::min(run, state[i].left);
    lanes.run(active, run);
    for (std::size_t i = active; i-- > 0;) {
      Lane &lane = state[i];
      lane.left -= run;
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

}  // namespace slhdsa
