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

// Leaves through the table: in batches where it has them, else one at a time.
void table_leaves(const BatchOps &ops, slh_var *var, Node *nodes, std::uint32_t first, std::uint32_t count) {
  if (ops.wots_leaves != nullptr) {
    ops.wots_leaves(var, nodes, first, count, nullptr);
  } else {
    for (std::uint32_t c = 0; c < count; ++c) {
      xmss_leaf(ops, var, nodes[c], first + c);
    }
  }
}

void tree_merge(const BatchOps &ops, slh_var *var, const HashJob *jobs, std::size_t count) {
  set_type_and_clear(var->adrs, kTree);
  ops.h(var, jobs, count);
}

// FIPS 205 Algorithm 8 (wots_pk_from_sig): the WOTS+ public key of key pair idx from its
// signature and the message digits, compressed with T_len into pk.
void wots_pk_from_sig(const BatchOps &ops, slh_var *var, std::uint8_t *pk, std::uint32_t idx,
                      const std::uint8_t *sig, const std::uint32_t *digits) {
  const slh_param &prm = *var->prm;
  const std::uint32_t len = wots_len(prm);
  set_type_and_clear(var->adrs, kWotsHash);
  set_key_pair(var->adrs, idx);
  std::uint32_t steps[kMaxLen];
  for (std::uint32_t j = 0; j < len; ++j) {
    steps[j] = wots_w(prm) - 1 - digits[j];
  }
  std::uint8_t chain_ends[kMaxLen * kMaxN];
  ops.wots_chains(var, chain_ends, sig, digits, steps);
  set_type(var->adrs, kWotsPk);
  set_chain(var->adrs, 0);
  set_hash(var->adrs, 0);
  ops.tl(var, pk, chain_ends, len * prm.n);
}

}  // namespace

void xmss_node(slh_var *var, std::uint8_t *out, std::uint32_t i, std::uint32_t z) {
  const BatchOps &ops = batch_ops(*var->prm);
  // Leaves dominate (len chains each), so a small chunk serves the few H.
  subtree_root<kMaxHp, kXmssChunkHeight>(
      out, i << z, z, var->prm->n,
      [&](Node *nodes, std::uint32_t first, std::uint32_t count) {
        table_leaves(ops, var, nodes, first, count);
      },
      [&](const HashJob *jobs, std::size_t count) { tree_merge(ops, var, jobs, count); });
}

// The authentication path comes from one pass over the whole tree (the nodes beside the path
// from leaf idx), which gives the root too. Where the table computes leaves in batches, leaf idx
// is one lane of a batch, and its lane gives the WOTS+ signature on the way; one leaf at a time,
// the signature is computed first and the leaf from it (the rest of each chain), or left out
// when the root is not wanted (only the nodes on its own path depend on it).
std::size_t xmss_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *msg, std::uint32_t idx,
                      std::uint8_t *root) {
  const slh_param &prm = *var->prm;
  const BatchOps &ops = batch_ops(prm);
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  std::uint32_t digits[kMaxLen];
  wots_csum(digits, msg, prm);  // msg is not read after this, so root may alias it

  const WotsSignature signature = {idx, digits, sig};
  if (ops.wots_leaves == nullptr) {
    set_type_and_clear(var->adrs, kWotsHash);
    set_key_pair(var->adrs, idx);
    ops.wots_chains(var, sig, nullptr, nullptr, digits);
  }

  std::uint8_t *auth = sig + len * n;
  auto leaves = [&](Node *nodes, std::uint32_t first, std::uint32_t count) {
    if (ops.wots_leaves != nullptr) {
      ops.wots_leaves(var, nodes, first, count, &signature);
      return;
    }
    for (std::uint32_t c = 0; c < count; ++c) {
      if (first + c != idx) {
        xmss_leaf(ops, var, nodes[c], first + c);
      } else if (root != nullptr) {
        wots_pk_from_sig(ops, var, nodes[c], idx, sig, digits);
      } else {
        std::memset(nodes[c], 0, n);
      }
    }
  };
  const AuthPath path = {idx, auth};
  Node unused_root;
  subtree_root<kMaxHp, kXmssChunkHeight>(
      root != nullptr ? root : unused_root, 0, prm.hp, n, leaves,
      [&](const HashJob *jobs, std::size_t count) { tree_merge(ops, var, jobs, count); }, &path);
  return xmss_signature_bytes(prm);
}

void xmss_pk_from_sig(slh_var *var, std::uint8_t *root, std::uint32_t idx, const std::uint8_t *sig,
                      const std::uint8_t *msg) {
  const slh_param &prm = *var->prm;
  const BatchOps &ops = batch_ops(prm);
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  std::uint32_t digits[kMaxLen];
  wots_csum(digits, msg, prm);  // msg is not read after this, so root may alias it
  wots_pk_from_sig(ops, var, root, idx, sig, digits);

  const std::uint8_t *auth = sig + len * n;
  set_type_and_clear(var->adrs, kTree);
  for (std::uint32_t k = 0; k < prm.hp; ++k) {
    set_tree_height(var->adrs, k + 1);
    set_tree_index(var->adrs, idx >> (k + 1));
    if (((idx >> k) & 1u) != 0) {
      prm.h_op(var, root, auth + k * n, root);
    } else {
      prm.h_op(var, root, root, auth + k * n);
    }
  }
}

}  // namespace vesk::slhdsa
