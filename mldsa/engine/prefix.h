// The domain-separation prefix of FIPS 204 ML-DSA.Sign (0 || |ctx| || ctx) and HashML-DSA.Sign
// (1 || |ctx| || ctx || OID || PH(M)), with the twelve pre-hash functions the engine accepts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mldsa/engine/params.h"

namespace vesk::mldsa {

// One pre-hash function: the engine's identifier, the DER encoding of its NIST OID
// (06 09 60 86 48 01 65 03 04 02 xx) and the digest length the caller must supply.
struct HashOid {
  std::int32_t id;
  std::uint8_t oid[11];
  std::uint8_t digest_bytes;
};

namespace detail {
constexpr HashOid hash_oid(std::int32_t id, std::uint8_t last, std::uint8_t digest_bytes) {
  return {id, {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, last}, digest_bytes};
}
}  // namespace detail

// mld_get_hash_oid.oid_map: identifiers 1..12 in order (the same table serves the three sets).
inline constexpr std::array<HashOid, 12> hash_oid_map = {
    detail::hash_oid(1, 0x04, 28),   // SHA-224
    detail::hash_oid(2, 0x01, 32),   // SHA-256
    detail::hash_oid(3, 0x02, 48),   // SHA-384
    detail::hash_oid(4, 0x03, 64),   // SHA-512
    detail::hash_oid(5, 0x05, 28),   // SHA-512/224
    detail::hash_oid(6, 0x06, 32),   // SHA-512/256
    detail::hash_oid(7, 0x07, 28),   // SHA3-224
    detail::hash_oid(8, 0x08, 32),   // SHA3-256
    detail::hash_oid(9, 0x09, 48),   // SHA3-384
    detail::hash_oid(10, 0x0A, 64),  // SHA3-512
    detail::hash_oid(11, 0x0B, 32),  // SHAKE128 with 256-bit output
    detail::hash_oid(12, 0x0C, 64),  // SHAKE256 with 512-bit output
};
static_assert(hash_oid_map[1].oid[10] == 0x01 && hash_oid_map[3].digest_bytes == 64 &&
              hash_oid_map[11].id == 12);

// The record of a pre-hash identifier, or null when it is not 1..12.
constexpr const HashOid *mld_get_hash_oid(std::int32_t id) {
  return id >= 1 && id <= 12 ? &hash_oid_map[static_cast<std::size_t>(id - 1)] : nullptr;
}

// prepare_domain_separation_prefix: writes the prefix into a kPrefixMaxBytes buffer and
// returns its length, or 0 when ctxlen > 255 or, for a non-zero identifier, ph is null, the
// identifier is not 1..12 or phlen is not its digest length. Identifier 0 ignores ph.
inline std::size_t prepare_domain_separation_prefix(std::uint8_t prefix[kPrefixMaxBytes],
                                                    const std::uint8_t *ph, std::uint64_t phlen,
                                                    const std::uint8_t *ctx, std::uint64_t ctxlen,
                                                    std::int32_t hash_id) noexcept {
  if (ctxlen > 255) {
    return 0;
  }
  const HashOid *oid = nullptr;
  if (hash_id != 0) {
    oid = mld_get_hash_oid(hash_id);
    if (ph == nullptr || oid == nullptr || phlen != oid->digest_bytes) {
      return 0;
    }
  }
  prefix[0] = hash_id != 0 ? 1 : 0;
  prefix[1] = static_cast<std::uint8_t>(ctxlen);
  if (ctxlen != 0) {
    std::memcpy(prefix + 2, ctx, ctxlen);
  }
  if (oid == nullptr) {
    return 2 + ctxlen;
  }
  std::memcpy(prefix + 2 + ctxlen, oid->oid, sizeof oid->oid);
  std::memcpy(prefix + 13 + ctxlen, ph, phlen);
  return 13 + ctxlen + phlen;
}

// The HashML-DSA prefix of the pre-hash operations (FIPS 204, Algorithms 4 and 5): as above, but
// identifier 0 is rejected too. It names the pure prefix 0 || ctxlen || ctx, which ignores ph, so
// a pre-hash signature made with it would bind no digest at all.
inline std::size_t prepare_pre_hash_prefix(std::uint8_t prefix[kPrefixMaxBytes], const std::uint8_t *ph,
                                           std::uint64_t phlen, const std::uint8_t *ctx, std::uint64_t ctxlen,
                                           std::int32_t hash_id) noexcept {
  if (mld_get_hash_oid(hash_id) == nullptr) {
    return 0;
  }
  return prepare_domain_separation_prefix(prefix, ph, phlen, ctx, ctxlen, hash_id);
}

}  // namespace vesk::mldsa
