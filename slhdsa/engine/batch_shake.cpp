// The batched operations of the SHAKE sets on the lane-major 4-way SHAKE256 steps
// (slhdsa/engine/shake_x4.h): every F, H, PRF and chain step is one SHAKE256 block of
// PK.seed || ADRS || input, four states at a time. WOTS+ chains keep a pool of lanes
// (chain_lanes.h) whose states stay lane-major between steps; the WOTS+ keys of an XMSS tree's
// leaves go four leaves at a time, one leaf per lane, with their T_len compressions absorbed
// four at a time through the 4-way permutation as the chains end.
#include <algorithm>
#include <cstring>

#include "common/secure.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/chain_lanes.h"
#include "slhdsa/engine/params.h"
#include "slhdsa/engine/shake_x4.h"

namespace vesk::slhdsa {

namespace {

constexpr std::size_t kMaxTemplateRows = template_rows(kMaxN);
constexpr std::size_t kMaxValueRows = kMaxN / 8;
constexpr std::size_t kRateLanes = 17;  // SHAKE256: 136 bytes
constexpr std::uint64_t kSuffix = 0x1F;
constexpr std::uint64_t kLastPadBit = std::uint64_t{1} << 63;
static_assert(2 * kShakeX4 <= kMaxChainLanes, "the chain pool holds at most kMaxChainLanes lanes");

// The bytes of a lane as FIPS 202 reads them (little-endian), and back.
std::uint64_t load_lane(const std::uint8_t *p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void store_lane(std::uint8_t *p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Two big-endian address words as the lane that holds them.
std::uint64_t address_pair(std::uint32_t high, std::uint32_t low) {
  std::uint8_t b[8];
  store_be32(b, high);
  store_be32(b + 4, low);
  return load_lane(b);
}

// n bytes into lane-major rows (state j) and back.
void put_value(LaneRow *rows, std::size_t j, const std::uint8_t *in, std::size_t n) {
  for (std::size_t k = 0; k < n / 8; ++k) {
    rows[k][j] = load_lane(in + 8 * k);
  }
}
void get_value(std::uint8_t *out, const LaneRow *rows, std::size_t j, std::size_t n) {
  for (std::size_t k = 0; k < n / 8; ++k) {
    store_lane(out + 8 * k, rows[k][j]);
  }
}

// The template rows of the context: PK.seed and its address, the same for the four states.
void fill_template(LaneRow *tmpl, const slh_var *var) {
  const std::size_t n = var->prm->n;
  std::uint8_t prefix[kMaxN + kAddressBytes];
  std::memcpy(prefix, var->pk_seed, n);
  std::memcpy(prefix + n, var->adrs, kAddressBytes);
  for (std::size_t r = 0; r < template_rows(n); ++r) {
    std::fill_n(tmpl[r], kShakeX4, load_lane(prefix + 8 * r));
  }
}

// F, H and PRF jobs four at a time: all inputs of a group are read before its outputs are
// written, so an output may overlap the inputs of its own or earlier jobs. A lone job takes the
// record's own slot (the single-state permutation is cheaper than four lanes).
template <Tweak kKind>
void tweak_batch(slh_var *var, const HashJob *jobs, std::size_t count) {
  const std::size_t n = var->prm->n;
  if (count == 1) {
    set_chain(var->adrs, jobs[0].word6);
    set_hash(var->adrs, jobs[0].word7);
    if constexpr (kKind == Tweak::kF) {
      var->prm->f(var, jobs[0].out, jobs[0].in);
    }
    if constexpr (kKind == Tweak::kH) {
      var->prm->h_op(var, jobs[0].out, jobs[0].in, jobs[0].in2);
    }
    if constexpr (kKind == Tweak::kPrf) {
      var->prm->prf(var, jobs[0].out);
    }
    return;
  }
  const std::size_t in_rows = kKind == Tweak::kH ? n / 4 : n / 8;
  // Eight jobs at a time (two groups of four) where a pair of runs gains.
  const std::size_t at_once = shake_x4_pairs_gain() ? 2 * kShakeX4 : kShakeX4;
  LaneRow tmpl[2][kMaxTemplateRows];
  LaneRow value[2][2 * kMaxValueRows] = {};
  fill_template(tmpl[0], var);
  if (at_once > kShakeX4) {
    fill_template(tmpl[1], var);
  }
  for (std::size_t first = 0; first < count; first += at_once) {
    const std::size_t group = std::min(at_once, count - first);
    for (std::size_t j = 0; j < group; ++j) {
      const HashJob &job = jobs[first + j];
      LaneRow *rows = value[j / kShakeX4];
      const std::size_t lane = j % kShakeX4;
      tmpl[j / kShakeX4][words_row(n)][lane] = address_pair(job.word6, job.word7);
      if constexpr (kKind == Tweak::kPrf) {
        put_value(rows, lane, var->sk_seed, n);
      } else {
        put_value(rows, lane, job.in, n);
        if constexpr (kKind == Tweak::kH) {
          put_value(rows + n / 8, lane, job.in2, n);
        }
      }
    }
    if (group > kShakeX4) {
      shake_x4_steps_pair(tmpl[0], value[0], tmpl[1], value[1], n, in_rows, 1);
    } else {
      shake_x4_steps(tmpl[0], value[0], n, in_rows, 1);
    }
    for (std::size_t j = 0; j < group; ++j) {
      get_value(jobs[first + j].out, value[j / kShakeX4], j % kShakeX4, n);
    }
  }
  if constexpr (kKind != Tweak::kH) {
    vesk::quick_wipe(value, sizeof value);
  }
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

// The lanes of the WOTS+ chains (see run_chain_lanes): four lane-major states, one 4-way step
// for every step of the busy lanes, or eight (two groups of four, lane i in column i % 4 of group
// i / 4) where a pair of runs gains. Each lane's chain address, hash address and type (WOTS_HASH,
// or WOTS_PRF for the step that computes its secret value) go into the template before each run;
// the values (secret chain values) stay in the rows between runs and are wiped.
class ShakeChainLanes {
 public:
  static constexpr bool kLongestFirst = true;  // a 4-way step costs the same with idle lanes
  explicit ShakeChainLanes(const slh_var *var)
      : n_(var->prm->n),
        key_pair_(load_be32(var->adrs + 20)),
        width_(shake_x4_pairs_gain() ? 2 * kShakeX4 : kShakeX4) {
    fill_template(tmpl_[0], var);
    if (width_ > kShakeX4) {
      fill_template(tmpl_[1], var);
    }
  }
  ~ShakeChainLanes() { vesk::quick_wipe(values_, sizeof values_); }
  ShakeChainLanes(const ShakeChainLanes &) = delete;
  ShakeChainLanes &operator=(const ShakeChainLanes &) = delete;

  std::size_t width() const { return width_; }
  void load(std::size_t lane, std::uint32_t chain, std::uint32_t hash, const std::uint8_t *value) {
    lanes_[lane] = {chain, hash, kWotsHash};
    put_value(values_[lane / kShakeX4], lane % kShakeX4, value, n_);
  }
  void load_secret(std::size_t lane, std::uint32_t chain, const std::uint8_t *sk_seed) {
    load(lane, chain, 0, sk_seed);
    lanes_[lane].type = kWotsPrf;
  }
  void begin_chain(std::size_t lane, std::uint32_t hash) {
    lanes_[lane].hash = hash, lanes_[lane].type = kWotsHash;
  }
  void run(std::size_t count, std::uint32_t steps) {
    for (std::size_t j = 0; j < count; ++j) {
      Lane &lane = lanes_[j];
      LaneRow *tmpl = tmpl_[j / kShakeX4];
      tmpl[type_row(n_)][j % kShakeX4] = address_pair(lane.type, key_pair_);
      tmpl[words_row(n_)][j % kShakeX4] = address_pair(lane.chain, lane.hash);
      lane.hash += steps;
    }
    if (count > kShakeX4) {
      shake_x4_steps_pair(tmpl_[0], values_[0], tmpl_[1], values_[1], n_, n_ / 8, steps);
    } else {
      shake_x4_steps(tmpl_[0], values_[0], n_, n_ / 8, steps);
    }
  }
  void result(std::size_t lane, std::uint8_t *out) const {
    get_value(out, values_[lane / kShakeX4], lane % kShakeX4, n_);
  }
  void move(std::size_t to, std::size_t from) {
    lanes_[to] = lanes_[from];
    for (std::size_t k = 0; k < n_ / 8; ++k) {
      values_[to / kShakeX4][k][to % kShakeX4] = values_[from / kShakeX4][k][from % kShakeX4];
    }
  }

 private:
  struct Lane {
    std::uint32_t chain, hash;
    AddressType type;
  };
  std::size_t n_;
  std::uint32_t key_pair_;
  std::size_t width_;
  Lane lanes_[2 * kShakeX4] = {};
  LaneRow tmpl_[2][kMaxTemplateRows];
  LaneRow values_[2][kMaxValueRows] = {};
};

void shake_batch_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in,
                             const std::uint32_t *start, const std::uint32_t *steps) {
  set_type(var->adrs, kWotsHash);
  ShakeChainLanes lanes(var);
  run_chain_lanes(lanes, lanes.width(), var, out, in, start, steps);
}

void shake_batch_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

// Four T_len sponges side by side in the layout of the 4-way permutation, absorbing lane-major
// rows lane by lane: one more row of input for each of the four states.
class TlSponges {
 public:
  void absorb(const LaneRow &row) {
    for (std::size_t j = 0; j < kShakeX4; ++j) {
      states_[25 * j + at_] ^= row[j];
    }
    if (++at_ == kRateLanes) {
      vesk::fips202::avx2::keccakf1600x4_permute_wide(states_);
      at_ = 0;
    }
  }
  // The padding and the last permutation; then the first n bytes of state j are its digest.
  void finish() {
    for (std::size_t j = 0; j < kShakeX4; ++j) {
      states_[25 * j + at_] ^= kSuffix;
      states_[25 * j + kRateLanes - 1] ^= kLastPadBit;
    }
    vesk::fips202::avx2::keccakf1600x4_permute_wide(states_);
  }
  void digest(std::uint8_t *out, std::size_t j, std::size_t n) const {
    for (std::size_t k = 0; k < n / 8; ++k) {
      store_lane(out + 8 * k, states_[25 * j + k]);
    }
  }

 private:
  alignas(32) std::uint64_t states_[4 * 25] = {};
  std::size_t at_ = 0;
};

// The WOTS+ public keys of leaves first .. first + count - 1, four at a time, leaf j of a group
// in lane j (FIPS 205 Algorithm 6 in each lane): chain i of the four leaves is a PRF step and
// w - 1 chain steps, and its ends go straight into the four T_len sponges, whose input is
// PK.seed || ADRS (type WOTS_PK, the leaf's key pair) || the len chain ends. In the group of a
// signed leaf the steps of chain i stop once at its digit, where the signed lane's value is
// the signature's.
void shake_batch_wots_leaves(slh_var *var, Node *out, std::uint32_t first, std::uint32_t count,
                             const WotsSignature *signature) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  // Two chains at a time where the pair of runs gains (chains i and i + 1, each of the four
  // leaves), one elsewhere.
  const std::uint32_t at_once = shake_x4_pairs_gain() ? 2 : 1;
  LaneRow tmpl[2][kMaxTemplateRows];
  LaneRow value[2][kMaxValueRows];
  vesk::QuickWipeGuard wipe(value, sizeof value);
  LaneRow sk_seed[kMaxValueRows];
  vesk::QuickWipeGuard wipe_seed(sk_seed, sizeof sk_seed);
  for (std::size_t j = 0; j < kShakeX4; ++j) {
    put_value(sk_seed, j, var->sk_seed, n);
  }
  fill_template(tmpl[0], var);
  if (at_once == 2) {
    fill_template(tmpl[1], var);
  }
  for (std::uint32_t group = 0; group < count; group += kShakeX4) {
    const std::uint32_t leaves = std::min<std::uint32_t>(kShakeX4, count - group);
    const std::uint32_t group_first = first + group;
    const bool signs = signature != nullptr && signature->leaf - group_first < leaves;
    TlSponges tl;
    for (std::size_t r = 0; r < template_rows(n); ++r) {
      LaneRow row;
      for (std::size_t j = 0; j < kShakeX4; ++j) {
        const auto key_pair = static_cast<std::uint32_t>(group_first + j);
        row[j] = r == type_row(n) ? address_pair(kWotsPk, key_pair) : r == words_row(n) ? 0 : tmpl[0][r][j];
      }
      tl.absorb(row);
    }
    for (std::uint32_t chain = 0; chain < len; chain += at_once) {
      const std::uint32_t chains = std::min(at_once, len - chain);
      // Steps from hash address from[c] on, count[c] of them, of chain `chain + c`: together
      // while both chains have steps left.
      auto steps = [&](const std::uint32_t *from, const std::uint32_t *count_steps) {
        const std::uint32_t both = chains == 2 ? std::min(count_steps[0], count_steps[1]) : 0;
        for (std::uint32_t c = 0; c < chains; ++c) {
          std::fill_n(tmpl[c][words_row(n)], kShakeX4, address_pair(chain + c, from[c]));
        }
        if (both != 0) {
          shake_x4_steps_pair(tmpl[0], value[0], tmpl[1], value[1], n, n / 8, both);
        }
        for (std::uint32_t c = 0; c < chains; ++c) {
          if (count_steps[c] != both) {
            std::fill_n(tmpl[c][words_row(n)], kShakeX4, address_pair(chain + c, from[c] + both));
            shake_x4_steps(tmpl[c], value[c], n, n / 8, count_steps[c] - both);
          }
        }
      };
      // The secret values (a PRF step each), then the chains.
      for (std::uint32_t c = 0; c < chains; ++c) {
        for (std::size_t j = 0; j < kShakeX4; ++j) {
          tmpl[c][type_row(n)][j] = address_pair(kWotsPrf, static_cast<std::uint32_t>(group_first + j));
        }
        std::memcpy(value[c], sk_seed, sizeof value[c]);
      }
      const std::uint32_t zero[2] = {0, 0}, one[2] = {1, 1};
      steps(zero, one);
      for (std::uint32_t c = 0; c < chains; ++c) {
        for (std::size_t j = 0; j < kShakeX4; ++j) {
          tmpl[c][type_row(n)][j] = address_pair(kWotsHash, static_cast<std::uint32_t>(group_first + j));
        }
      }
      const std::uint32_t full[2] = {wots_w(prm) - 1, wots_w(prm) - 1};
      if (signs) {
        const std::uint32_t digit[2] = {signature->digits[chain],
                                        chains == 2 ? signature->digits[chain + 1] : 0};
        const std::uint32_t rest[2] = {full[0] - digit[0], full[1] - digit[1]};
        steps(zero, digit);
        for (std::uint32_t c = 0; c < chains; ++c) {
          get_value(signature->sig + (chain + c) * n, value[c], signature->leaf - group_first, n);
        }
        steps(digit, rest);
      } else {
        steps(zero, full);
      }
      for (std::uint32_t c = 0; c < chains; ++c) {
        for (std::size_t k = 0; k < n / 8; ++k) {
          tl.absorb(value[c][k]);
        }
      }
    }
    tl.finish();
    for (std::uint32_t j = 0; j < leaves; ++j) {
      tl.digest(out[group + j], j, n);
    }
  }
}

}  // namespace

const BatchOps kShakeLanesBatch = {"AVX2 Keccak x4",       shake_batch_f,           shake_batch_h,
                                   shake_batch_prf,        shake_batch_wots_chains, shake_batch_tl,
                                   shake_batch_wots_leaves};

}  // namespace vesk::slhdsa
