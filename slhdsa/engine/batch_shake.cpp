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

namespace slhdsa {

namespace {

constexpr std::uint16_t kShake256Rate = 136;
constexpr std::uint8_t kShakeDomain = 0x1F;
// Streams handed over at once: a multiple of the four Keccak lanes.
constexpr std::size_t kGroup = kMaxChainLanes;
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

// The lanes of the WOTS+ chains: each lane's stream input PK.seed || ADRS || value (type
// WOTS_HASH, the caller's key pair) and its output.
struct ShakeChainLanes {
  std::size_t n, value_at, in_len;
  const std::uint8_t *pk_seed;
  const std::uint8_t *adrs;
  std::uint8_t inputs[kGroup][kMaxInput];
  std::uint8_t values[kGroup][kMaxN];
  vesk::fips202::Stream streams[kGroup];

  explicit ShakeChainLanes(const slh_var *var)
      : n(var->prm->n),
        value_at(n + kAddressBytes),
        in_len(value_at + n),
        pk_seed(var->pk_seed),
        adrs(var->adrs) {}
  ~ShakeChainLanes() {
    vesk::quick_wipe(inputs, sizeof inputs);
    vesk::quick_wipe(values, sizeof values);
  }
  ShakeChainLanes(const ShakeChainLanes &) = delete;
  ShakeChainLanes &operator=(const ShakeChainLanes &) = delete;

  void load(std::size_t lane, std::uint32_t chain, std::uint32_t hash, const std::uint8_t *value) {
    std::uint8_t *p = inputs[lane];
    std::memcpy(p, pk_seed, n);
    std::memcpy(p + n, adrs, kAddressBytes);
    store_be32(p + n + kWord6At, chain);
    store_be32(p + n + kWord7At, hash);
    std::memcpy(p + value_at, value, n);
  }
  void run(std::size_t count, std::uint32_t steps) {
    for (std::uint32_t step = 0; step < steps; ++step) {
      for (std::size_t i = 0; i < count; ++i)
        streams[i] = {inputs[i], in_len, values[i], n, kShake256Rate, kShakeDomain};
      vesk::fips202::hash_streams(streams, count);
      for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t *hash_at = inputs[i] + n + kWord7At;
        std::memcpy(inputs[i] + value_at, values[i], n);
        store_be32(hash_at, load_be32(hash_at) + 1);
      }
    }
  }
  void result(std::size_t lane, std::uint8_t *out) const { std::memcpy(out, values[lane], n); }
  void move(std::size_t to, std::size_t from) { std::memcpy(inputs[to], inputs[from], in_len); }
};

void shake_batch_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in,
                             const std::uint32_t *start, const std::uint32_t *steps) {
  if (in == nullptr) {
    chain_secret_values(var, out, kGroup,
                        [var](const HashJob *jobs, std::size_t count) { shake_batch_prf(var, jobs, count); });
    in = out;
  }
  set_type(var->adrs, kWotsHash);
  ShakeChainLanes lanes(var);
  run_chain_lanes(lanes, kGroup, *var->prm, out, in, start, steps);
}

void shake_batch_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

}  // namespace

const BatchOps kShakeLanesBatch = {"AVX2 Keccak x4", shake_batch_f,           shake_batch_h,
                                   shake_batch_prf,  shake_batch_wots_chains, shake_batch_tl};

}  // namespace slhdsa
