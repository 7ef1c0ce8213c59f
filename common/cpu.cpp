/*
 * Asks the processor, through CPUID and XGETBV, which instruction set extensions it has, and the
 * system for its name, processor count and cache line size. Two kinds of answer must not be mixed
 * up: cpuid_reports_avx2 gives the bare processor bit, while avx2_usable and avx512vl_usable also
 * require that the operating system saves the wide registers. On processors other than x86 the
 * feature queries all answer false. Nothing is cached, so each call queries again. The text
 * functions at the end build on these queries for a printed report.
 */
#include "common/cpu.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VESK_X86 1
#endif
#if defined(__APPLE__)
#include <sys/sysctl.h>
#endif

namespace vesk::cpu {

#if defined(VESK_X86)
namespace {
struct CpuidRegs {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};
CpuidRegs cpuid(unsigned leaf, unsigned subleaf) noexcept {
  CpuidRegs r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}
std::uint64_t xgetbv0() noexcept {
  unsigned lo = 0, hi = 0;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<std::uint64_t>(hi) << 32) | lo;
}
}  // namespace

// Leaf 0 returns the highest basic leaf in eax. Without that test an older processor could answer
// leaf 7 with another leaf's data, and bit 5 would mean nothing.
bool cpuid_reports_avx2() noexcept {
  if (cpuid(0, 0).eax < 7) {
    return false;
  }
  return (cpuid(7, 0).ebx >> 5) & 1u;
}

bool avx2_usable() noexcept {
  const CpuidRegs leaf1 = cpuid(1, 0);
  if (leaf1.eax == 0) {
    return false;
  }
  const CpuidRegs leaf7 = cpuid(7, 0);
  const bool xsave = (leaf1.ecx >> 26) & 1u;
  const bool osxsave = (leaf1.ecx >> 27) & 1u;
  if (!xsave || !osxsave) {
    return false;
  }
  const std::uint64_t xcr0 = xgetbv0();  // only read once OSXSAVE says XGETBV is enabled
  // Bits 1 and 2 of XCR0 are the SSE and AVX register state. Both must be set: a value of 0x3 (x87
  // and SSE only) masks to 0x2 and is refused, since the upper register halves would not survive a
  // context switch.
  if ((xcr0 & 0x6) != 0x6) {
    return false;
  }
  return (leaf7.ebx >> 5) & 1u;
}

bool sha_ni_usable() noexcept {
  if (cpuid(0, 0).eax < 7) {
    return false;
  }
  const bool sse41 = (cpuid(1, 0).ecx >> 19) & 1u;
  const bool sha = (cpuid(7, 0).ebx >> 29) & 1u;
  return sse41 && sha;
}

bool bmi2_usable() noexcept {
  if (cpuid(0, 0).eax < 7) {
    return false;
  }
  const unsigned ebx = cpuid(7, 0).ebx;
  // Bit 3 is BMI1 and bit 8 is BMI2; both are required, although the name mentions only the
  // second.
  return ((ebx >> 3) & 1u) && ((ebx >> 8) & 1u);
}

bool avx512vl_usable() noexcept {
  if (!avx2_usable()) {
    return false;  // also proves XGETBV is enabled
  }
  const unsigned ebx = cpuid(7, 0).ebx;
  // Bit 16 is AVX-512F, bit 31 AVX-512VL.
  if (!((ebx >> 16) & 1u) || !((ebx >> 31) & 1u)) {
    return false;
  }
  // Bits 5 to 7 cover the mask registers and the two parts of the ZMM state; the system must have
  // enabled all three.
  return (xgetbv0() & 0xE0) == 0xE0;
}
#else
bool cpuid_reports_avx2() noexcept { return false; }
bool avx2_usable() noexcept { return false; }
bool sha_ni_usable() noexcept { return false; }
bool bmi2_usable() noexcept { return false; }
bool avx512vl_usable() noexcept { return false; }
#endif

}  // namespace vesk::cpu

namespace vesk::platform {

const char *os_name() noexcept {
#if defined(__APPLE__)
  return "macOS";
#elif defined(__linux__)
  return "Linux";
#elif defined(__FreeBSD__)
  return "FreeBSD";
#else
  return "Unknown";
#endif
}

const char *architecture_name() noexcept {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#elif defined(__powerpc64__)
  return "ppc64";
#else
  return "unknown";
#endif
}

int cpu_count() noexcept {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::uint64_t cache_line_size() noexcept {
#if defined(__APPLE__)
  std::uint64_t value = 0;
  std::size_t size = sizeof value;
  if (sysctlbyname("hw.cachelinesize", &value, &size, nullptr, 0) == 0 && value > 0) {
    return value;
  }
#else
#if defined(_SC_LEVEL1_DCACHE_LINESIZE)
  const long line = sysconf(_SC_LEVEL1_DCACHE_LINESIZE);
  if (line > 0) {
    return static_cast<std::uint64_t>(line);
  }
#endif
  if (std::FILE *f = std::fopen("/sys/devices/system/cpu/cpu0/cache/index0/coherency_line_size", "r")) {
    char text[24] = {};
    const bool read = std::fgets(text, sizeof text, f) != nullptr;
    std::fclose(f);
    char *end = text;
    const unsigned long value = read ? std::strtoul(text, &end, 10) : 0;
    // An unmoved end pointer means that no digits were read, so an empty or non-numeric file falls
    // through to 64.
    if (end != text && value > 0) {
      return value;
    }
  }
#endif
  return 64;
}

void fill_features(char (&buffer)[256], bool with_avx2, bool with_sha_ni) noexcept {
  std::size_t used = static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "OpenSSL "));
  if (with_avx2 && used < sizeof buffer) {
    used += static_cast<std::size_t>(std::snprintf(buffer + used, sizeof buffer - used, "AVX2 "));
  }
  if (with_sha_ni && used < sizeof buffer) {
    std::snprintf(buffer + used, sizeof buffer - used, "SHA-NI ");
  }
  // Each name carries its own trailing space, so the last one is cut here: "OpenSSL AVX2 " becomes
  // "OpenSSL AVX2".
  const std::size_t len = std::strlen(buffer);
  if (len > 0 && buffer[len - 1] == ' ') {
    buffer[len - 1] = '\0';
  }
  if (buffer[0] == '\0') {
    std::snprintf(buffer, sizeof buffer, "None");
  }
}

void print_report(const char *heading, const char *version, const char *features) noexcept {
  std::puts(heading);
  std::printf("  Version: %s\n", version);
  std::printf("  Platform: %s\n", os_name());
  std::printf("  Architecture: %s\n", architecture_name());
  std::printf("  CPU Cores: %d\n", cpu_count());
  std::printf("  Features: %s\n", features);
  // Shows the processor's bit alone, so it can say Yes where avx2_usable returns false.
  std::printf("  AVX2 Support: %s\n", vesk::cpu::cpuid_reports_avx2() ? "Yes" : "No");
  std::printf("  NEON Support: %s\n", "No");
}

}  // namespace vesk::platform
