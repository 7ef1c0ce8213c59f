// XMSS trees (FIPS 205 section 6): nodes by the stack method, signing and root recovery.
#include <cstring>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/tree.h"

namespace slhdsa {

namespace {

// The WOTS+ public key of leaf `leaf`, compressed with T_len into out (FIPS 205 Algorithm 6).
void xmss_leaf(slh_var *var, std::uint8_t *out, std::uint32_t leaf) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  std::uint8_t chain_ends[kMaxLen * kMaxN];
  set_key_pair(var->adrs, leaf);
  for (std::uint32_t j = 0; j < len; ++j) {
    set_chain(var->adrs, j);
    prm.wots_chain(var, chain_ends + j * n, wots_w(prm) - 1);
  }
  set_type(var->adrs, kWotsPk);
  set_chain(var->adrs, 0);
  set_hash(var->adrs, 0);
  prm.tl(var, out, chain_ends, len * n);
}

}  // namespace

void xmss_node(slh_var *var, std::uint8_t *out, std::uint32_t i, std::uint32_t z) {
  subtree_root<kMaxHp>(
      out, i << z, z, [var](std::uint8_t *leaf_out, std::uint32_t leaf) { xmss_leaf(var, leaf_out, leaf); },
      [var](std::uint8_t *node, const std::uint8_t *left, const std::uint8_t *right, std::uint32_t height,
            std::uint32_t index) {
        set_type_and_clear(var->adrs, kTree);
        set_tree_height(var->adrs, height);
        set_tree_index(var->adrs, index);
        var->prm->h_op(var, node, left, right);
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
  for (std::uint32_t j = 0; j < len; ++j) {
    set_chain(var->adrs, j);
    prm.wots_chain(var, sig + j * n, digits[j]);
  }
  return xmss_signature_bytes(prm);
}

void xmss_pk_from_sig(slh_var *var, std::uint8_t *root, std::uint32_t idx, const std::uint8_t *sig,
                      const std::uint8_t *msg) {
  const slh_param &prm = *var->prm;
  const std::size_t n = prm.n;
  const std::uint32_t len = wots_len(prm);
  const std::uint32_t w = wots_w(prm);

  set_type_and_clear(var->adrs, kWotsHash);
  set_key_pair(var->adrs, idx);
  std::uint32_t digits[kMaxLen];
  wots_csum(digits, msg, prm);  // msg is not read after this, so root may alias it
  std::uint8_t chain_ends[kMaxLen * kMaxN];
  for (std::uint32_t j = 0; j < len; ++j) {
    set_chain(var->adrs, j);
    prm.chain(var, chain_ends + j * n, sig + j * n, digits[j], w - 1 - digits[j]);
  }
  set_type(var->adrs, kWotsPk);
  set_chain(var->adrs, 0);
  set_hash(var->adrs, 0);
  prm.tl(var, root, chain_ends, len * n);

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

}  // namespace slhdsa
