// The portable batched operations (each job through the record's own slots, exactly as the tree
// code called them one at a time) and the choice of a table per processor class.
#include "slhdsa/engine/batch.h"

#include <atomic>

#include "common/cpu.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/params.h"

namespace slhdsa {

namespace {

void set_job_words(slh_var *var, const HashJob &job) {
  set_chain(var->adrs, job.word6);
  set_hash(var->adrs, job.word7);
}

void portable_f(slh_var *var, const HashJob *jobs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    set_job_words(var, jobs[i]);
    var->prm->f(var, jobs[i].out, jobs[i].in);
  }
}

void portable_h(slh_var *var, const HashJob *jobs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    set_job_words(var, jobs[i]);
    var->prm->h_op(var, jobs[i].out, jobs[i].in, jobs[i].in2);
  }
}

void portable_prf(slh_var *var, const HashJob *jobs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    set_job_words(var, jobs[i]);
    var->prm->prf(var, jobs[i].out);
  }
}

void portable_wots_chains(slh_var *var, std::uint8_t *out, const std::uint8_t *in, const std::uint32_t *start,
                          const std::uint32_t *steps) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  if (in != nullptr) set_type(var->adrs, kWotsHash);
  for (std::uint32_t j = 0; j < wots_len(prm); ++j) {
    set_chain(var->adrs, j);
    const std::uint32_t chain_steps = steps != nullptr ? steps[j] : wots_w(prm) - 1;
    if (in == nullptr)
      prm.wots_chain(var, out + j * n, chain_steps);
    else
      prm.chain(var, out + j * n, in + j * n, start != nullptr ? start[j] : 0, chain_steps);
  }
}

void portable_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

bool is_shake(const slh_param &prm) { return prm.mk_var == shake_mk_var; }

struct Choice {
  const BatchOps *sha2;
  const BatchOps *shake;
};

// The processor class decides once: SHA-256 on the SHA extensions where they exist (with the
// AVX2 SHA-512 where AVX2 exists too), else on AVX2 8-way; SHAKE on the 4-way Keccak lanes
// where AVX2 exists. The function-local static is initialised exactly once, thread-safely.
const Choice &processor_choice() {
  static const Choice choice = [] {
    const bool sha_ni = vesk::cpu::sha_ni_usable();
    const bool avx2 = vesk::cpu::avx2_usable();
    Choice c{&kPortableBatch, &kPortableBatch};
    if (sha_ni)
      c.sha2 = avx2 ? &kSha2ShaNiAvx2Batch : &kSha2ShaNiBatch;
    else if (avx2)
      c.sha2 = &kSha2Avx2Batch;
    if (avx2) c.shake = &kShakeLanesBatch;
    return c;
  }();
  return choice;
}

std::atomic<const BatchOps *> g_forced_sha2{nullptr};
std::atomic<const BatchOps *> g_forced_shake{nullptr};

}  // namespace

const BatchOps kPortableBatch = {"portable",   portable_f,           portable_h,
                                 portable_prf, portable_wots_chains, portable_tl};

const BatchOps &batch_ops(const slh_param &prm) noexcept {
  if (vesk::cpu::portable_only()) return kPortableBatch;
  const bool shake = is_shake(prm);
  if (const BatchOps *forced = (shake ? g_forced_shake : g_forced_sha2).load(std::memory_order_acquire))
    return *forced;
  const Choice &c = processor_choice();
  return shake ? *c.shake : *c.sha2;
}

void force_batch_ops(const BatchOps *sha2, const BatchOps *shake) noexcept {
  g_forced_sha2.store(sha2, std::memory_order_release);
  g_forced_shake.store(shake, std::memory_order_release);
}

}  // namespace slhdsa
