// ML-KEM prepared keys: an encapsulation or decapsulation key checked (FIPS 203 section 7) and
// expanded once, in the build chosen at preparation, then encapsulation and decapsulation on it.
#include "mlkem/src/prepared.h"

#include <cstdint>

#include "common/impl.h"
#include "common/prepared_key.h"
#include "common/secure.h"
#include "mlkem/engine/kem.h"
#include "mlkem/engine/params.h"
#include "mlkem/src/engine_table.h"
#include "mlkem/src/prepared_table.h"
#include "vesk/kem.h"
#include "vesk/prepared.h"

// Prepares an ML-KEM key once so that later operations skip its checking and expansion. A prepare
// function settles the set from the level and key length, and make picks the build, allocates a
// header with a body behind it and has the engine fill the body through kTable. The header keeps
// build, set and the secret flag, and every later operation picks its engine routine from those,
// so a key stays with the build that filled its body. The caller owns the returned pointer until
// VESK_KEM_prepared_free.
struct VESK_KEM_PREPARED {
  vesk::prepared::Header header;
};

namespace vesk::mlkem_prepared {

namespace {

// The sizes of a set, from its parameters.
struct SetSizes {
  std::int32_t level;
  // Byte counts: the first three are the input lengths accepted, the last two the body sizes to
  // allocate.
  std::uint64_t public_key, secret_key, seed, encaps_key, decaps_key;
};

template <class P>
constexpr SetSizes sizes_of() {
  return {P::level,
          mlkem::public_key_bytes<P>(),
          mlkem::secret_key_bytes<P>(),
          2 * mlkem::kSymBytes,
          sizeof(mlkem::PreparedEncapsKey<P>),
          sizeof(mlkem::PreparedDecapsKey<P>)};
}

// Row order must match the second index of kTable, because one set number indexes both and is
// stored in the header.
constexpr SetSizes kSets[3] = {sizes_of<mlkem::MlKem512>(), sizes_of<mlkem::MlKem768>(),
                               sizes_of<mlkem::MlKem1024>()};
static_assert(prepared::pooled(kSets[0].decaps_key) && prepared::pooled(kSets[1].decaps_key) &&
              prepared::pooled(kSets[2].decaps_key));

// Turns a level into a row index: 3 gives 1, while 2 matches no row and gives -1, which callers
// must reject before indexing.
int set_of_level(std::int32_t level) noexcept {
  for (int set = 0; set < 3; ++set) {
    if (kSets[set].level == level) {
      return set;
    }
  }
  return -1;
}

VESK_KEM_PREPARED *fail(std::int32_t *status, std::int32_t code) noexcept {
  if (status != nullptr) {
    *status = code;
  }
  return nullptr;
}

// The key's instance, recording that its build serves the operation.
const PreparedInstance &instance_of(const VESK_KEM_PREPARED *key) noexcept {
  impl::record_prepared(key->header.build);
  return kTable[key->header.build][key->header.set];
}

// Allocates the key for a set and fills it with prepare(body, build); NULL with the status set
// when allocation or the key check fails.
template <class Prepare>
VESK_KEM_PREPARED *make(int set, bool secret, std::int32_t *status, Prepare prepare) noexcept {
  // Read once, so the build stored in the header and the one that fills the body cannot differ.
  const int build = preparing_build();
  impl::record_prepared(build);
  const std::uint64_t body_size = secret ? kSets[set].decaps_key : kSets[set].encaps_key;
  auto *header = prepared::allocate(body_size, set, build, secret);
  if (header == nullptr) {
    return fail(status, VESK_KEM_ERROR_RESOURCE);
  }
  // Nonzero means the engine refused the key; the allocation is released here since the caller
  // gets no pointer to free.
  if (prepare(prepared::body(header), build) != 0) {
    prepared::release(header);
    return fail(status, VESK_KEM_ERROR_DECODING);
  }
  if (status != nullptr) {
    *status = VESK_KEM_SUCCESS;
  }
  // Holds because header is the first member, so both types share one address.
  return reinterpret_cast<VESK_KEM_PREPARED *>(header);
}

}  // namespace

int preparing_build() noexcept { return impl::prepared_build(); }

int build_of(const VESK_KEM_PREPARED *key) noexcept { return key->header.build; }

}  // namespace vesk::mlkem_prepared

