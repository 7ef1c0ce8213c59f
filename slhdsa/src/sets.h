// The table of the twelve SLH-DSA parameter sets that the front door, its table functions and the
// key encodings share: set ids, names, levels, sizes and engine records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/engine/slhdsa.h"

namespace vesk::slhdsa_sets {

inline constexpr std::int32_t kSetCount = 12;

// The longest context string FIPS 205 allows (slh_sign, Algorithm 22: |ctx| <= 255).
inline constexpr std::size_t kMaxContextBytes = 255;

struct SetRow {
  std::int32_t set_id;
  std::int32_t security_level;
  const char *name;
  std::uint64_t public_key_bytes;
  std::uint64_t secret_key_bytes;
  std::uint64_t signature_bytes;
};

// Rows in set-id order (row i holds set id i + 1).
extern const SetRow param_table[kSetCount];
// The twelve names in set-id order.
extern const char *const slhdsa_alg_names[kSetCount];

// The row of a set id, or nullptr outside 1 ... 12.
const SetRow *row_of(std::int32_t set_id) noexcept;
// The engine parameter record of a set id, or nullptr outside 1 ... 12.
const slh_param *record_of(std::int32_t set_id) noexcept;

}  // namespace vesk::slhdsa_sets
