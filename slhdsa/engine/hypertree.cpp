// The hypertree walk (FIPS 205 sections 7 and 9): a digest split into the FORS indices and the
// tree and leaf indices, the FORS signature, and one XMSS signature per layer.
#include <cstring>

#include "common/declassify.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/tree.h"

namespace vesk::slhdsa {

namespace {

struct DigestSplit {
  const std::uint8_t *md;
  std::uint64_t idx_tree;
  std::uint32_t idx_leaf;
};

std::uint64_t load_be(const std::uint8_t *in, std::uint32_t len) {
  std::uint64_t v = 0;
  for (std::uint32_t i = 0; i < len; ++i) {
    v = (v << 8) | in[i];
  }
  return v;
}

// md = the first ceil(k a / 8) bytes; idx_tree from the next ceil((h - h') / 8) bytes modulo
// 2^(h - h') (all 64 bits when h - h' = 64); idx_leaf from the next ceil(h' / 8) modulo 2^h'.
DigestSplit split_digest(const std::uint8_t *digest, const slh_param &prm) {
  const std::uint32_t tree_bits = prm.h - prm.hp;
  const std::uint8_t *tree_bytes = digest + md_bytes(prm);
  const std::uint8_t *leaf_bytes = tree_bytes + tree_index_bytes(prm);
  std::uint64_t idx_tree = load_be(tree_bytes, tree_index_bytes(prm));
  if (tree_bits < 64) {
    idx_tree &= (std::uint64_t{1} << tree_bits) - 1;
  }
  const auto idx_leaf = static_cast<std::uint32_t>(load_be(leaf_bytes, leaf_index_bytes(prm)) &
                                                   ((std::uint64_t{1} << prm.hp) - 1));
  return {digest, idx_tree, idx_leaf};
}

// One hypertree step up: the leaf index in the next layer's tree and that tree's index.
void next_layer(std::uint64_t &idx_tree, std::uint32_t &idx_leaf, const slh_param &prm) {
  idx_leaf = static_cast<std::uint32_t>(idx_tree & ((std::uint64_t{1} << prm.hp) - 1));
  idx_tree >>= prm.hp;
}

}  // namespace

std::size_t sign_digest(slh_var *var, std::uint8_t *sig, const std::uint8_t *digest) {
  const slh_param &prm = *var->prm;
  auto [md, idx_tree, idx_leaf] = split_digest(digest, prm);
  std::uint8_t *const start = sig;

  clear_address(var->adrs);
  set_tree(var->adrs, idx_tree);
  set_type(var->adrs, kForsTree);
  set_key_pair(var->adrs, idx_leaf);
  std::uint8_t root[kMaxN];
  sig += fors_sign(var, sig, md, root);
  // The FORS public key and each tree root follow from the signature: public once computed (the
  // WOTS+ signature of each takes its chain lengths from it).
  vesk::ct::declassify(root, prm.n);

  // Each layer signs the root of the tree below, which its own signing gives (but the top one,
  // PK.root).
  clear_address(var->adrs);
  set_tree(var->adrs, idx_tree);
  for (std::uint32_t layer = 0; layer < prm.d; ++layer) {
    if (layer > 0) {
      next_layer(idx_tree, idx_leaf, prm);
      set_layer(var->adrs, layer);
      set_tree(var->adrs, idx_tree);
    }
    sig += xmss_sign(var, sig, root, idx_leaf, layer + 1 < prm.d ? root : nullptr);
    vesk::ct::declassify(root, prm.n);
  }
  return static_cast<std::size_t>(sig - start);
}

int verify_digest(slh_var *var, const std::uint8_t *digest, const std::uint8_t *sig, std::size_t sig_len,
                  const slh_param &prm) {
  if (sig_len != signature_bytes(prm)) {
    return 0;
  }
  auto [md, idx_tree, idx_leaf] = split_digest(digest, prm);
  const std::size_t n = prm.n;
  const std::uint8_t *xmss_sig = sig + n + fors_signature_bytes(prm);

  clear_address(var->adrs);
  set_tree(var->adrs, idx_tree);
  set_type(var->adrs, kForsTree);
  set_key_pair(var->adrs, idx_leaf);
  std::uint8_t root[kMaxN];
  fors_pk_from_sig(var, root, sig + n, md);

  clear_address(var->adrs);
  set_tree(var->adrs, idx_tree);
  xmss_pk_from_sig(var, root, idx_leaf, xmss_sig, root);
  for (std::uint32_t layer = 1; layer < prm.d; ++layer) {
    xmss_sig += xmss_signature_bytes(prm);
    next_layer(idx_tree, idx_leaf, prm);
    set_layer(var->adrs, layer);
    set_tree(var->adrs, idx_tree);
    xmss_pk_from_sig(var, root, idx_leaf, xmss_sig, root);
  }
  // All inputs are public: an ordinary comparison suffices.
  return std::memcmp(root, var->pk_root, n) == 0 ? 1 : 0;
}

}  // namespace vesk::slhdsa