using namespace vesk::mlkem_prepared;

extern "C" {

VESK_KEM_PREPARED *VESK_KEM_prepare_encapsulation_key(int32_t level, const uint8_t *pk, uint64_t pklen,
                                                      int32_t *status) {
  const int set = set_of_level(level);
  // The set < 0 test must come before the length test, which would otherwise index kSets with -1.
  if (pk == nullptr || set < 0 || pklen != kSets[set].public_key) {
    return fail(status, VESK_KEM_ERROR_INVALID_ARGUMENT);
  }
  return make(set, false, status,
              [&](void *body, int build) { return kTable[build][set].prepare_encaps_key(body, pk); });
}

VESK_KEM_PREPARED *VESK_KEM_prepare_decapsulation_key(int32_t level, const uint8_t *sk, uint64_t sklen,
                                                      int32_t *status) {
  const int set = set_of_level(level);
  // Length alone tells the two forms apart: at level 3, 2400 bytes is a full decapsulation key and
  // 64 a seed.
  if (sk == nullptr || set < 0 || (sklen != kSets[set].secret_key && sklen != kSets[set].seed)) {
    return fail(status, VESK_KEM_ERROR_INVALID_ARGUMENT);
  }
  if (sklen == kSets[set].secret_key) {
    return make(set, true, status,
                [&](void *body, int build) { return kTable[build][set].prepare_decaps_key(body, sk); });
  }
  // The seed d || z: the key pair ML-KEM.KeyGen_internal (FIPS 203 Algorithm 16) gives, in the
  // same build, whose decapsulation key is then prepared.
  return make(set, true, status, [&](void *body, int build) {
    // Sized for the largest set, so smaller sets fill only the front of each array.
    struct Pair {
      std::uint8_t pk[vesk::mlkem::public_key_bytes<vesk::mlkem::MlKem1024>()];
      std::uint8_t sk[vesk::mlkem::secret_key_bytes<vesk::mlkem::MlKem1024>()];
    };
    vesk::Wiped<Pair> pair;
    // On this path sk holds the seed, passed as the key generation's input.
    vesk::mlkem_front::kTable[build][set].keypair_derand(pair->pk, pair->sk, sk);
    return kTable[build][set].prepare_decaps_key(body, pair->sk);
  });
}

int32_t VESK_KEM_prepared_encapsulate_derand(const VESK_KEM_PREPARED *key, uint8_t *ct, uint8_t *ss,
                                             const uint8_t coins[32]) {
  if (key == nullptr || ct == nullptr || ss == nullptr || coins == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  instance_of(key).prepared_enc_derand(ct, ss, vesk::prepared::body(&key->header), coins);
  return VESK_KEM_SUCCESS;
}

int32_t VESK_KEM_prepared_encapsulate(const VESK_KEM_PREPARED *key, uint8_t *ct, uint8_t *ss) {
  if (key == nullptr || ct == nullptr || ss == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  vesk::Wiped<std::uint8_t[32]> coins;
  // A failed random source ends the call before ct or ss is written.
  if (VESK_KEM_randombytes(*coins, sizeof *coins) != 0) {
    return VESK_KEM_ERROR_OPERATION;
  }
  return VESK_KEM_prepared_encapsulate_derand(key, ct, ss, *coins);
}

int32_t VESK_KEM_prepared_decapsulate(const VESK_KEM_PREPARED *key, uint8_t *ss, const uint8_t *ct) {
  // A key prepared for encapsulation has a body of the smaller type, so the secret flag is
  // required before it is read as a decapsulation key.
  if (key == nullptr || ss == nullptr || ct == nullptr || !key->header.secret) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // Under FIPS 203 a ciphertext that fails the re-encryption check yields a pseudorandom secret,
  // not an error, so success does not vouch for ct.
  instance_of(key).prepared_dec(ss, ct, vesk::prepared::body(&key->header));
  return VESK_KEM_SUCCESS;
}

void VESK_KEM_prepared_free(VESK_KEM_PREPARED *key) {
  vesk::prepared::release(key != nullptr ? &key->header : nullptr);
}

}  // extern "C"
