// The parts of the record's hash slots that the SHA2 and SHAKE instantiations share: the keys of
// a context, the framing of M', and the WOTS+ and FORS secret-value slots, which are the same
// sequence of address changes around each instantiation's own PRF, chain and F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/params.h"

namespace vesk::slhdsa {

// The record, the keys (from sk when given, else PK.seed and PK.root from pk) and the address
// buffer of a context: the common part of both mk_var slots.
inline void load_keys(slh_var *var, const std::uint8_t *pk, const std::uint8_t *sk, const slh_param *prm) {
  const std::size_t n = prm->n;
  var->prm = prm;
  if (sk != nullptr) {
    std::memcpy(var->sk_seed, sk, n);
    std::memcpy(var->sk_prf, sk + n, n);
    std::memcpy(var->pk_seed, sk + 2 * n, n);
    std::memcpy(var->pk_root, sk + 3 * n, n);
  } else if (pk != nullptr) {
    std::memcpy(var->pk_seed, pk, n);
    std::memcpy(var->pk_root, pk + n, n);
  }
  var->adrs = var->adrs_buf;
}

// M' of pure signing is 0x00 || ctx_len || ctx || msg; with ctx_len = kFramedMessage the caller
// has framed the message already and msg is M'. absorb(bytes, len) feeds the hash.
template <class Absorb>
void absorb_message(Absorb &&absorb, const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *ctx,
                    std::size_t ctx_len) {
  if (ctx_len != kFramedMessage) {
    const std::uint8_t header[2] = {0x00, static_cast<std::uint8_t>(ctx_len)};
    absorb(header, sizeof header);
    absorb(ctx, ctx_len);
  }
  absorb(msg, msg_len);
}

// The wots_chain slot: the WOTS+ secret value of the current key pair and chain (PRF with a
// WOTS_PRF address), then steps chain steps from hash address 0.
template <auto Prf, auto Chain>
void wots_chain_slot(slh_var *var, std::uint8_t *out, std::uint32_t steps) {
  set_type(var->adrs, kWotsPrf);
  set_hash(var->adrs, 0);
  Prf(var, out);
  set_type(var->adrs, kWotsHash);
  set_hash(var->adrs, 0);
  Chain(var, out, out, 0, steps);
}

// The fors_hash slot: the FORS secret value of the current tree index (PRF with a FORS_PRF
// address); kForsLeaf also hashes it to its leaf with F.
template <auto Prf, auto F>
void fors_hash_slot(slh_var *var, std::uint8_t *out, std::uint32_t mode) {
  set_type(var->adrs, kForsPrf);
  set_tree_height(var->adrs, 0);
  Prf(var, out);
  if (mode == kForsLeaf) {
    set_type(var->adrs, kForsTree);
    F(var, out, out);
  }
}

}  // namespace vesk::slhdsa
