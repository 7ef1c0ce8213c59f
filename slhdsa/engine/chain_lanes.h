// The lane pool of the batched WOTS+ chains, shared by the SHA2 and SHAKE tables: each lane
// follows one chain, all busy lanes take a step together, and a lane whose chain has ended takes
// the next chain, so chains of different lengths keep the lanes busy until the last ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/params.h"

namespace slhdsa {

inline constexpr std::size_t kMaxChainLanes = 8;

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

// Runs the len chains of the current key pair (see BatchOps::wots_chains for in, start and
// steps) on at most `width` lanes. The lanes object holds each lane's hash input and provides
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
