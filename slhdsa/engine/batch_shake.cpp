// The batched operations of the SHAKE sets on the Keccak lane layer: every F, H, PRF and chain
// step is one SHAKE256 stream over PK.seed || ADRS || input, and a batch hands its streams to
// vesk::fips202::hash_streams, which runs them four lanes at a time. WOTS+ chains keep a pool of
// lanes, each following one chain and taking the next chain when its own ends, so chains of
// different lengths run together.
#include <algorithm>
#include <cstring>

#include "common/secure.h"
#include "fips202/lanes.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/params.h"

namespace slhdsa {

namespace {

constexpr std::uint16_t kShake256Rate = 136;
constexpr std::uint8_t kShakeDomain = 0x1F;
// Streams handed over at once: a multiple of the four Keccak lanes.
constexpr std::size_t kGroup = 8;
// PK.seed, ADRS and the largest input (H: two nodes).
constexpr std::size_t kMaxInput = kMaxN + kAddressBytes + 2 * kMaxN;
constexpr std::size_t kWord6At = 24;
constexpr std::size_t kWord7At = 28;

enum class Tweak { kF, kH, kPrf };

template <Tweak kKind>
void tweak_batch(slh_var *var, const HashJob *jobs, std::size_t count) {
  const std::size_t n = var->prm->n;
  const std::size_t in_len = n + kAddressBytes + (kKind == Tweak::kH ? 2 * n : n);
  std::uint8_t inputs[kGroup][kMaxInput];
  vesk::fips202::Stream streams[kGroup];
  for (std::size_t first = 0; first < count; first += kGroup) {
    const std::size_t group = std::min(kGroup, count - first);
    for (std::size_t i = 0; i < group; ++i) {
      const HashJob &job = jobs[first + i];
      std::uint8_t *p = inputs[i];
      std::memcpy(p, var->pk_seed, n);
      std::memcpy(p + n, var->adrs, kAddressBytes);
      store_be32(p + n + kWord6At, job.word6);
      store_be32(p + n + kWord7At, job.word7);
      std::uint8_t *data = p + n + kAddressBytes;
      if constexpr (kKind == Tweak::kPrf) {
        std::memcpy(data, var->sk_seed, n);
      } else {
        std::memcpy(data, job.in, n);
        if constexpr (kKind == Tweak::kH) std::memcpy(data + n, job.in2, n);
      }
      streams[i] = {p, in_len, job.out, n, kShake256Rate, kShakeDomain};
    }
    vesk::fips202::hash_streams(streams, group);
  }
  if constexpr (kKind != Tweak::kH) vesk::quick_wipe(inputs, sizeof inputs);
}

void shake_batch_f(slh_var *var, const HashJob *jobs, std::size_t count) {
  tweak_batch<Tweak::kF>(var, jobs, count);
}
void shake_batch_h(slh_var *var, const HashJob *jobs, std::size_t count) {
  tweak_batch<Tweak::kH>(var, jobs, count);
}
void shake_batch_prf(slh_var *var, const HashJob *jobs, std::size_t count) {
  tweak_batch<Tweak::kPrf>(var, jobs, count);
}

void shake_batch_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in,
                             const std::uint32_t *start, const std::uint32_t *steps) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  if (in == nullptr) {
    // The secret values first: PRF with type WOTS_PRF, chain j, hash address 0.
    set_type(var->adrs, kWotsPrf);
    HashJob jobs[kGroup];
    for (std::uint32_t first = 0; first < len; first += kGroup) {
      const std::size_t group = std::min<std::size_t>(kGroup, len - first);
      for (std::size_t i = 0; i < group; ++i) {
        const auto j = static_cast<std::uint32_t>(first + i);
        jobs[i] = {out + j * n, nullptr, nullptr, j, 0};
      }
      shake_batch_prf(var, jobs, group);
    }
    in = out;
  }
  set_type(var->adrs, kWotsHash);
  const std::size_t value_at = n + kAddressBytes;
  const std::size_t in_len = value_at + n;
  std::uint8_t inputs[kGroup][kMaxInput];
  std::uint8_t values[kGroup][kMaxN];
  vesk::fips202::Stream streams[kGroup];
  struct Lane {
    std::uint32_t chain, hash, left;
  } lanes[kGroup];

  const std::uint32_t full_chain = wots_w(prm) - 1;
  std::size_t active = 0;
  std::uint32_t next = 0;
  auto refill = [&] {
    while (active < kGroup && next < len) {
      const std::uint32_t j = next++;
      const std::uint32_t first_hash = start != nullptr ? start[j] : 0;
      const std::uint32_t chain_steps = steps != nullptr ? steps[j] : full_chain;
      if (chain_steps == 0) {
        std::memmove(out + j * n, in + j * n, n);
        continue;
      }
      lanes[active] = {j, first_hash, chain_steps};
      std::uint8_t *p = inputs[active];
      std::memcpy(p, var->pk_seed, n);
      std::memcpy(p + n, var->adrs, kAddressBytes);
      store_be32(p + n + kWord6At, j);
      store_be32(p + n + kWord7At, first_hash);
      std::memcpy(p + value_at, in + j * n, n);
      ++active;
    }
  };
  refill();
  while (active > 0) {
    for (std::size_t i = 0; i < active; ++i)
      streams[i] = {inputs[i], in_len, values[i], n, kShake256Rate, kShakeDomain};
    vesk::fips202::hash_streams(streams, active);
    for (std::size_t i = active; i-- > 0;) {
      Lane &lane = lanes[i];
      if (--lane.left == 0) {
        std::memcpy(out + lane.chain * n, values[i], n);
        --active;
        if (i != active) {
          lane = lanes[active];
          std::memcpy(inputs[i], inputs[active], in_len);
        }
      } else {
        std::memcpy(inputs[i] + value_at, values[i], n);
        store_be32(inputs[i] + n + kWord7At, ++lane.hash);
      }
    }
    refill();
  }
  vesk::quick_wipe(inputs, sizeof inputs);
  vesk::quick_wipe(values, sizeof values);
}

void shake_batch_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

}  // namespace

const BatchOps kShakeLanesBatch = {"AVX2 Keccak x4", shake_batch_f, shake_batch_h, shake_batch_prf,
                                   shake_batch_wots_chains, shake_batch_tl};

}  // namespace slhdsa
