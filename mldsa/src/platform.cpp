// The ML-DSA family's platform queries and report, the status texts and the ML-DSA
// engine-selection service. Run-time dispatch is off in the default build: the service answers
// that no extension is present, so the family always runs its portable engine. Built with
// VESK_MLDSA_RUNTIME_DISPATCH, the service detects AVX2 once (the same usable test as the
// ML-KEM service) and the front door takes the AVX2 build where the processor has it.
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "common/cpu.h"
#include "common/status.h"
#include "vesk/mldsa.h"

#if defined(VESK_MLDSA_RUNTIME_DISPATCH)
namespace {

// 1 once detection has run and AVX2 is usable; detection runs once per process.
std::uint32_t g_mld_cpu_avx2 = 0;
std::once_flag g_mld_cpu_detect_once;

void detect_mld_cpu_extensions() {
  std::call_once(g_mld_cpu_detect_once, [] { g_mld_cpu_avx2 = vesk::cpu::avx2_usable() ? 1 : 0; });
}

}  // namespace
#endif

extern "C" {

const char *VESK_MLDSA_get_version(void) { return vesk::kLibraryVersion; }
const char *VESK_MLDSA_get_error_string(int32_t code) { return vesk::signature_status_text(code); }

const char *VESK_MLDSA_get_platform(void) { return vesk::platform::os_name(); }
const char *VESK_MLDSA_get_architecture(void) { return vesk::platform::architecture_name(); }
int VESK_MLDSA_has_avx2(void) { return vesk::cpu::cpuid_reports_avx2() ? 1 : 0; }
int VESK_MLDSA_has_neon(void) { return 0; }
int VESK_MLDSA_get_cpu_count(void) { return vesk::platform::cpu_count(); }
uint64_t VESK_MLDSA_get_cache_line_size(void) { return vesk::platform::cache_line_size(); }
int VESK_MLDSA_is_platform_supported(void) { return 1; }

const char *VESK_MLDSA_get_features(void) {
  static char features[256];
  static const char *const filled = [] {
    vesk::platform::fill_features(features, false, false);
    return features;
  }();
  return filled;
}

void VESK_MLDSA_print_system_info(void) {
  vesk::platform::print_report("VESK SIG Library Information:", VESK_MLDSA_get_version(),
                               VESK_MLDSA_get_features());
}

#if defined(VESK_MLDSA_RUNTIME_DISPATCH)

void mld_cpu_init(void) { detect_mld_cpu_extensions(); }
// While the portable-only switch is on, AVX2 counts as absent.
int mld_cpu_has_extension(int extension) {
  detect_mld_cpu_extensions();
  return extension == 1 && !vesk::cpu::portable_only() ? static_cast<int>(g_mld_cpu_avx2) : 0;
}
void mld_cpu_print_info(void) {
  detect_mld_cpu_extensions();
  std::puts(g_mld_cpu_avx2 != 0 ? "Runtime dispatch enabled (AVX2)" : "Runtime dispatch enabled (portable)");
}

#else

void mld_cpu_init(void) {}
int mld_cpu_has_extension(int extension) {
  (void)extension;
  return 0;
}
void mld_cpu_print_info(void) { std::puts("Runtime dispatch disabled (static build)"); }

#endif

const char *mld_cpu_get_os(void) { return vesk::platform::os_name(); }
const char *mld_cpu_get_arch(void) { return vesk::platform::architecture_name(); }

}  // extern "C"
