/*
 * Builds the table of ML-KEM interfaces that parameterized tests run over, giving the portable
 * engines, the AVX2 engines and the front door one common shape. Small templates bind the level at
 * compile time, so front-door calls fit the same function pointers as the engine functions. Levels
 * 1, 3 and 5 stand for ML-KEM-512, 768 and 1024. Each row also carries its failure code, since
 * engines report -1 and the front door -9.
 */
#include "tests/mlkem/mlkem_instances.h"

#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"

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
  return list;
}

// Filters a freshly built list and keeps its order: level 3 gives ref768, frontdoor768 and, with
// AVX2, avx2768. A level other than 1, 3 or 5 gives an empty vector.
std::vector<KemInterface> kem_interfaces_for_level(int level) {
  std::vector<KemInterface> out;
  for (const KemInterface &i : all_kem_interfaces())
    if (i.level == level) out.push_back(i);
  return out;
}

}  // namespace vesk::test
