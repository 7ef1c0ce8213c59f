/*
 * Builds one table of the library's algorithms and answers lookups by name or by family and
 * number. The table is filled on the first call of all_algorithms() and then kept unchanged, so
 * the pointers returned by the lookups stay valid while the program runs and must not be freed. A
 * lookup that finds nothing returns null.
 */
#include "tools/algorithms.h"

#include <strings.h>

#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {

const std::vector<Algorithm> &all_algorithms() {
  // The lambda runs once, even when several threads make the first call together.
  static const std::vector<Algorithm> algorithms = [] {
    std::vector<Algorithm> list;
    for (int32_t level : {1, 3, 5}) {
      list.push_back({Family::MlKem, VESK_KEM_get_algorithm_name(level), level,
                      VESK_KEM_get_public_key_size(level), VESK_KEM_get_secret_key_size(level),
                      VESK_KEM_get_ciphertext_size(level)});
    }
    for (int32_t level : {2, 3, 5}) {
      list.push_back({Family::MlDsa, mldsa_get_algorithm_name(level), level,
                      mldsa_get_public_key_bytes(level), mldsa_get_secret_key_bytes(level),
                      mldsa_get_signature_bytes(level)});
    }
    for (int32_t set = 1; set <= 12; ++set) {
      list.push_back({Family::SlhDsa, slhdsa_get_algorithm_name(set), set, slhdsa_get_public_key_bytes(set),
                      slhdsa_get_secret_key_bytes(set), slhdsa_get_signature_bytes(set)});
    }
    return list;
  }();
  return algorithms;
}

const Algorithm *find_algorithm(const std::string &name) {
  for (const Algorithm &a : all_algorithms()) {
    if (strcasecmp(a.name.c_str(), name.c_str()) == 0) {
      return &a;
    }
  }
  return nullptr;
}

namespace {
// The family must be part of the key because numbers repeat: 3 stands for ML-KEM-768, ML-DSA-65
// and the third SLH-DSA set.
const Algorithm *find(Family family, int32_t id) {
  for (const Algorithm &a : all_algorithms()) {
    if (a.family == family && a.id == id) {
      return &a;
    }
  }
  return nullptr;
}
}  // namespace

const Algorithm *find_kem(int32_t level) { return find(Family::MlKem, level); }
const Algorithm *find_mldsa(int32_t level) { return find(Family::MlDsa, level); }
const Algorithm *find_slhdsa(int32_t set_id) { return find(Family::SlhDsa, set_id); }

const char *family_name(Family f) {
  switch (f) {
    case Family::MlKem:
      return "ML-KEM";
    case Family::MlDsa:
      return "ML-DSA";
    case Family::SlhDsa:
      return "SLH-DSA";
  }
  // Reached only by a value outside the enumeration. Without a default label, compilers can warn
  // when a new family is not handled.
  return "?";
}

}  // namespace tool
