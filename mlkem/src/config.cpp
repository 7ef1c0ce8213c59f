// The KEM family's configuration record: defaults, file load and save, validation and apply.
// The configuration is advisory: the stored copy is read by nothing else in the library.
#include "mlkem/src/config.h"

#include <cstdlib>
#include <span>

#include "common/active_record.h"
#include "common/config_file.h"

namespace vesk::kem {
namespace {

static_assert(sizeof(VESK_KEM_CONFIG) == 328, "sixteen flags and words, the log name, two words");

const VESK_KEM_CONFIG default_config = {
    3, 1, 1, 1, 1, 1, {0, 1, 1, 0, 0, 1, 1, 0, 0, 0}, "mlkem.log", {4, 1},
};

using Setting = config::Setting<VESK_KEM_CONFIG>;
constexpr Setting kSettings[] = {
    {"enable_512", &VESK_KEM_CONFIG::enable_512, nullptr},
    {"enable_768", &VESK_KEM_CONFIG::enable_768, nullptr},
    {"enable_1024", &VESK_KEM_CONFIG::enable_1024, nullptr},
    {"use_avx2", &VESK_KEM_CONFIG::use_avx2, nullptr},
    {"use_neon", &VESK_KEM_CONFIG::use_neon, nullptr},
};

// The copy stored by the last successful apply; it lives until the process ends, as family
// clean-up leaves it.
config::ActiveRecord<VESK_KEM_CONFIG> g_active_config;

// The file's sections: the three level flags, then the two optimisation flags.
constexpr std::span<const Setting> kLevelFlags = std::span(kSettings).first(3);
constexpr std::span<const Setting> kOptimizationFlags = std::span(kSettings).subspan(3, 2);

bool any_level_enabled(const VESK_KEM_CONFIG &config) noexcept {
  return config::any_flag_set(config, kLevelFlags);
}

}  // namespace

bool active_config(VESK_KEM_CONFIG &out) noexcept { return g_active_config.copy_to(out); }

}  // namespace vesk::kem

using vesk::kem::default_config;
using vesk::kem::g_active_config;

extern "C" {

VESK_KEM_CONFIG *VESK_KEM_config_default(void) { return vesk::config::new_record(default_config); }

VESK_KEM_CONFIG *VESK_KEM_config_load(const char *path) {
  return vesk::config::load_record<VESK_KEM_CONFIG>(path, default_config, vesk::kem::kSettings);
}

int32_t VESK_KEM_config_save(const VESK_KEM_CONFIG *config, const char *path) {
  if (config == nullptr || path == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  vesk::config::FileText text;
  text.add("# ML-KEM Configuration File\n");
  text.add("# Auto-generated\n\n");
  vesk::config::add_flag_section(text, "security_levels", *config, vesk::kem::kLevelFlags);
  vesk::config::add_flag_section(text, "optimizations", *config, vesk::kem::kOptimizationFlags, true);
  if (!text.save(path)) {
    return VESK_KEM_ERROR_FILE_IO;
  }
  return VESK_KEM_SUCCESS;
}

int32_t VESK_KEM_config_validate(const VESK_KEM_CONFIG *config) {
  if (config == nullptr) {
    return VESK_KEM_ERROR_NULL_POINTER;
  }
  return vesk::kem::any_level_enabled(*config) ? VESK_KEM_SUCCESS : VESK_KEM_ERROR_INVALID_ARGUMENT;
}

int32_t VESK_KEM_config_apply(const VESK_KEM_CONFIG *config) {
  if (config == nullptr || !vesk::kem::any_level_enabled(*config)) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // On failure the previous copy stays active.
  if (!g_active_config.replace(*config)) {
    return VESK_KEM_ERROR_RESOURCE;
  }
  return VESK_KEM_SUCCESS;
}

void VESK_KEM_config_free(VESK_KEM_CONFIG *config) { std::free(config); }

}  // extern "C"
