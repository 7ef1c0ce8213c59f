// The tool's view of the 3 + 3 + 12 algorithms, built from the library's own queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

enum class Family { MlKem, MlDsa, SlhDsa };

struct Algorithm {
  Family family;
  std::string name;     // canonical name, e.g. "ML-KEM-768"
  int32_t id;           // KEM level (1, 3, 5), ML-DSA level (2, 3, 5) or SLH-DSA set id (1..12)
  uint64_t public_key;  // sizes in bytes
  uint64_t secret_key;
  uint64_t output;  // signature or ciphertext size
};

// Every algorithm, in the order ML-KEM, ML-DSA, SLH-DSA.
const std::vector<Algorithm> &all_algorithms();

// The algorithm with this canonical name, compared without regard to case; null if none.
const Algorithm *find_algorithm(const std::string &name);

const Algorithm *find_kem(int32_t level);
const Algorithm *find_mldsa(int32_t level);
const Algorithm *find_slhdsa(int32_t set_id);

const char *family_name(Family f);

}  // namespace tool
