// The KEM family's platform queries and report, the status texts and the ML-KEM engine-selection
// service (AVX2 detected once and cached).
#include <cstdio>
#include <mutex>

#include "common/cpu.h"
#include "common/status.h"
#include "vesk/kem.h"

namespace {

// Element 0: detection has run; element 1: AVX2 is usable.
std::uint32_t cpu_ext_data[2] = {0, 0};
std::once_flag g_cpu_detect_once;

void detect_cpu_extensions() {
  std::call_once(g_cpu_detect_once, [] {
    cpu_ext_data[0] = 1;
    cpu_ext_data[1] = vesk::cpu::avx2_usable() ? 1 : 0;
  });
}

}  // namespace

extern "C" {

const char *VESK_KEM_get_version(void) { return vesk::kLibraryVersion; }
const char *VESK_KEM_get_error_string(int32_t code) { return vesk::kem_status_text(code); }

const char *VESK_KEM_get_platform(void) { return vesk::platform::os_name(); }
const char *VESK_KEM_get_architecture(void) { return vesk::platform::architecture_name(); }
int VESK_KEM_has_avx2(void) { return vesk::cpu::cpuid_reports_avx2() ? 1 : 0; }
int VESK_KEM_has_neon(void) { return 0; }
int VESK_KEM_get_cpu_count(void) { return vesk::platform::cpu_count(); }
uint64_t VESK_KEM_get_cache_line_size(void) { return vesk::platform::cache_line_size(); }
int VESK_KEM_is_platform_supported(void) { return 1; }

const char *VESK_KEM_get_features(void) {
  static char features[256];
  static const char *const filled = [] {
    vesk::platform::fill_features(features, false, false);
    return features;
  }();
  return filled;
}

void VESK_KEM_print_system_info(void) {
  vesk::platform::print_report("VESK KEM Library Information:", VESK_KEM_get_version(),
                               VESK_KEM_get_features());
}

void mlk_cpu_init(void) { detect_cpu_extensions(); }

// While the portable-only switch is on, AVX2 counts as absent, so the front door takes the
// portable instances.
int mlk_cpu_has_extension(int extension) {
  detect_cpu_extensions();
  return extension == 1 && !vesk::cpu::portable_only() ? static_cast<int>(cpu_ext_data[1]) : 0;
}

const char *mlk_cpu_get_os(void) { return vesk::platform::os_name(); }
const char *mlk_cpu_get_arch(void) { return vesk::platform::architecture_name(); }

void mlk_cpu_print_info(void) {
  detect_cpu_extensions();
  const bool avx2 = cpu_ext_data[1] != 0;
  std::puts("");
  std::puts("╔══════════════════════════════════════════════════════════════╗");
  std::puts("║          VESK ML-KEM Runtime System Information             ║");
  std::puts("╚══════════════════════════════════════════════════════════════╝");
  std::printf("OS:                   %s\n", mlk_cpu_get_os());
  std::printf("Architecture:         %s\n", mlk_cpu_get_arch());
  std::printf("AVX2 Detected:        %s\n", avx2 ? "YES" : "NO");
  std::puts("AVX2 Variant Built:   YES");
  std::puts(avx2 ? "Active Implementation: AVX2 Optimized" : "Active Implementation: Reference (Portable C)");
  std::puts("══════════════════════════════════════════════════════════════\n");
}

}  // extern "C"
