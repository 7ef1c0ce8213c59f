// FORS (FIPS 205 section 8): signing with authentication nodes by the stack method, and the
// public key from a signature. Leaves (PRF, then F), tree levels and the k trees of a
// verification go to the record's batched operations.
#include <cstring>

#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/tree.h"

namespace vesk::slhdsa {

namespace {
// Leaves (two hashes each) and H are of the same order, so leaves and levels go in chunks of 32.
constexpr std::uint32_t kForsChunkHeight = 5;
}  // namespace

// Each tree in one pass over all its leaves, which gives its root, the authentication path (the
// nodes beside the path from the signed leaf) and the signed leaf's secret value on the way.
std::size_t fors_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *md, std::uint8_t *pk) {
  const slh_param &prm = *var->prm;
  const BatchOps &ops = batch_ops(prm);
  const std::size_t n = prm.n;
  const std::uint32_t a = prm.a;
  std::uint32_t indices[kMaxK];
  base_2b(indices, md, a, prm.k);
  std::uint8_t roots[kMaxK * kMaxN];

  std::uint8_t *out = sig;
  for (std::uint32_t i = 0; i < prm.k; ++i) {
    const std::uint32_t signed_leaf = (i << a) + indices[i];
    std::uint8_t *auth = out + n;
    // count leaves from tree index first: the secret values (FORS_PRF), then F of each
    // (FORS_TREE), both at tree height 0.
    auto leaves = [&](Node *nodes, std::uint32_t first, std::uint32_t count) {
      HashJob jobs[std::size_t{1} << kForsChunkHeight];
      for (std::uint32_t c = 0; c < count; ++c) {
        jobs[c] = {nodes[c], nodes[c], nullptr, 0, first + c};
      }
      set_type(var->adrs, kForsPrf);
      ops.prf(var, jobs, count);
      if (signed_leaf - first < count) {
        std::memcpy(out, nodes[signed_leaf - first], n);
      }
      set_type(var->adrs, kForsTree);
      ops.f(var, jobs, count);
    };
    auto merge = [&](const HashJob *jobs, std::size_t count) { ops.h(var, jobs, count); };
    const AuthPath path = {signed_leaf, auth};
    subtree_root<kMaxA - 1, kForsChunkHeight>(roots + i * n, i << a, a, n, leaves, merge, &path);
    out += (a + 1) * n;
  }
  set_type(var->adrs, kForsRoots);
  set_tree_height(var->adrs, 0);
  set_tree_index(var->adrs, 0);
  prm.tl(var, pk, roots, prm.k * n);
  return fors_signature_bytes(prm);
}

void fors_pk_from_sig(slh_var *var, std::uint8_t *pk, const std::uint8_t *sig_fors, const std::uint8_t *md) {
  const slh_param &prm = *var->prm;
  const BatchOps &ops = batch_ops(prm);
  const std::size_t n = prm.n;
  const std::uint32_t a = prm.a;
  const std::size_t tree_bytes = (a + 1) * n;
  std::uint32_t indices[kMaxK];
  base_2b(indices, md, a, prm.k);
  std::uint8_t roots[kMaxK * kMaxN];
  HashJob jobs[kMaxK];
  // The leaves of the k trees: F of the revealed secret values at height 0.
  for (std::uint32_t i = 0; i < prm.k; ++i) {
    jobs[i] = {roots + i * n, sig_fors + i * tree_bytes, nullptr, 0, (i << a) + indices[i]};
  }
  ops.f(var, jobs, prm.k);
  // One height of all k trees at a time: the node is H(auth, node) when bit j of the index is 1,
  // else H(node, auth).
  for (std::uint32_t j = 0; j < a; ++j) {
    for (std::uint32_t i = 0; i < prm.k; ++i) {
      std::uint8_t *node = roots + i * n;
      const std::uint8_t *auth = sig_fors + i * tree_bytes + (j + 1) * n;
      const bool right = ((indices[i] >> j) & 1u) != 0;
      jobs[i] = {node, right ? auth : node, right ? node : auth, j + 1, ((i << a) + indices[i]) >> (j + 1)};
    }
    ops.h(var, jobs, prm.k);
  }
  set_type(var->adrs, kForsRoots);
  set_tree_height(var->adrs, 0);
  set_tree_index(var->adrs, 0);
  prm.tl(var, pk, roots, prm.k * n);
}

}  // namespace vesk::slhdsa
