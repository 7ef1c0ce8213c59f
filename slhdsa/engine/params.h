// Sizes derived from an SLH-DSA parameter record, and the largest values over the twelve sets
// that size the engine's fixed stack buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/engine/slhdsa.h"

namespace vesk::slhdsa {

// w = 2^lg_w; len1 = ceil(8n / lg_w); len2 = 3, the value for lg_w = 4 and 9 <= n <= 136, which
// covers every set.
template <class P>
constexpr std::uint32_t wots_w(const P &p) {
  return 1u << p.lg_w;
}
template <class P>
constexpr std::uint32_t wots_len1(const P &p) {
  return (8 * p.n + p.lg_w - 1) / p.lg_w;
}
template <class P>
constexpr std::uint32_t wots_len2(const P &) {
  return 3;
}
template <class P>
constexpr std::uint32_t wots_len(const P &p) {
  return wots_len1(p) + wots_len2(p);
}

template <class P>
constexpr std::uint32_t public_key_bytes(const P &p) {
  return 2 * p.n;
}
template <class P>
constexpr std::uint32_t secret_key_bytes(const P &p) {
  return 4 * p.n;
}
template <class P>
constexpr std::uint32_t fors_signature_bytes(const P &p) {
  return p.k * (p.a + 1) * p.n;
}
template <class P>
constexpr std::uint32_t xmss_signature_bytes(const P &p) {
  return (wots_len(p) + p.hp) * p.n;
}
template <class P>
constexpr std::uint32_t hypertree_signature_bytes(const P &p) {
  return p.d * xmss_signature_bytes(p);
}
// n * (1 + k(a + 1) + h + d * len)
template <class P>
constexpr std::uint32_t signature_bytes(const P &p) {
  return p.n + fors_signature_bytes(p) + hypertree_signature_bytes(p);
}

// Digest split of FIPS 205 slh_sign_internal: md, then the tree index, then the leaf index.
template <class P>
constexpr std::uint32_t md_bytes(const P &p) {
  return (p.k * p.a + 7) / 8;
}
template <class P>
constexpr std::uint32_t tree_index_bytes(const P &p) {
  return (p.h - p.hp + 7) / 8;
}
template <class P>
constexpr std::uint32_t leaf_index_bytes(const P &p) {
  return (p.hp + 7) / 8;
}

// Bounds over every set, checked against the records where they are defined.
inline constexpr std::size_t kMaxN = 32;
inline constexpr std::size_t kMaxLen = 67;  // 2 * 32 + 3
inline constexpr std::size_t kMaxHp = 9;    // XMSS tree height
inline constexpr std::size_t kMaxA = 14;    // FORS tree height
inline constexpr std::size_t kMaxK = 35;    // FORS trees
inline constexpr std::size_t kMaxM = 49;    // H_msg digest bytes
inline constexpr std::size_t kDigestBuffer = 64;

// The SHA2 sets of security category 1 (n = 16) hash with SHA-256 throughout; categories 3 and 5
// take SHA-512 for H, T_l, H_msg and PRF_msg (FIPS 205 section 11.2).
template <class P>
constexpr bool sha2_uses_sha512(const P &p) {
  return p.n > 16;
}

// The ctx_len of the h_msg and prf_msg slots that says the message is framed already (it is M'
// itself); 0 .. 255 are the context lengths of pure signing, which the slots frame.
inline constexpr std::size_t kFramedMessage = 256;

// The modes of the fors_hash slot: the FORS secret value of the current tree index alone, or
// the leaf above it (F of the secret value).
inline constexpr std::uint32_t kForsSecretValue = 0;
inline constexpr std::uint32_t kForsLeaf = 1;

// The numbers of FIPS 205 Table 2 for the six sizes (the SHA2 and SHAKE sets of a size share
// them), as records without name or slots; each exported record is checked against its shape.
struct Shape {
  std::uint32_t n, h, d, hp, a, k, lg_w, m;
};
//                                   n   h   d  h'  a   k lg_w m
inline constexpr Shape kShape128s = {16, 63, 7, 9, 12, 14, 4, 30};
inline constexpr Shape kShape128f = {16, 66, 22, 3, 6, 33, 4, 34};
inline constexpr Shape kShape192s = {24, 63, 7, 9, 14, 17, 4, 39};
inline constexpr Shape kShape192f = {24, 66, 22, 3, 8, 33, 4, 42};
inline constexpr Shape kShape256s = {32, 64, 8, 8, 14, 22, 4, 47};
inline constexpr Shape kShape256f = {32, 68, 17, 4, 9, 35, 4, 49};

}  // namespace vesk::slhdsa
