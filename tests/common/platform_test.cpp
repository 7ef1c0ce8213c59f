// Platform queries, features texts, the family reports and the engine-selection services.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

// Splits at each newline and keeps blank lines, but a newline at the very end adds no extra entry:
// "a\n" gives {"a"}, while "a\n\n" gives {"a", ""}. The report tests rely on this to tell a
// trailing blank line from a plain line end.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Runs any callable and returns what it wrote to standard output. GoogleTest allows one stdout
// capture at a time, so the callable must not start a capture of its own.
template <class F>
std::string captured_stdout(F &&print) {
  testing::internal::CaptureStdout();
  print();
  // The reports may still sit in stdio's buffer, so it is emptied while the capture is in force.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Null means that the system has no expected name here; callers test for it before comparing, and
// then skip the comparison.
const char *expected_os() {
#if defined(__APPLE__)
  return "macOS";
#elif defined(__linux__)
  return "Linux";
#else
  return nullptr;
#endif
}

// One row of entry points per family, so that the same test bodies run against each of them. Rows
// are filled by position, and has_avx2, has_neon, cpus and supported share one type: swapping two
// of them would still compile and only show up as a failed or misleading check.
struct Family {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores; hence "SLHDSA" with no hyphen.
  const char *name;
  const char *(*platform)();
  const char *(*arch)();
  int (*has_avx2)();
  int (*has_neon)();
  int (*cpus)();
  uint64_t (*cache_line)();
  int (*supported)();
  const char *(*features)();
  void (*report)();
  const char *(*version)();
  // First line of the family's report. It is spelled out since it does not follow from name: the
  // "MLDSA" row expects "VESK SIG".
  const char *heading;
};

const Family kFamilies[] = {
    {"KEM", VESK_KEM_get_platform, VESK_KEM_get_architecture, VESK_KEM_has_avx2, VESK_KEM_has_neon,
     VESK_KEM_get_cpu_count, VESK_KEM_get_cache_line_size, VESK_KEM_is_platform_supported,
     VESK_KEM_get_features, VESK_KEM_print_system_info, VESK_KEM_get_version,
     "VESK KEM Library Information:"},
    {"MLDSA", VESK_MLDSA_get_platform, VESK_MLDSA_get_architecture, VESK_MLDSA_has_avx2, VESK_MLDSA_has_neon,
     VESK_MLDSA_get_cpu_count, VESK_MLDSA_get_cache_line_size, VESK_MLDSA_is_platform_supported,
     VESK_MLDSA_get_features, VESK_MLDSA_print_system_info, VESK_MLDSA_get_version,
     "VESK SIG Library Information:"},
    {"SLHDSA", VESK_SLHDSA_get_platform, VESK_SLHDSA_get_architecture, VESK_SLHDSA_has_avx2,
     VESK_SLHDSA_has_neon, VESK_SLHDSA_get_cpu_count, VESK_SLHDSA_get_cache_line_size,
     VESK_SLHDSA_is_platform_supported, VESK_SLHDSA_get_features, VESK_SLHDSA_print_system_info,
     VESK_SLHDSA_get_version, "VESK SLH-DSA Library Information:"},
};

class FamilyPlatform : public testing::TestWithParam<Family> {};

TEST_P(FamilyPlatform, Queries) {
  const Family &f = GetParam();
  if (expected_os() != nullptr) {
    EXPECT_STREQ(f.platform(), expected_os());
  }
#if defined(__x86_64__)
  EXPECT_STREQ(f.arch(), "x86_64");
#endif
  EXPECT_STREQ(f.version(), "1.0.0");
  EXPECT_EQ(f.has_neon(), 0);
  EXPECT_EQ(f.supported(), 1);
  EXPECT_GE(f.cpus(), 1);
  const uint64_t line = f.cache_line();
  EXPECT_GT(line, 0u);
  // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64. Zero would
  // pass this test too, which is why the line above rules it out.
  EXPECT_EQ(line & (line - 1), 0u) << "a cache line is a power of two";
  // The family query must match the plain CPUID report, not avx2_usable(), which the engine
  // selection tests compare with.
  EXPECT_EQ(f.has_avx2(), vesk::cpu::cpuid_reports_avx2() ? 1 : 0);
  // The features text is filled once: the same pointer and the same text on every call.
  const char *first = f.features();
  // EXPECT_EQ on two char pointers compares addresses, not characters.
  EXPECT_EQ(first, f.features());
}

// The expected lines are built from the family's own queries, so this checks that report and
// queries agree; the values themselves are checked in Queries. Comparing whole vectors also
// catches a missing, extra or reordered line.
TEST_P(FamilyPlatform, ReportLineByLine) {
  const Family &f = GetParam();
  const auto lines = lines_of(captured_stdout(f.report));
  const std::vector<std::string> expected = {
      f.heading,
      "  Version: 1.0.0",
      std::string("  Platform: ") + f.platform(),
      std::string("  Architecture: ") + f.arch(),
      "  CPU Cores: " + std::to_string(f.cpus()),
      std::string("  Features: ") + f.features(),
      std::string("  AVX2 Support: ") + (f.has_avx2() ? "Yes" : "No"),
      "  NEON Support: No",
  };
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(AllFamilies, FamilyPlatform, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Family> &info) { return info.param.name; });

TEST(FeaturesText, PerFamily) {
  EXPECT_STREQ(VESK_KEM_get_features(), "OpenSSL");
  EXPECT_STREQ(VESK_MLDSA_get_features(), "OpenSSL");
  EXPECT_STREQ(VESK_SLHDSA_get_features(), VESK_SLHDSA_has_avx2() ? "OpenSSL AVX2 SHA-NI" : "OpenSSL SHA-NI");
  const std::string slh = VESK_SLHDSA_get_features();
  EXPECT_NE(slh.back(), ' ');
}

// Calls the builder with chosen flags, so all four combinations are covered whatever the processor
// running the test supports.
TEST(FeaturesText, BuilderTrimsTheLastSpace) {
  struct Case {
    bool avx2, sha_ni;
    const char *expected;
  };
  for (const Case &c : {Case{false, false, "OpenSSL"}, Case{true, false, "OpenSSL AVX2"},
                        Case{false, true, "OpenSSL SHA-NI"}, Case{true, true, "OpenSSL AVX2 SHA-NI"}}) {
    char buffer[256] = {};
    vesk::platform::fill_features(buffer, c.avx2, c.sha_ni);
    EXPECT_STREQ(buffer, c.expected);
  }
}

// Probes both edges of the table: -8 is the last code with its own text, while -9 and 1 fall just
// outside. INT32_MIN matters because its negation does not fit in 32 bits, so a lookup that
// negates the code first would overflow.
TEST(StatusTexts, KemTable) {
  EXPECT_STREQ(VESK_KEM_get_error_string(0), "Success");
  EXPECT_STREQ(VESK_KEM_get_error_string(-3), "Null pointer error");
  EXPECT_STREQ(VESK_KEM_get_error_string(-8), "Not implemented");
  EXPECT_STREQ(VESK_KEM_get_error_string(-9), "Unknown error");
  EXPECT_STREQ(VESK_KEM_get_error_string(1), "Unknown error");
  EXPECT_STREQ(VESK_KEM_get_error_string(INT32_MIN), "Unknown error");
  EXPECT_STREQ(VESK_KEM_get_version(), "1.0.0");
}

// The table differs from the KEM one: -9 has a text here but is unknown there, and the last known
// code is -14.
TEST(StatusTexts, SignatureTableSharedByBothFamilies) {
  for (auto text : {VESK_MLDSA_get_error_string, VESK_SLHDSA_get_error_string}) {
    EXPECT_STREQ(text(0), "Success");
    EXPECT_STREQ(text(-1), "Generic error");
    EXPECT_STREQ(text(-5), "RNG failure");
    EXPECT_STREQ(text(-9), "Cryptographic operation failed");
    EXPECT_STREQ(text(-14), "Invalid signature");
    EXPECT_STREQ(text(-15), "Unknown error");
    EXPECT_STREQ(text(1), "Unknown error");
  }
}

TEST(EngineSelection, MlKemCachesTheUsableTest) {
  mlk_cpu_init();
  const int avx2 = vesk::cpu::avx2_usable() ? 1 : 0;
  EXPECT_EQ(mlk_cpu_has_extension(1), avx2);
  // Only extension 1 may be answered with yes; its neighbours, a negative number and 32 must all
  // give 0.
  for (int other : {0, 2, -1, 32}) {
    EXPECT_EQ(mlk_cpu_has_extension(other), 0) << other;
  }
  if (expected_os() != nullptr) {
    EXPECT_STREQ(mlk_cpu_get_os(), expected_os());
  }
  EXPECT_STREQ(mlk_cpu_get_arch(), VESK_KEM_get_architecture());
  // The usable test never says yes where the plain CPUID test says no.
  if (avx2) {
    EXPECT_EQ(VESK_KEM_has_avx2(), 1);
  }
}

// The selection services answer from the selector: "no AVX2" while a test has the portable
// builds in force, the detected answer again once it restores the choice; the engine report
// stays tied to detection throughout.
TEST(EngineSelection, SelectorDrivesBothServices) {
  // Taken before any choice is forced; the end of the test compares against these to show that the
  // choice was restored.
  const int avx2 = mlk_cpu_has_extension(1);
  const int mldsa_avx2 = mld_cpu_has_extension(1);
  const std::string report = captured_stdout(mlk_cpu_print_info);
  const std::string mldsa_report = captured_stdout(mld_cpu_print_info);
  int during[2] = {};
  {
    // Restores the choice when the block ends, also when the ASSERT_TRUE below leaves the test
    // early, so later tests do not inherit the portable builds.
    vesk::impl::ScopedSelection selection;
    selection.portable();
    during[0] = mlk_cpu_has_extension(1);
    during[1] = mld_cpu_has_extension(1);
    EXPECT_EQ(captured_stdout(mlk_cpu_print_info), report);
    EXPECT_EQ(captured_stdout(mld_cpu_print_info), mldsa_report);
    if (vesk::cpu::avx2_usable()) {
      // Switches ML-KEM alone back to AVX2; ML-DSA stays portable and must still answer 0.
      ASSERT_TRUE(vesk::impl::select(vesk::impl::Family::kMlKem, vesk::impl::Variant::kAvx2));
      EXPECT_EQ(mlk_cpu_has_extension(1), 1);
      EXPECT_EQ(mld_cpu_has_extension(1), 0) << "the families choose separately";
    } else {
      EXPECT_FALSE(vesk::impl::select(vesk::impl::Family::kMlKem, vesk::impl::Variant::kAvx2));
    }
    EXPECT_EQ(mlk_cpu_has_extension(2), 0);
  }
  EXPECT_EQ(during[0], 0);
  EXPECT_EQ(during[1], 0);
  EXPECT_EQ(mlk_cpu_has_extension(1), avx2);
  EXPECT_EQ(mld_cpu_has_extension(1), mldsa_avx2);
}

// The report follows detection while mlk_cpu_has_extension follows the selector, so the two agree
// here only because no selection is forced. The "Variant Built" line is YES on every processor.
// The final empty entry requires a blank line after the closing rule.
TEST(EngineSelection, MlKemReportLineByLine) {
  const auto lines = lines_of(captured_stdout(mlk_cpu_print_info));
  const bool avx2 = mlk_cpu_has_extension(1) == 1;
  const std::vector<std::string> expected = {
      "",
      "╔══════════════════════════════════════════════════════════════╗",
      "║          VESK ML-KEM Runtime System Information             ║",
      "╚══════════════════════════════════════════════════════════════╝",
      std::string("OS:                   ") + mlk_cpu_get_os(),
      std::string("Architecture:         ") + mlk_cpu_get_arch(),
      std::string("AVX2 Detected:        ") + (avx2 ? "YES" : "NO"),
      "AVX2 Variant Built:   YES",
      avx2 ? "Active Implementation: AVX2 Optimized" : "Active Implementation: Reference (Portable C)",
      "══════════════════════════════════════════════════════════════",
      "",
  };
  EXPECT_EQ(lines, expected);
}

#if !defined(VESK_MLDSA_RUNTIME_DISPATCH)
// In this build even extension 1 gives 0, whatever the processor offers.
TEST(EngineSelection, MlDsaDispatchIsOff) {
  mld_cpu_init();
  for (int ext : {0, 1, 2, -1}) {
    EXPECT_EQ(mld_cpu_has_extension(ext), 0) << ext;
  }
  EXPECT_EQ(captured_stdout(mld_cpu_print_info), "Runtime dispatch disabled (static build)\n");
  EXPECT_STREQ(mld_cpu_get_os(), VESK_MLDSA_get_platform());
  EXPECT_STREQ(mld_cpu_get_arch(), VESK_MLDSA_get_architecture());
}
#else
TEST(EngineSelection, MlDsaDispatchDetectsAvx2) {
  mld_cpu_init();
  const int avx2 = vesk::cpu::avx2_usable() ? 1 : 0;
  EXPECT_EQ(mld_cpu_has_extension(1), avx2);
  EXPECT_EQ(mld_cpu_has_extension(1), mlk_cpu_has_extension(1)) << "the same test as the ML-KEM service";
  for (int other : {0, 2, -1, 32}) {
    EXPECT_EQ(mld_cpu_has_extension(other), 0) << other;
  }
  // The whole output is compared, so the text must be this single line with its newline.
  EXPECT_EQ(captured_stdout(mld_cpu_print_info),
            avx2 ? "Runtime dispatch enabled (AVX2)\n" : "Runtime dispatch enabled (portable)\n");
  EXPECT_STREQ(mld_cpu_get_os(), VESK_MLDSA_get_platform());
  EXPECT_STREQ(mld_cpu_get_arch(), VESK_MLDSA_get_architecture());
}
#endif

}  // namespace
