// The batched operations of the SHAKE sets on the Keccak lane layer: every F, H, PRF and chain
// step is one SHAKE256 stream over PK.seed || ADRS || input, and a batch hands its streams to
// vesk::fips202::hash_streams, which runs them four lanes at a time. WOTS+ chains keep a pool of
// lanes (chain_lanes.h).
#include <algorithm>
#include <cstring>

#include "common/secure.h"
#include "fips202/lanes.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/chain_lanes.h"
#include "slhdsa/engine/params.h"

namespace vesk::slhdsa {

namespace {

// Streams handed over at once: a multiple of the four Keccak lanes.
constexpr std::size_t kGroup = kMaxChainLanes;
// PK.seed, ADRS and the largest input (H: two nodes).
constexpr std::size_t kMaxInput = kMaxN + kAddressBytes + 2 * kMaxN;

template <Tweak kKind>
void tweak_batch(slh_var *var, const HashJob *jobs, std::size_t count) {
  const std::size_t n = var->prm->n;
  std::uint8_t inputs[kGroup][kMaxInput];
  vesk::fips202::Stream streams[kGroup];
  for (std::size_t first = 0; first < count; first += kGroup) {
    const std::size_t group = std::min(kGroup, count - first);
    for (std::size_t i = 0; i < group; ++i) {
      const HashJob &job = jobs[first + i];
      std::uint8_t *p = inputs[i];
      std::memcpy(p, var->pk_seed, n);
      std::memcpy(p + n, var->adrs, kAddressBytes);
      const std::size_t data_len =
          put_job<kKind>(var, job, p + n + kWord6At, p + n + kWord7At, p + n + kAddressBytes);
      streams[i] = vesk::fips202::shake256_stream(p, n + kAddressBytes + data_len, job.out, n);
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

// The lanes of the WOTS+ chains: each lane's stream input PK.seed || ADRS || value (type
// WOTS_HASH, the caller's key pair) and its output.
struct ShakeChainLanes : ChainInputs<kMaxInput> {
  std::size_t in_len;
  std::uint8_t values[kGroup][kMaxN];
  vesk::fips202::Stream streams[kGroup];

  explicit ShakeChainLanes(const slh_var *var)
      : ChainInputs(var->prm->n, var->prm->n + kTypeByteAt, var->prm->n + kWord6At, var->prm->n + kWord7At,
                    var->prm->n + kAddressBytes),
        in_len(value_at + n) {
    std::memcpy(tmpl, var->pk_seed, n);
    std::memcpy(tmpl + n, var->adrs, kAddressBytes);
  }
  ~ShakeChainLanes() { vesk::quick_wipe(values, sizeof values); }
  ShakeChainLanes(const ShakeChainLanes &) = delete;
  ShakeChainLanes &operator=(const ShakeChainLanes &) = delete;

  void run(std::size_t count, std::uint32_t steps) {
    for (std::uint32_t step = 0; step < steps; ++step) {
      for (std::size_t i = 0; i < count; ++i)
        streams[i] = vesk::fips202::shake256_stream(inputs[i], in_len, values[i], n);
      vesk::fips202::hash_streams(streams, count);
      for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(inputs[i] + value_at, values[i], n);
        next_hash(i);
      }
    }
  }
};

void shake_batch_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in,
                             const std::uint32_t *start, const std::uint32_t *steps) {
  set_type(var->adrs, kWotsHash);
  ShakeChainLanes lanes(var);
  run_chain_lanes(lanes, kGroup, var, out, in, start, steps);
}

void shake_batch_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

}  // namespace

const BatchOps kShakeLanesBatch = {"AVX2 Keccak x4", shake_batch_f,           shake_batch_h,
                                   shake_batch_prf,  shake_batch_wots_chains, shake_batch_tl};

}  // namespace vesk::slhdsa
