// XMSS trees (FIPS 205 section 6): nodes by the stack method, signing and root recovery. The
// WOTS+ chains of a key and the H of a tree level go to the record's batched operations.
#include <cstring>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/tree.h"

namespace vesk::slhdsa {

namespace {

constexpr std::uint32_t kXmssChunkHeight = 2;

// The WOTS+ public key of leaf `leaf`, compressed with T_len into out (FIPS 205 Algorithm 6).
void xmss_leaf(const BatchOps &ops, slh_var *var, std::uint8_t *out, std::uint32_t leaf) {
  const slh_param &prm = *var->prm;
  const std::uint32_t len = wots_len(prm);
  std::uint8_t chain_ends[kMaxLen * kMaxN];
  set_key_pair(var->adrs, leaf);
  ops.wots_chains(var, chain_ends, nullptr, nullptr, nullptr);
  set_type(var->adrs, kWotsPk);
  set_chain(var->adrs, 0);
  set_hash(var->adrs, 0);
  ops.tl(var, out, chain_ends, len * prm.n);
}

}  // namespace

void xmss_node(slh_var *var, std::uint8_t *out, std::uint32_t i, std::uint32_t z) {
  const BatchOps &ops = batch_ops(*var->prm);
  // Leaves dominate (len chains each), so a small chunk serves the few H.
  subtree_root<kMaxHp, kXmssChunkHeight>(
      out, i << z, z, var->prm->n,
      [&](Node *nodes, std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t c = 0; c < count; ++c) xmss_leaf(ops, var, nodes[c], first + c);
      },
      [&](const HashJob *jobs, std::size_t count) {
        set_type_and_clear(var->adrs, kTree);
        ops.h(var, jobs, count);
      });
}

std::size_t xmss_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *msg, std::uint32_t idx) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  std::uint8_t *auth = sig + len * n;
  for (std::uint32_t j = 0; j < prm.hp; ++j) xmss_node(var, auth + j * n, (idx >> j) ^ 1u, j);

  set_type_and_clear(var->adrs, kWotsHash);
  set_key_pair(var->adrs, idx);
  std::uint32_t digits[kMaxLen];
  wots_csum(digits, msg, prm);
  batch_ops(prm).wots_chains(var, sig, nullptr, nullptr, digits);
  return xmss_signature_bytes(prm);
}

void xmss_pk_from_sig(slh_var *var, std::uint8_t *root, std::uint32_t idx, const std::uint8_t *sig,
                      const std::uint8_t *msg) {
  const slh_param &prm = *var->prm;
  const BatchOps &ops = batch_ops(prm);
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  const std::uint32_t w = wots_w(prm);

  set_type_and_clear(var->adrs, kWotsHash);
  set_key_pair(var->adrs, idx);
  std::uint32_t digits[kMaxLen], steps[kMaxLen];
  wots_csum(digits, msg, prm);  // msg is not read after this, so root may alias it
  for (std::uint32_t j = 0; j < len; ++j) steps[j] = w - 1 - digits[j];
  std::uint8_t chain_ends[kMaxLen * kMaxN];
  ops.wots_chains(var, chain_ends, sig, digits, steps);
  set_type(var->adrs, kWotsPk);
  set_chain(var->adrs, 0);
  set_hash(var->adrs, 0);
  ops.tl(var, root, chain_ends, len * n);

  const std::uint8_t *auth = sig + len * n;
  set_type_and_clear(var->adrs, kTree);
  for (std::uint32_t k = 0; k < prm.hp; ++k) {
    set_tree_height(var->adrs, k + 1);
    set_tree_index(var->adrs, idx >> (k + 1));
    if (((idx >> k) & 1u) != 0)
      prm.h_op(var, root, auth + k * n, root);
    else
      prm.h_op(var, root, root, auth + k * n);
  }
}

}  // namespace vesk::slhdsa
