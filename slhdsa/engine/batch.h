// The batched hash operations of the SLH-DSA engine: the second table of each parameter record.
// The tree code hands independent hashes over several at a time (the chains of a WOTS+ key, the
// leaves of a FORS subtree, the nodes of one tree level, the FORS trees of a verification); each
// table computes them with the multi-buffer hashing of one processor class, or one at a time
// through the record's own slots (the portable table). Every table gives exactly the results of
// the slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "slhdsa/engine/params.h"
#include "vesk/engine/slhdsa.h"

namespace vesk::slhdsa {

// One tweakable hash of a batch. Its address is the context's current address with word 6 (chain
// address or tree height) and word 7 (hash address or tree index) replaced by the job's.
// A tree node (the first n bytes used).
using Node = std::uint8_t[kMaxN];

struct HashJob {
  std::uint8_t *out;        // n bytes
  const std::uint8_t *in;   // F: the n-byte input; H: the left node; PRF: unused
  const std::uint8_t *in2;  // H: the right node; otherwise unused
  std::uint32_t word6;
  std::uint32_t word7;
};

// The WOTS+ signature of one leaf (FIPS 205 Algorithm 10's chains): chain j after digits[j]
// steps from its secret value, into sig + j * n.
struct WotsSignature {
  std::uint32_t leaf;
  const std::uint32_t *digits;
  std::uint8_t *sig;
};

struct BatchOps {
  // Which hashing serves the table, for reports: "portable", "SHA-NI", "AVX2", ...
  const char *path;
  // F, H and PRF of the record for count jobs. The output of job i may overlap the inputs of
  // job i itself or of earlier jobs only. Words 6 and 7 of the context's address are left
  // unspecified; the other words are those the caller set (the type among them).
  void (*f)(slh_var *var, const HashJob *jobs, std::size_t count);
  void (*h)(slh_var *var, const HashJob *jobs, std::size_t count);
  void (*prf)(slh_var *var, const HashJob *jobs, std::size_t count);
  // The len WOTS+ chains of the current key pair: chain j starts from in + j*n (or, when in is
  // null, from its secret value, and then start must be null), runs steps[j] steps with hash
  // addresses start[j], start[j] + 1, ... and ends in out + j*n. A null start means 0 for every
  // chain, a null steps w - 1 (the whole chain). Chains of different lengths run together.
  // Words 4, 6 and 7 of the context's address are left unspecified.
  void (*wots_chains)(slh_var *var, std::uint8_t *out, const std::uint8_t *in, const std::uint32_t *start,
                      const std::uint32_t *steps);
  // T_l of the record (the WOTS+ public key and FORS roots compressions), one at a time.
  void (*tl)(slh_var *var, std::uint8_t *out, const std::uint8_t *in, std::size_t in_len);
  // The XMSS leaves first .. first + count - 1 of the tree that words 0 to 3 of the context's
  // address name: the WOTS+ public key of each, compressed with T_len (FIPS 205 Algorithm 6),
  // into out[i]. When signature is not null and its leaf is among them, that leaf's WOTS+
  // signature comes out on the way (its chain values at the digits). Words 4 to 7 of the address
  // are left unspecified. Null where the table has nothing faster than one leaf at a time
  // through wots_chains and tl.
  void (*wots_leaves)(slh_var *var, Node *out, std::uint32_t first, std::uint32_t count,
                      const WotsSignature *signature);
};

// The table of the variant that the implementation selector (common/impl.h) has in force for the
// set's hash family (kSlhDsaSha2 or kSlhDsaShake).
const BatchOps &batch_ops(const slh_param &prm) noexcept;

// The portable table of any record, and the fast SHA2 / SHAKE tables (defined with their hashing).
extern const BatchOps kPortableBatch;
extern const BatchOps kSha2ShaNiBatch;      // SHA-256 with the SHA extensions, portable SHA-512
extern const BatchOps kSha2ShaNiAvx2Batch;  // SHA-256 with the SHA extensions, AVX2 4-way SHA-512
extern const BatchOps kSha2Avx2Batch;       // AVX2 8-way SHA-256 and 4-way SHA-512
extern const BatchOps kShakeLanesBatch;     // the 4-way Keccak lane layer

}  // namespace vesk::slhdsa
