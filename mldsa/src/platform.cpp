// The ML-DSA family's platform queries and report, the status texts and the ML-DSA
// engine-selection service, which answers from the implementation selector (common/impl.h). Run-time
// dispatch is off in the default build: the selector chooses the portable build, so the service
// answers that no extension is present and the family always runs its portable engine. Built with
// VESK_MLDSA_RUNTIME_DISPATCH, the selector chooses AVX2 where the processor has it. The report
// follows the build option and detection, not a variant a test has put in force.
#include <cstdint>
#include <cstdio>

#include "common/cpu.h"
#include "common/impl.h"
#include "common/status.h"
#include "vesk/mldsa.h"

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

const char *VESK_MLDSA_get_features(void) { return vesk::platform::features_text<false, false>(); }

void VESK_MLDSA_print_system_info(void) {
  vesk::platform::print_report("VESK SIG Library Information:", VESK_MLDSA_get_version(),
                               VESK_MLDSA_get_features());
}

void mld_cpu_init(void) { (void)vesk::impl::chosen(vesk::impl::Family::kMlDsa); }

int mld_cpu_has_extension(int extension) {
  return vesk::impl::has_extension(vesk::impl::Family::kMlDsa, extension);
}

#if defined(VESK_MLDSA_RUNTIME_DISPATCH)

void mld_cpu_print_info(void) {
  const bool avx2 = vesk::impl::detected(vesk::impl::Family::kMlDsa) == vesk::impl::Variant::kAvx2;
  std::puts(avx2 ? "Runtime dispatch enabled (AVX2)" : "Runtime dispatch enabled (portable)");
}

#else

void mld_cpu_print_info(void) { std::puts("Runtime dispatch disabled (static build)"); }

#endif

const char *mld_cpu_get_os(void) { return vesk::platform::os_name(); }
const char *mld_cpu_get_arch(void) { return vesk::platform::architecture_name(); }

}  // extern "C"
