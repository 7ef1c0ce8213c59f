// ML-DSA prepared keys: a private or public key parsed, checked and expanded once (FIPS 204
// skDecode/pkDecode, ExpandA, the NTTs of s1, s2, t0 and t1 2^d, tr), in the build chosen at
// preparation, then every signing and verification mode on it.
#include "mldsa/src/prepared.h"

#include <cstdint>

#include "common/impl.h"
#include "common/prepared_key.h"
#include "common/secure.h"
#include "mldsa/engine/keygen.h"
#include "mldsa/engine/params.h"
#include "mldsa/engine/prefix.h"
#include "mldsa/src/args.h"
#include "mldsa/src/prepared_table.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"

struct VESK_MLDSA_PREPARED {
  vesk::prepared::Header header;
};

namespace vesk::mldsa_prepared {

namespace {

using mldsa_front::any_null;
using mldsa_front::kMaxContextBytes;
using mldsa_front::null_with_length;
using mldsa_front::short_external_mu;

// The sizes of a set, from its parameters.
struct SetSizes {
  int level;
  std::uint64_t public_key, secret_key, signature, public_body, private_body;
};

template <class P>
constexpr SetSizes sizes_of(int level) {
  return {level,
          P::kPublicKeyBytes,
          P::kSecretKeyBytes,
          P::kSigBytes,
          sizeof(mldsa::PreparedPublicKey<P>),
          sizeof(mldsa::PreparedPrivateKey<P>)};
}

constexpr SetSizes kSets[3] = {sizes_of<mldsa::MlDsa44>(2), sizes_of<mldsa::MlDsa65>(3),
                               sizes_of<mldsa::MlDsa87>(5)};
static_assert(prepared::pooled(kSets[0].private_body) && prepared::pooled(kSets[1].private_body) &&
              prepared::pooled(kSets[2].private_body));

int set_of_level(int level) noexcept {
  for (int set = 0; set < 3; ++set) {
    if (kSets[set].level == level) {
      return set;
    }
  }
  return -1;
}

VESK_MLDSA_PREPARED *fail(std::int32_t *status, std::int32_t code) noexcept {
  if (status != nullptr) {
    *status = code;
  }
  return nullptr;
}

// Allocates the key for a set and fills it with prepare(body, build); NULL with the status set
// when allocation or the key check fails.
template <class Prepare>
VESK_MLDSA_PREPARED *make(int set, bool secret, std::int32_t *status, Prepare prepare) noexcept {
  const int build = preparing_build();
  impl::record_prepared(build);
  const std::uint64_t body_size = secret ? kSets[set].private_body : kSets[set].public_body;
  auto *header = prepared::allocate(body_size, set, build, secret);
  if (header == nullptr) {
    return fail(status, VESK_MLDSA_ERROR_ALLOCATION);
  }
  if (prepare(prepared::body(header), build) != 0) {
    prepared::release(header);
    return fail(status, VESK_MLDSA_ERROR_DECODING);
  }
  if (status != nullptr) {
    *status = VESK_MLDSA_SUCCESS;
  }
  return reinterpret_cast<VESK_MLDSA_PREPARED *>(header);
}

// The key's operations, recording that its build serves the call.
const PreparedOps &ops_of(const VESK_MLDSA_PREPARED *key) noexcept {
  impl::record_prepared(key->header.build);
  return kTable[key->header.build][key->header.set];
}

// The checks every prepared signing call shares, after its own null checks: a private key and
// a signature buffer of the set's size (which is reported when it is short).
std::int32_t check_signing(const VESK_MLDSA_PREPARED *key, std::uint64_t *siglen) noexcept {
  if (!key->header.secret) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  const std::uint64_t size = kSets[key->header.set].signature;
  if (*siglen < size) {
    *siglen = size;
    return VESK_MLDSA_ERROR_BUFFER_TOO_SMALL;
  }
  return VESK_MLDSA_SUCCESS;
}

// ML-DSA.Sign_internal on the key with the caller's rnd, or 32 fresh bytes when rnd is NULL.
std::int32_t sign_with(const VESK_MLDSA_PREPARED *key, std::uint8_t *sig, std::uint64_t *siglen,
                       const std::uint8_t *m, std::uint64_t mlen, const std::uint8_t *pre,
                       std::uint64_t prelen, const std::uint8_t *rnd, int externalmu) noexcept {
  vesk::Wiped<std::uint8_t[mldsa::kRndBytes]> fresh;
  if (rnd == nullptr) {
    if (VESK_MLDSA_randombytes(*fresh, mldsa::kRndBytes) != 0) {
      return VESK_MLDSA_ERROR_RNG;
    }
    rnd = *fresh;
  }
  const int result = ops_of(key).prepared_sign(sig, siglen, m, mlen, pre, prelen, rnd,
                                               prepared::body(&key->header), externalmu);
  return result == 0 ? VESK_MLDSA_SUCCESS : VESK_MLDSA_ERROR_GENERAL;
}

std::int32_t verify_with(const VESK_MLDSA_PREPARED *key, const std::uint8_t *sig, std::uint64_t siglen,
                         const std::uint8_t *m, std::uint64_t mlen, const std::uint8_t *pre,
                         std::uint64_t prelen, int externalmu) noexcept {
  const int result = ops_of(key).prepared_verify(sig, siglen, m, mlen, pre, prelen,
                                                 prepared::body(&key->header), externalmu);
  return result == 0 ? VESK_MLDSA_SUCCESS : VESK_MLDSA_ERROR_VERIFICATION;
}

// The prefix of a pure (hash_id 0) or pre-hash operation: its length, 0 for a refused hash
// identifier or digest length.
struct Prefix {
  std::uint8_t bytes[mldsa::kPrefixMaxBytes];
  std::size_t length;
};

}  // namespace

// The fastest build the processor has, as the selector's prepared-key point chooses it (AVX2
// wherever it runs, unless a test or benchmark has selected the portable build). The
// byte-oriented ML-DSA functions keep their own, portable-by-default choice.
int preparing_build() noexcept { return impl::prepared_build(); }

int build_of(const VESK_MLDSA_PREPARED *key) noexcept { return key->header.build; }

}  // namespace vesk::mldsa_prepared

