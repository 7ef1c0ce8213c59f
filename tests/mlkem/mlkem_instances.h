// The ML-KEM interfaces the known-answer and behaviour suites run over: every engine instance
// (portable, and AVX2 where the processor has it), the front door's deterministic forms and
// prepared keys of each build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::test {

struct KemInterface {
  std::string label;  // e.g. "ref768", "frontdoor768"
  int level;          // 1, 3, 5
  const char *set;    // "ML-KEM-768"
  std::size_t pk_bytes, sk_bytes, ct_bytes;
  // The deterministic operations, each returning 0 on success (engine) or a status (front door);
  // `ok` is the success value and every failure is reported as non-zero.
  int (*keypair_derand)(std::uint8_t *pk, std::uint8_t *sk, const std::uint8_t *seed64);
  int (*enc_derand)(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk, const std::uint8_t *m);
  int (*dec)(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk);
  int failure;  // the value a refused input gives: -1 (engine) or -9 (front door)
};

std::vector<KemInterface> all_kem_interfaces();
// The interfaces of one set, by its level.
std::vector<KemInterface> kem_interfaces_for_level(int level);

}  // namespace vesk::test
