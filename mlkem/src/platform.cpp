// The KEM family's platform queries and report, the status texts and the ML-KEM engine-selection
// service, which answers from the implementation selector (common/impl.h): AVX2 where it is
// detected, unless a test has put the portable build in force.
#include <cstdio>

#include "common/cpu.h"
#include "common/impl.h"
#include "common/status.h"
#include "vesk/kem.h"

extern "C" {

const char *VESK_KEM_get_version(void) { return vesk::kLibraryVersion; }
const char *VESK_KEM_get_error_string(int32_t code) { return vesk::kem_status_text(code); }

const char *VESK_KEM_get_platform(void) { return vesk::platform::os_name(); }
const char *VESK_KEM_get_architecture(void) { return vesk::platform::architecture_name(); }
// Asks cpuid_reports_avx2, a different query from the cached one behind mlk_cpu_init and
// mlk_cpu_print_info, so don't take this answer as the engine choice: instance_for_level goes by
// mlk_cpu_has_extension.
int VESK_KEM_has_avx2(void) { return vesk::cpu::cpuid_reports_avx2() ? 1 : 0; }
// Constant, as the engine tables in set_operations.cpp hold only portable and AVX2 instances.
int VESK_KEM_has_neon(void) { return 0; }
int VESK_KEM_get_cpu_count(void) { return vesk::platform::cpu_count(); }
uint64_t VESK_KEM_get_cache_line_size(void) { return vesk::platform::cache_line_size(); }
// Answers 1 without a check: when AVX2 counts as absent, every level still has a portable
// instance.
int VESK_KEM_is_platform_supported(void) { return 1; }

const char *VESK_KEM_get_features(void) { return vesk::platform::features_text<false, false>(); }

void VESK_KEM_print_system_info(void) {
  vesk::platform::print_report("VESK KEM Library Information:", VESK_KEM_get_version(),
                               VESK_KEM_get_features());
}

void mlk_cpu_init(void) { (void)vesk::impl::chosen(vesk::impl::Family::kMlKem); }

int mlk_cpu_has_extension(int extension) {
  return vesk::impl::has_extension(vesk::impl::Family::kMlKem, extension);
}

const char *mlk_cpu_get_os(void) { return vesk::platform::os_name(); }
const char *mlk_cpu_get_arch(void) { return vesk::platform::architecture_name(); }

// The report shows what detection found, not a variant a test has put in force.
void mlk_cpu_print_info(void) {
  const bool avx2 = vesk::impl::detected(vesk::impl::Family::kMlKem) == vesk::impl::Variant::kAvx2;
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