using namespace vesk::mldsa_prepared;

extern "C" {

VESK_MLDSA_PREPARED *VESK_MLDSA_prepare_private_key(int level, const uint8_t *sk, uint64_t sklen,
                                                    int32_t *status) {
  if (sk == nullptr) {
    return fail(status, VESK_MLDSA_ERROR_NULL_POINTER);
  }
  const int set = set_of_level(level);
  if (set < 0) {
    return fail(status, VESK_MLDSA_ERROR_INVALID_ARGUMENT);
  }
  // The forms of the private-key table: the seed, the expanded key, the seed and the expanded
  // key, the expanded key and the public key.
  const SetSizes &sizes = kSets[set];
  const uint8_t *seed = nullptr, *expanded = nullptr, *public_key = nullptr;
  if (sklen == vesk::mldsa::kSeedBytes) {
    seed = sk;
  } else if (sklen == sizes.secret_key) {
    expanded = sk;
  } else if (sklen == vesk::mldsa::kSeedBytes + sizes.secret_key) {
    seed = sk;
    expanded = sk + vesk::mldsa::kSeedBytes;
  } else if (sklen == sizes.secret_key + sizes.public_key) {
    expanded = sk;
    public_key = sk + sizes.secret_key;
  } else {
    return fail(status, VESK_MLDSA_ERROR_INVALID_ARGUMENT);
  }
  return make(set, true, status, [&](void *body, int build) {
    return kTable[build][set].prepare_private_key(body, seed, expanded, public_key);
  });
}

VESK_MLDSA_PREPARED *VESK_MLDSA_prepare_public_key(int level, const uint8_t *pk, uint64_t pklen,
                                                   int32_t *status) {
  if (pk == nullptr) {
    return fail(status, VESK_MLDSA_ERROR_NULL_POINTER);
  }
  const int set = set_of_level(level);
  if (set < 0 || pklen != kSets[set].public_key) {
    return fail(status, VESK_MLDSA_ERROR_INVALID_ARGUMENT);
  }
  return make(set, false, status,
              [&](void *body, int build) { return kTable[build][set].prepare_public_key(body, pk); });
}

int32_t VESK_MLDSA_prepared_sign(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                 const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen,
                                 const uint8_t *rnd) {
  if (any_null(key, sig) || siglen == nullptr || null_with_length(m, mlen) || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  if (const int32_t refused = check_signing(key, siglen); refused != VESK_MLDSA_SUCCESS) {
    return refused;
  }
  vesk::Wiped<Prefix> prefix;
  prefix->length = vesk::mldsa::prepare_domain_separation_prefix(prefix->bytes, nullptr, 0, ctx, ctxlen, 0);
  return sign_with(key, sig, siglen, m, mlen, prefix->bytes, prefix->length, rnd, 0);
}

int32_t VESK_MLDSA_prepared_verify(const VESK_MLDSA_PREPARED *key, const uint8_t *sig, uint64_t siglen,
                                   const uint8_t *m, uint64_t mlen, const uint8_t *ctx, uint64_t ctxlen) {
  if (any_null(key, sig) || null_with_length(m, mlen) || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  Prefix prefix;
  prefix.length = vesk::mldsa::prepare_domain_separation_prefix(prefix.bytes, nullptr, 0, ctx, ctxlen, 0);
  return verify_with(key, sig, siglen, m, mlen, prefix.bytes, prefix.length, 0);
}

int32_t VESK_MLDSA_prepared_sign_internal(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *m, uint64_t mlen, const uint8_t *pre,
                                          uint64_t prelen, const uint8_t *rnd, int externalmu) {
  if (any_null(key, sig) || siglen == nullptr || null_with_length(m, mlen) || null_with_length(pre, prelen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (short_external_mu(mlen, externalmu)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  if (const int32_t refused = check_signing(key, siglen); refused != VESK_MLDSA_SUCCESS) {
    return refused;
  }
  return sign_with(key, sig, siglen, m, mlen, pre, prelen, rnd, externalmu);
}

int32_t VESK_MLDSA_prepared_verify_internal(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                            uint64_t siglen, const uint8_t *m, uint64_t mlen,
                                            const uint8_t *pre, uint64_t prelen, int externalmu) {
  if (any_null(key, sig) || null_with_length(m, mlen) || null_with_length(pre, prelen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (short_external_mu(mlen, externalmu)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  return verify_with(key, sig, siglen, m, mlen, pre, prelen, externalmu);
}

int32_t VESK_MLDSA_prepared_sign_extmu(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                       const uint8_t mu[64], const uint8_t *rnd) {
  return VESK_MLDSA_prepared_sign_internal(key, sig, siglen, mu, vesk::mldsa::kCrhBytes, nullptr, 0, rnd, 1);
}

int32_t VESK_MLDSA_prepared_verify_extmu(const VESK_MLDSA_PREPARED *key, const uint8_t *sig, uint64_t siglen,
                                         const uint8_t mu[64]) {
  return VESK_MLDSA_prepared_verify_internal(key, sig, siglen, mu, vesk::mldsa::kCrhBytes, nullptr, 0, 1);
}

int32_t VESK_MLDSA_prepared_sign_pre_hash(const VESK_MLDSA_PREPARED *key, uint8_t *sig, uint64_t *siglen,
                                          const uint8_t *ph, uint64_t phlen, const uint8_t *ctx,
                                          uint64_t ctxlen, const uint8_t *rnd, int hashalg) {
  if (any_null(key, sig, ph) || siglen == nullptr || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  if (const int32_t refused = check_signing(key, siglen); refused != VESK_MLDSA_SUCCESS) {
    return refused;
  }
  vesk::Wiped<Prefix> prefix;
  prefix->length = vesk::mldsa::prepare_pre_hash_prefix(prefix->bytes, ph, phlen, ctx, ctxlen, hashalg);
  if (prefix->length == 0) {
    return VESK_MLDSA_ERROR_GENERAL;
  }
  // HashML-DSA.Sign (FIPS 204 Algorithm 4): the prefix 1 || ctxlen || ctx || OID || PH(M) is
  // signed as the message.
  return sign_with(key, sig, siglen, prefix->bytes, prefix->length, nullptr, 0, rnd, 0);
}

int32_t VESK_MLDSA_prepared_verify_pre_hash(const VESK_MLDSA_PREPARED *key, const uint8_t *sig,
                                            uint64_t siglen, const uint8_t *ph, uint64_t phlen,
                                            const uint8_t *ctx, uint64_t ctxlen, int hashalg) {
  if (any_null(key, sig, ph) || null_with_length(ctx, ctxlen)) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  if (ctxlen > kMaxContextBytes) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  Prefix prefix;
  prefix.length = vesk::mldsa::prepare_pre_hash_prefix(prefix.bytes, ph, phlen, ctx, ctxlen, hashalg);
  if (prefix.length == 0) {
    return VESK_MLDSA_ERROR_VERIFICATION;
  }
  return verify_with(key, sig, siglen, prefix.bytes, prefix.length, nullptr, 0, 0);
}

void VESK_MLDSA_prepared_free(VESK_MLDSA_PREPARED *key) {
  vesk::prepared::release(key != nullptr ? &key->header : nullptr);
}

}  // extern "C"
