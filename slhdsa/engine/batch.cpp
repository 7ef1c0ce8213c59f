// The portable batched operations (each job through the record's own slots, exactly as the tree
// code called them one at a time) and the choice of a table by the implementation selector.
#include "slhdsa/engine/batch.h"

#include "common/impl.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/params.h"

namespace vesk::slhdsa {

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
  if (in != nullptr) {
    set_type(var->adrs, kWotsHash);
  }
  for (std::uint32_t j = 0; j < wots_len(prm); ++j) {
    set_chain(var->adrs, j);
    const std::uint32_t chain_steps = steps != nullptr ? steps[j] : wots_w(prm) - 1;
    if (in == nullptr) {
      prm.wots_chain(var, out + j * n, chain_steps);
    } else {
      prm.chain(var, out + j * n, in + j * n, start != nullptr ? start[j] : 0, chain_steps);
    }
  }
}

void portable_tl(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len) {
  var->prm->tl(var, out, in, in_len);
}

bool is_shake(const slh_param &prm) { return prm.mk_var == shake_mk_var; }

}  // namespace

const BatchOps kPortableBatch = {"portable",           portable_f,  portable_h, portable_prf,
                                 portable_wots_chains, portable_tl, nullptr};

// The table of the variant the selector has in force for the set's hash family: for SHA2, the
// SHA extensions where they exist (with the AVX2 SHA-512 where AVX2 exists too), else AVX2 8-way;
// for SHAKE, the 4-way Keccak lanes where AVX2 exists.
const BatchOps &batch_ops(const slh_param &prm) noexcept {
  using vesk::impl::Family, vesk::impl::Variant;
  const Family family = is_shake(prm) ? Family::kSlhDsaShake : Family::kSlhDsaSha2;
  const Variant variant = vesk::impl::chosen(family);
  vesk::impl::record(family, variant);
  switch (variant) {
    case Variant::kShaNi:
      return kSha2ShaNiBatch;
    case Variant::kShaNiAvx2:
      return kSha2ShaNiAvx2Batch;
    case Variant::kAvx2:
      return family == Family::kSlhDsaShake ? kShakeLanesBatch : kSha2Avx2Batch;
    default:
      return kPortableBatch;
  }
}

}  // namespace vesk::slhdsa
