// The five operation adapters of each SLH-DSA set that a handle points at, and the family's
// random source.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/engine/slhdsa.h"

namespace vesk::slhdsa_sets {

struct Adapters {
  std::int32_t (*keypair)(std::uint8_t *pk, std::uint8_t *sk);
  std::int32_t (*sign)(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg, std::size_t msg_len,
                       const std::uint8_t *sk);
  std::int32_t (*sign_with_ctx)(std::uint8_t *sig, std::size_t *sig_len, const std::uint8_t *msg,
                                std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len,
                                const std::uint8_t *sk);
  std::int32_t (*verify)(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig,
                         std::size_t sig_len, const std::uint8_t *pk);
  std::int32_t (*verify_with_ctx)(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig,
                                  std::size_t sig_len, const std::uint8_t *ctx, std::size_t ctx_len,
                                  const std::uint8_t *pk);
};

// The adapters of a set id 1 ... 12 (nullptr otherwise).
const Adapters *adapters_of(std::int32_t set_id) noexcept;

// The operations of the per-set functions (empty context, fresh additional randomness): the
// pointer checks of those functions, then the set's operation.
std::int32_t checked_keypair(const slh_param *prm, std::uint8_t *pk, std::uint8_t *sk);
std::int32_t checked_sign(const slh_param *prm, std::uint8_t *sig, std::size_t *sig_len,
                          const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sk);
std::int32_t checked_verify(const slh_param *prm, const std::uint8_t *msg, std::size_t msg_len,
                            const std::uint8_t *sig, std::size_t sig_len, const std::uint8_t *pk);

// The random source of key generation and of the additional randomness of signing: OpenSSL's
// generator through the library's random service; 0 on success, -1 on failure.
int vesk_slhdsa_randombytes(std::uint8_t *buf, std::int32_t len) noexcept;

}  // namespace vesk::slhdsa_sets
