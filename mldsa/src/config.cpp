// The ML-DSA family's configuration record: defaults, file load and save, validation and apply.
// The configuration is advisory: the stored copy is read by nothing else in the library.
#include "mldsa/src/config.h"

#include <cstdlib>
#include <span>

#include "common/active_record.h"
#include "common/config_file.h"

namespace vesk::mldsa_front {
namespace {

static_assert(sizeof(VESK_MLDSA_CONFIG) == 324, "fifteen flags and words, the log name, two words");

// Writable on purpose: mldsa_get_default_config hands out this record itself, and later defaults
// and loads copy whatever it holds then.
VESK_MLDSA_CONFIG default_config = {
    3, 1, 1, 1, 1, 1, {1, 1, 1, 1, 0}, 0, 1, {0, 0}, "/var/log/mldsa/mldsa.log", {4, 1},
};

using Setting = config::Setting<VESK_MLDSA_CONFIG>;
constexpr Setting kSettings[] = {
    {"enable_44", &VESK_MLDSA_CONFIG::enable_44, nullptr},
    {"enable_65", &VESK_MLDSA_CONFIG::enable_65, nullptr},
    {"enable_87", &VESK_MLDSA_CONFIG::enable_87, nullptr},
    {"use_avx2", &VESK_MLDSA_CONFIG::use_avx2, nullptr},
    {"use_neon", &VESK_MLDSA_CONFIG::use_neon, nullptr},
    {"deterministic", &VESK_MLDSA_CONFIG::deterministic, nullptr},
    {"enable_context", &VESK_MLDSA_CONFIG::enable_context, nullptr},
};

// The copy stored by the last successful apply; it lives until the process ends, as family
// clean-up leaves it.
config::ActiveRecord<VESK_MLDSA_CONFIG> g_active_config;

// The file's sections: the three level flags, the two optimisation flags, the two algorithm flags.
constexpr std::span<const Setting> kLevelFlags = std::span(kSettings).first(3);
constexpr std::span<const Setting> kOptimizationFlags = std::span(kSettings).subspan(3, 2);
constexpr std::span<const Setting> kAlgorithmFlags = std::span(kSettings).subspan(5, 2);

bool any_level_enabled(const VESK_MLDSA_CONFIG &config) noexcept {
  return config::any_flag_set(config, kLevelFlags);
}

}  // namespace

bool active_config(VESK_MLDSA_CONFIG &out) noexcept { return g_active_config.copy_to(out); }

}  // namespace vesk::mldsa_front

using vesk::mldsa_front::default_config;
using vesk::mldsa_front::g_active_config;

extern "C" {

VESK_MLDSA_CONFIG *mldsa_get_default_config(void) { return &default_config; }

VESK_MLDSA_CONFIG *VESK_MLDSA_config_default(void) { return vesk::config::new_record(default_config); }

VESK_MLDSA_CONFIG *VESK_MLDSA_config_load(const char *path) {
  return vesk::config::load_record<VESK_MLDSA_CONFIG>(path, default_config, vesk::mldsa_front::kSettings);
}

int32_t VESK_MLDSA_config_save(const VESK_MLDSA_CONFIG *config, const char *path) {
  if (config == nullptr || path == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  vesk::config::FileText text;
  text.add("# ML-DSA Configuration File\n");
  text.add("# Auto-generated\n\n");
  vesk::config::add_flag_section(text, "security_levels", *config, vesk::mldsa_front::kLevelFlags);
  vesk::config::add_flag_section(text, "optimizations", *config, vesk::mldsa_front::kOptimizationFlags);
  vesk::config::add_flag_section(text, "algorithm", *config, vesk::mldsa_front::kAlgorithmFlags, true);
  if (!text.save(path)) {
    return VESK_MLDSA_ERROR_FILE_IO;
  }
  return VESK_MLDSA_SUCCESS;
}

int32_t VESK_MLDSA_config_validate(const VESK_MLDSA_CONFIG *config) {
  if (config == nullptr) {
    return VESK_MLDSA_ERROR_NULL_POINTER;
  }
  return vesk::mldsa_front::any_level_enabled(*config) ? VESK_MLDSA_SUCCESS
                                                       : VESK_MLDSA_ERROR_INVALID_ARGUMENT;
}

int32_t VESK_MLDSA_config_apply(const VESK_MLDSA_CONFIG *config) {
  if (config == nullptr || !vesk::mldsa_front::any_level_enabled(*config)) {
    return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
  // On failure the previous copy stays active.
  if (!g_active_config.replace(*config)) {
    return VESK_MLDSA_ERROR_MEMORY;
  }
  return VESK_MLDSA_SUCCESS;
}

void VESK_MLDSA_config_free(VESK_MLDSA_CONFIG *config) { std::free(config); }

}  // extern "C"
