#include "tests/mlkem/mlkem_instances.h"

#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "mlkem/src/prepared.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"
#include "vesk/prepared.h"

namespace vesk::test {
namespace {

// The front door reached by level (key generation from a seed, decapsulation) and by a handle
// (deterministic encapsulation).
template <int Level>
int fd_keypair(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *seed) {
  return VESK_KEM_keypair_from_seed(Level, pk, sk, seed);
}
template <int Level>
int fd_enc(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *m) {
  const VESK_KEM *record = nullptr;
  // The level is mapped to a name and the name to a record, because encapsulation takes the record
  // instead of a level.
  VESK_KEM_get_algorithm_info(VESK_KEM_get_algorithm_name(Level), &record);
  return VESK_KEM_encaps_derand(record, ct, ss, pk, m);
}
template <int Level>
int fd_dec(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  return VESK_KEM_decapsulate(Level, ss, ct, sk);
}

// Prepared keys made in the given build (0 portable, 1 AVX2): the portable build is selected
// while the key is prepared; the key must record the build asked for.
// The operations run the key's build whatever the switch says afterwards.
template <int Build>
VESK_KEM_PREPARED *prepare(int level, bool decaps, const std::uint8_t *key, std::size_t len,
                           int32_t *status) {
  VESK_KEM_PREPARED *prepared = nullptr;
  {
    vesk::impl::ScopedSelection selection;
    if (Build == 0) {
      (void)vesk::impl::select(vesk::impl::Family::kPrepared, vesk::impl::Variant::kPortable);
    }
    prepared = decaps ? VESK_KEM_prepare_decapsulation_key(level, key, len, status)
                      : VESK_KEM_prepare_encapsulation_key(level, key, len, status);
  }
  if (prepared != nullptr && vesk::mlkem_prepared::build_of(prepared) != Build) {
    VESK_KEM_prepared_free(prepared);
    *status = -100;  // a key prepared by the wrong build
    return nullptr;
  }
  return prepared;
}

// Key generation through the byte-oriented front door, then a check that the key prepared from
// the seed d || z is the key prepared from the expanded dk that it gave: the same
// encapsulation, and the decapsulation of it. -100 when they differ.
template <int Level, int Build>
int prepared_keypair(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *seed) {
  const int rc = VESK_KEM_keypair_from_seed(Level, pk, sk, seed);
  if (rc != 0) {
    return rc;
  }
  int32_t status = 0;
  VESK_KEM_PREPARED *from_seed = prepare<Build>(Level, true, seed, 64, &status);
  VESK_KEM_PREPARED *from_sk = prepare<Build>(Level, true, sk, VESK_KEM_get_secret_key_size(Level), &status);
  const std::size_t ct_len = VESK_KEM_get_ciphertext_size(Level);
  std::vector<std::uint8_t> ct1(ct_len), ct2(ct_len), ss1(32), ss2(32), ss3(32);
  const std::uint8_t coins[32] = {7};
  int result = -100;
  if (from_seed != nullptr && from_sk != nullptr &&
      VESK_KEM_prepared_encapsulate_derand(from_seed, ct1.data(), ss1.data(), coins) == 0 &&
      VESK_KEM_prepared_encapsulate_derand(from_sk, ct2.data(), ss2.data(), coins) == 0 &&
      VESK_KEM_prepared_decapsulate(from_seed, ss3.data(), ct2.data()) == 0 && ct1 == ct2 && ss1 == ss2 &&
      ss2 == ss3) {
    result = 0;
  }
  VESK_KEM_prepared_free(from_seed);
  VESK_KEM_prepared_free(from_sk);
  return result;
}
template <int Level, int Build>
int prepared_enc(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *m) {
  int32_t status = 0;
  VESK_KEM_PREPARED *key = prepare<Build>(Level, false, pk, VESK_KEM_get_public_key_size(Level), &status);
  if (key == nullptr) {
    return status;
  }
  const int rc = VESK_KEM_prepared_encapsulate_derand(key, ct, ss, m);
  VESK_KEM_prepared_free(key);
  return rc;
}
template <int Level, int Build>
int prepared_dec(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  int32_t status = 0;
  VESK_KEM_PREPARED *key = prepare<Build>(Level, true, sk, VESK_KEM_get_secret_key_size(Level), &status);
  if (key == nullptr) {
    return status;
  }
  const int rc = VESK_KEM_prepared_decapsulate(key, ss, ct);
  VESK_KEM_prepared_free(key);
  return rc;
}

template <int Build>
void add_prepared(std::vector<KemInterface> &list, const char *build) {
  const std::string prefix = std::string("prepared_") + build;
  list.push_back({prefix + "512", 1, "ML-KEM-512", 800, 1632, 768, prepared_keypair<1, Build>,
                  prepared_enc<1, Build>, prepared_dec<1, Build>, -7});
  list.push_back({prefix + "768", 3, "ML-KEM-768", 1184, 2400, 1088, prepared_keypair<3, Build>,
                  prepared_enc<3, Build>, prepared_dec<3, Build>, -7});
  list.push_back({prefix + "1024", 5, "ML-KEM-1024", 1568, 3168, 1568, prepared_keypair<5, Build>,
                  prepared_enc<5, Build>, prepared_dec<5, Build>, -7});
}

}  // namespace

std::vector<KemInterface> all_kem_interfaces() {
  std::vector<KemInterface> list = {
      {"ref512", 1, "ML-KEM-512", 800, 1632, 768, mlkem_ref512_keypair_derand, mlkem_ref512_enc_derand,
       mlkem_ref512_dec, -1},
      {"ref768", 3, "ML-KEM-768", 1184, 2400, 1088, mlkem_ref768_keypair_derand, mlkem_ref768_enc_derand,
       mlkem_ref768_dec, -1},
      {"ref1024", 5, "ML-KEM-1024", 1568, 3168, 1568, mlkem_ref1024_keypair_derand, mlkem_ref1024_enc_derand,
       mlkem_ref1024_dec, -1},
      {"frontdoor512", 1, "ML-KEM-512", 800, 1632, 768, fd_keypair<1>, fd_enc<1>, fd_dec<1>, -9},
      {"frontdoor768", 3, "ML-KEM-768", 1184, 2400, 1088, fd_keypair<3>, fd_enc<3>, fd_dec<3>, -9},
      {"frontdoor1024", 5, "ML-KEM-1024", 1568, 3168, 1568, fd_keypair<5>, fd_enc<5>, fd_dec<5>, -9},
  };
  // The AVX2 instances, where the processor has AVX2.
  if (mlk_cpu_has_extension(1) != 0) {
    list.push_back({"avx2512", 1, "ML-KEM-512", 800, 1632, 768, mlkem_avx2512_keypair_derand,
                    mlkem_avx2512_enc_derand, mlkem_avx2512_dec, -1});
    list.push_back({"avx2768", 3, "ML-KEM-768", 1184, 2400, 1088, mlkem_avx2768_keypair_derand,
                    mlkem_avx2768_enc_derand, mlkem_avx2768_dec, -1});
    list.push_back({"avx21024", 5, "ML-KEM-1024", 1568, 3168, 1568, mlkem_avx21024_keypair_derand,
                    mlkem_avx21024_enc_derand, mlkem_avx21024_dec, -1});
  }
  // Prepared keys (which refuse a key failing its checks at preparation, with -7) in each build.
  add_prepared<0>(list, "ref");
  if (mlk_cpu_has_extension(1) != 0) {
    add_prepared<1>(list, "avx2");
  }
  return list;
}

std::vector<KemInterface> kem_interfaces_for_level(int level) {
  std::vector<KemInterface> out;
  for (const KemInterface &i : all_kem_interfaces()) {
    if (i.level == level) {
      out.push_back(i);
    }
  }
  return out;
}

}  // namespace vesk::test
