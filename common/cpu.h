// Processor-feature queries and the platform facts the reports print.
#pragma once

#include <cstdint>

// Marks a function whose body uses AVX2. No file is compiled with -mavx2, so only functions
// carrying this attribute can contain AVX2 instructions, and a shared inline helper is never
// emitted with them.
#define VESK_AVX2_FN __attribute__((target("avx2")))

namespace vesk::cpu {

// The public AVX2 test: CPUID leaf 0 says leaf 7 exists and leaf 7 EBX bit 5 is set. No
// operating-system support test; not cached.
bool cpuid_reports_avx2() noexcept;

// The engine-selection test: leaf 1 non-empty, XSAVE and OSXSAVE set, XGETBV(0) shows SSE and
// AVX state saved by the system, and leaf 7 EBX bit 5 (AVX2). Not cached here.
bool avx2_usable() noexcept;

// The SHA-extensions test: CPUID leaf 7 EBX bit 29 (SHA) with leaf 1 ECX bit 19 (SSE4.1).
// Not cached here.
bool sha_ni_usable() noexcept;

// The BMI1/BMI2 test: CPUID leaf 7 EBX bits 3 (BMI1: andn) and 8 (BMI2: rorx). Not cached here.
bool bmi2_usable() noexcept;

// The AVX-512VL test for 256-bit EVEX code: avx2_usable(), CPUID leaf 7 EBX bits 16 (AVX512F)
// and 31 (AVX512VL), and XGETBV(0) showing the opmask and upper ZMM state saved by the system
// (bits 5 to 7), without which EVEX instructions fault even on 256-bit registers. Not cached here.
bool avx512vl_usable() noexcept;

// The extension id that mlk_cpu_has_extension and mld_cpu_has_extension answer for: AVX2.
inline constexpr int kExtensionAvx2 = 1;

}  // namespace vesk::cpu

namespace vesk::platform {

const char *os_name() noexcept;            // "Linux", "macOS", ...
const char *architecture_name() noexcept;  // "x86_64", "aarch64", ...
int cpu_count() noexcept;                  // processors online, at least 1
std::uint64_t cache_line_size() noexcept;  // level-1 data cache line size, 64 when unknown

// Fills a 256-byte features buffer: "OpenSSL", then " AVX2" when with_avx2, then " SHA-NI" when
// with_sha_ni; the trailing space of the last word written is removed.
void fill_features(char (&buffer)[256], bool with_avx2, bool with_sha_ni) noexcept;

// The features text of a family, filled on the first call and fixed from then on: " AVX2" when
// kWithAvx2 and the public AVX2 test passes, " SHA-NI" when kWithShaNi.
template <bool kWithAvx2, bool kWithShaNi>
const char *features_text() noexcept {
  static char features[256];
  static const char *const filled = [] {
    fill_features(features, kWithAvx2 && cpu::cpuid_reports_avx2(), kWithShaNi);
    return features;
  }();
  return filled;
}

// The family report: heading line, then version, platform, architecture, cores, features, AVX2
// and NEON support lines.
void print_report(const char *heading, const char *version, const char *features) noexcept;

}  // namespace vesk::platform
