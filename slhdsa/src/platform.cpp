// The SLH-DSA family's platform queries, report and status texts.
#include <cstdio>

#include "common/cpu.h"
#include "common/status.h"
#include "vesk/slhdsa.h"

extern "C" {

const char *VESK_SLHDSA_get_version(void) { return vesk::kLibraryVersion; }
const char *VESK_SLHDSA_get_error_string(int32_t code) { return vesk::signature_status_text(code); }

const char *VESK_SLHDSA_get_platform(void) { return vesk::platform::os_name(); }
const char *VESK_SLHDSA_get_architecture(void) { return vesk::platform::architecture_name(); }
int VESK_SLHDSA_has_avx2(void) { return vesk::cpu::cpuid_reports_avx2() ? 1 : 0; }
int VESK_SLHDSA_has_neon(void) { return 0; }
int VESK_SLHDSA_get_cpu_count(void) { return vesk::platform::cpu_count(); }
uint64_t VESK_SLHDSA_get_cache_line_size(void) { return vesk::platform::cache_line_size(); }
int VESK_SLHDSA_is_platform_supported(void) { return 1; }

// "OpenSSL", " AVX2" when the public AVX2 test passes, then " SHA-NI" (named without a
// processor test).
const char *VESK_SLHDSA_get_features(void) { return vesk::platform::features_text<true, true>(); }

void VESK_SLHDSA_print_system_info(void) {
  vesk::platform::print_report("VESK SLH-DSA Library Information:", VESK_SLHDSA_get_version(),
                               VESK_SLHDSA_get_features());
}

}  // extern "C"
