// The twelve SLH-DSA parameter sets and the table functions that read them.
#include "slhdsa/src/sets.h"

#include <cstring>
#include <string_view>

#include "slhdsa/engine/params.h"
#include "vesk/slhdsa.h"

namespace vesk::slhdsa_sets {

// Answers questions about a parameter set, by number or by name, from fixed tables, with nothing
// to initialise or free. Set ids run from 1 to 12 but the arrays start at 0, so row_of and
// record_of check the id and then subtract one. The exported getters go through row_of and turn
// its nullptr into 0 or a null name, while the lookup by name scans the table. A compile-time
// check ties the table to the engine's shapes.
constexpr SetRow param_table[kSetCount] = {
    {1, 1, "SLH-DSA-SHA2-128s", 32, 64, 7856},     {2, 1, "SLH-DSA-SHA2-128f", 32, 64, 17088},
    {3, 3, "SLH-DSA-SHA2-192s", 48, 96, 16224},    {4, 3, "SLH-DSA-SHA2-192f", 48, 96, 35664},
    {5, 5, "SLH-DSA-SHA2-256s", 64, 128, 29792},   {6, 5, "SLH-DSA-SHA2-256f", 64, 128, 49856},
    {7, 1, "SLH-DSA-SHAKE-128s", 32, 64, 7856},    {8, 1, "SLH-DSA-SHAKE-128f", 32, 64, 17088},
    {9, 3, "SLH-DSA-SHAKE-192s", 48, 96, 16224},   {10, 3, "SLH-DSA-SHAKE-192f", 48, 96, 35664},
    {11, 5, "SLH-DSA-SHAKE-256s", 64, 128, 29792}, {12, 5, "SLH-DSA-SHAKE-256f", 64, 128, 49856},
};

constexpr const char *slhdsa_alg_names[kSetCount] = {
    "SLH-DSA-SHA2-128s",  "SLH-DSA-SHA2-128f",  "SLH-DSA-SHA2-192s",  "SLH-DSA-SHA2-192f",
    "SLH-DSA-SHA2-256s",  "SLH-DSA-SHA2-256f",  "SLH-DSA-SHAKE-128s", "SLH-DSA-SHAKE-128f",
    "SLH-DSA-SHAKE-192s", "SLH-DSA-SHAKE-192f", "SLH-DSA-SHAKE-256s", "SLH-DSA-SHAKE-256f",
};

namespace {

// The front door's rows are the engine's numbers: ids in order, the names of the records and the
// sizes computed from the FIPS 205 Table 2 shapes.
constexpr vesk::slhdsa::Shape kShapes[6] = {vesk::slhdsa::kShape128s, vesk::slhdsa::kShape128f,
                                            vesk::slhdsa::kShape192s, vesk::slhdsa::kShape192f,
                                            vesk::slhdsa::kShape256s, vesk::slhdsa::kShape256f};
constexpr bool rows_match_shapes() {
  for (int i = 0; i < kSetCount; ++i) {
    const SetRow &row = param_table[i];
    // The SHA2 and SHAKE halves list the same six shapes in the same order, so i = 7 (set 8,
    // SHAKE-128f) takes kShapes[1], the 128f shape.
    const vesk::slhdsa::Shape &shape = kShapes[i % 6];
    // Going through string_view compares the text of the names, not their pointers; 13 and 14 are
    // the lengths of the two prefixes.
    if (row.set_id != i + 1 || std::string_view(row.name) != slhdsa_alg_names[i] ||
        std::string_view(row.name).substr(0, i < 6 ? 13 : 14) !=
            (i < 6 ? "SLH-DSA-SHA2-" : "SLH-DSA-SHAKE-") ||
        row.public_key_bytes != vesk::slhdsa::public_key_bytes(shape) ||
        row.secret_key_bytes != vesk::slhdsa::secret_key_bytes(shape) ||
        row.signature_bytes != vesk::slhdsa::signature_bytes(shape) ||
        row.security_level != (shape.n == 16   ? 1
                               : shape.n == 24 ? 3
                                               : 5)) {
      return false;
    }
  }
  return true;
}
// A row that drifts from the engine's sizes, or a name out of step with slhdsa_alg_names, stops
// the build here.
static_assert(rows_match_shapes());

// Indexed by set id - 1 like param_table. rows_match_shapes does not read this array, so its order
// has to be kept by hand.
const slh_param *const kRecords[kSetCount] = {
    &slh_dsa_sha2_128s,  &slh_dsa_sha2_128f,  &slh_dsa_sha2_192s,  &slh_dsa_sha2_192f,
    &slh_dsa_sha2_256s,  &slh_dsa_sha2_256f,  &slh_dsa_shake_128s, &slh_dsa_shake_128f,
    &slh_dsa_shake_192s, &slh_dsa_shake_192f, &slh_dsa_shake_256s, &slh_dsa_shake_256f,
};

}  // namespace

const SetRow *row_of(std::int32_t set_id) noexcept {
  if (set_id < 1 || set_id > kSetCount) {
    return nullptr;
  }
  return &param_table[set_id - 1];
}

const slh_param *record_of(std::int32_t set_id) noexcept {
  if (set_id < 1 || set_id > kSetCount) {
    return nullptr;
  }
  return kRecords[set_id - 1];
}

}  // namespace vesk::slhdsa_sets

using vesk::slhdsa_sets::kSetCount;
using vesk::slhdsa_sets::row_of;

extern "C" {

int VESK_SLHDSA_alg_count(void) { return kSetCount; }

const char *VESK_SLHDSA_alg_identifier(uint64_t index) {
  // The index counts from 0, unlike a set id: index 7 names set 8. The type is unsigned, so a
  // negative argument arrives as a huge value and is refused too.
  if (index >= static_cast<uint64_t>(kSetCount)) {
    return nullptr;
  }
  return vesk::slhdsa_sets::slhdsa_alg_names[index];
}

int32_t slhdsa_get_parameter_set(const char *name) {
  if (name == nullptr) {
    return 0;
  }
  for (const auto &row : vesk::slhdsa_sets::param_table) {
    if (std::strcmp(name, row.name) == 0) {
      return row.set_id;
    }
  }
  // No set has id 0, so 0 can only mean a name that is not in the table; the match is exact and
  // case-sensitive.
  return 0;
}

int VESK_SLHDSA_alg_is_enabled(const char *name) { return slhdsa_get_parameter_set(name) != 0 ? 1 : 0; }

int VESK_SLHDSA_get_security_level(int32_t set_id) {
  const auto *row = row_of(set_id);
  return row != nullptr ? row->security_level : 0;
}

const char *slhdsa_get_algorithm_name(int32_t set_id) {
  const auto *row = row_of(set_id);
  return row != nullptr ? row->name : nullptr;
}

uint64_t slhdsa_get_public_key_bytes(int32_t set_id) {
  const auto *row = row_of(set_id);
  return row != nullptr ? row->public_key_bytes : 0;
}

uint64_t slhdsa_get_secret_key_bytes(int32_t set_id) {
  const auto *row = row_of(set_id);
  return row != nullptr ? row->secret_key_bytes : 0;
}

uint64_t slhdsa_get_signature_bytes(int32_t set_id) {
  const auto *row = row_of(set_id);
  return row != nullptr ? row->signature_bytes : 0;
}

int slhdsa_get_nist_level(int32_t set_id) { return VESK_SLHDSA_get_security_level(set_id); }

}  // extern "C"
