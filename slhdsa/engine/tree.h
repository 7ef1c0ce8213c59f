// The tree layers of SLH-DSA (FIPS 205 sections 5 to 8): WOTS+ digits, XMSS nodes, signatures
// and root recovery, FORS signing and root recovery, and the hypertree walk over a digest. They
// hash only through the slots of the context's parameter record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/params.h"

namespace vesk::slhdsa {

// FIPS 205 Algorithm 4 (base_2b): out_len values of b bits, most significant bit first.
void base_2b(std::uint32_t *out, const std::uint8_t *in, std::uint32_t b, std::uint32_t out_len);

// The len1 message digits of the n-byte msg followed by the len2 checksum digits (the digit
// computation of FIPS 205 Algorithms 7 and 8).
void wots_csum(std::uint32_t *digits, const std::uint8_t *msg, const slh_param &prm);

// FIPS 205 Algorithm 9: the node at height z and index i of the XMSS tree addressed by the layer
// and tree words of the current address, by the stack method (no tree is stored).
void xmss_node(slh_var *var, std::uint8_t *out, std::uint32_t i, std::uint32_t z);

// FIPS 205 Algorithm 10: WOTS+ signature of the n-byte msg with leaf idx, then the
// authentication path; when root is not null, also the root of the tree (FIPS 205 Algorithm 11
// on that signature gives the same), which may be the same buffer as msg. Returns (len + h') * n.
std::size_t xmss_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *msg, std::uint32_t idx,
                      std::uint8_t *root);

// FIPS 205 Algorithm 11: the XMSS root from a signature; root may be the same buffer as msg.
void xmss_pk_from_sig(slh_var *var, std::uint8_t *root, std::uint32_t idx, const std::uint8_t *sig,
                      const std::uint8_t *msg);

// FIPS 205 Algorithm 16 (fors_sign) into sig, for the address set by the caller (layer 0, the
// tree, type FORS_TREE, the key pair), and the FORS public key into pk (FIPS 205 Algorithm 17 on
// that signature gives the same). Returns k * (a + 1) * n.
std::size_t fors_sign(slh_var *var, std::uint8_t *sig, const std::uint8_t *md, std::uint8_t *pk);

// FIPS 205 Algorithm 17: the FORS public key from a FORS signature and md, for type FORS_TREE and
// the key pair set by the caller.
void fors_pk_from_sig(slh_var *var, std::uint8_t *pk, const std::uint8_t *sig_fors, const std::uint8_t *md);

// The FORS and hypertree parts of FIPS 205 Algorithm 19 after the digest: writes from sig (the
// byte after R) and returns the number of bytes written.
std::size_t sign_digest(slh_var *var, std::uint8_t *sig, const std::uint8_t *digest);

// FIPS 205 Algorithm 20 after the digest: 1 when the whole signature (R first) verifies against
// PK.root of var, else 0 (also for a signature length other than the set's).
int verify_digest(slh_var *var, const std::uint8_t *digest, const std::uint8_t *sig, std::size_t sig_len,
                  const slh_param &prm);

// The authentication path of a leaf that a pass over its whole tree collects on the way: node j
// (j = 0 .. z - 1) is the sibling of the leaf's ancestor at height j, n bytes at out + j * n.
struct AuthPath {
  std::uint32_t leaf;
  std::uint8_t *out;
};

// The n-byte root of the subtree of height z over leaves first, first + 1, ..., first + 2^z - 1, with
// no tree stored. Leaves come 2^kChunkHeight (or 2^z, when fewer) at a time from
// leaves(nodes, first_leaf, count); each chunk is reduced level by level with
// merge(jobs, count), whose HashJobs carry the tree height (word 6) and the tree index (word 7)
// of each H; the chunk roots are merged on a stack of at most kSlots nodes, whose bottom slot is
// out itself. With auth not null, the authentication path of auth->leaf too.
template <std::size_t kSlots, std::uint32_t kChunkHeight, class Leaves, class Merge>
void subtree_root(std::uint8_t *out, std::uint32_t first, std::uint32_t z, std::size_t n, Leaves &&leaves,
                  Merge &&merge, const AuthPath *auth = nullptr) {
  const std::uint32_t chunk_height = z < kChunkHeight ? z : kChunkHeight;
  const std::uint32_t chunk_leaves = 1u << chunk_height;
  constexpr std::size_t kChunkLeaves = std::size_t{1} << kChunkHeight;
  Node chunk[kChunkLeaves];
  Node stack[kSlots];
  HashJob jobs[kChunkLeaves > 1 ? kChunkLeaves / 2 : 1];
  auto slot = [&](std::uint32_t p) { return p == 0 ? out : stack[p - 1]; };
  // Keeps the node of the path at height t among count nodes of that height from index from.
  auto keep = [&](std::uint32_t t, std::uint32_t from, std::uint32_t count, auto &&node) {
    if (auth == nullptr || t >= z) {
      return;
    }
    const std::uint32_t wanted = (auth->leaf >> t) ^ 1u;
    if (wanted - from < count) {
      std::memcpy(auth->out + t * n, node(wanted - from), n);
    }
  };
  std::uint32_t top = 0;
  for (std::uint32_t c = 0; c < (1u << (z - chunk_height)); ++c) {
    const std::uint32_t leaf0 = first + c * chunk_leaves;
    leaves(chunk, leaf0, chunk_leaves);
    auto in_chunk = [&](std::uint32_t i) { return chunk[i]; };
    keep(0, leaf0, chunk_leaves, in_chunk);
    // Level by level: node i of height t is H(node 2i, node 2i + 1) of height t - 1, in place.
    for (std::uint32_t t = 1; t <= chunk_height; ++t) {
      const std::uint32_t count = chunk_leaves >> t;
      for (std::uint32_t i = 0; i < count; ++i) {
        jobs[i] = {chunk[i], chunk[2 * i], chunk[2 * i + 1], t, (leaf0 >> t) + i};
      }
      merge(jobs, count);
      keep(t, leaf0 >> t, count, in_chunk);
    }
    std::memcpy(slot(top), chunk[0], n);
    ++top;
    // After chunk c, merge once per trailing one bit of c.
    for (std::uint32_t height = chunk_height + 1, bits = c; (bits & 1) != 0; bits >>= 1, ++height) {
      jobs[0] = {slot(top - 2), slot(top - 2), slot(top - 1), height, leaf0 >> height};
      merge(jobs, 1);
      --top;
      keep(height, leaf0 >> height, 1, [&](std::uint32_t) { return slot(top - 1); });
    }
  }
}

}  // namespace vesk::slhdsa
