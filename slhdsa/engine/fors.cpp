// FORS (FIPS 205 section 8): signing with authentication nodes by the stack method, and the
// public key from a signature.
#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/tree.h"

namespace slhdsa {

std::size_t fors_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *md) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t a = prm.a;
  std::uint32_t indices[kMaxK];
  base_2b(indices, md, a, prm.k);

  auto leaf = [var](std::uint8_t *out, std::uint32_t index) {
    set_tree_index(var->adrs, index);
    var->prm->fors_hash(var, out, 1);
  };
  auto merge = [var](std::uint8_t *node, const std::uint8_t *left, const std::uint8_t *right,
                     std::uint32_t height, std::uint32_t index) {
    set_tree_height(var->adrs, height);
    set_tree_index(var->adrs, index);
    var->prm->h_op(var, node, left, right);
  };

  std::uint8_t *out = sig;
  for (std::uint32_t i = 0; i < prm.k; ++i) {
    const std::uint32_t idx = indices[i];
    // The secret value of the chosen leaf.
    set_tree_index(var->adrs, (i << a) + idx);
    prm.fors_hash(var, out, 0);
    out += n;
    // Authentication node at height l: the root of the sibling subtree of height l. Together
    // these subtrees cover every leaf of tree i except the signed one.
    for (std::uint32_t l = 0; l < a; ++l) {
      const std::uint32_t first = ((i << (a - l)) + ((idx >> l) ^ 1u)) << l;
      subtree_root<kMaxA - 1>(out, first, l, leaf, merge);
      out += n;
    }
  }
  return fors_signature_bytes(prm);
}

void fors_pk_from_sig(slh_var *var, std::uint8_t *pk, const std::uint8_t *sig_fors, const std::uint8_t *md) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t a = prm.a;
  std::uint32_t indices[kMaxK];
  base_2b(indices, md, a, prm.k);
  std::uint8_t roots[kMaxK * kMaxN];
  for (std::uint32_t i = 0; i < prm.k; ++i) {
    const std::uint32_t idx = indices[i];
    const std::uint32_t g = (i << a) + idx;
    std::uint8_t *node = roots + i * n;
    set_tree_height(var->adrs, 0);
    set_tree_index(var->adrs, g);
    prm.f(var, node, sig_fors);
    const std::uint8_t *auth = sig_fors + n;
    for (std::uint32_t j = 0; j < a; ++j) {
      set_tree_height(var->adrs, j + 1);
      set_tree_index(var->adrs, g >> (j + 1));
      if (((idx >> j) & 1u) != 0)
        prm.h_op(var, node, auth + j * n, node);
      else
        prm.h_op(var, node, node, auth + j * n);
    }
    sig_fors += (a + 1) * n;
  }
  set_type(var->adrs, kForsRoots);
  set_tree_height(var->adrs, 0);
  set_tree_index(var->adrs, 0);
  prm.tl(var, pk, roots, prm.k * n);
}

}  // namespace slhdsa
