// The one selector of implementation variants. Every place where the library picks between
// instruction-set variants of the same code (the lattice engines' builds, the SLH-DSA batch
// tables, the Keccak forms, the lane layer, the build of prepared keys) asks chosen() here. The choice is
// made once per process from the CPU queries (common/cpu.h) and published with release order; it changes only
// through select(), which a single-threaded test or benchmark may call at any time. None of this
// is exported from the shared library.
//
// Each variant also records that it ran (a relaxed atomic flag per family and variant, in every
// build), so that a test can prove which code served a public call.
#pragma once

#include <atomic>
#include <cstdint>

#include "common/cpu.h"

namespace vesk::impl {

// The selection points, each with the variants it may choose.
enum class Family : std::uint8_t {
  kMlKem,        // the ML-KEM engine build: portable or AVX2 (mlk_cpu_has_extension)
  kMlDsa,        // the ML-DSA engine build: portable or AVX2 (mld_cpu_has_extension, the 36 slots)
  kSlhDsaSha2,   // the batch table of the SLH-DSA SHA2 sets: portable, SHA-NI, SHA-NI + AVX2, AVX2
  kSlhDsaShake,  // the batch table of the SLH-DSA SHAKE sets: portable or AVX2 (the 4-way lanes)
  kKeccak,       // the single-state Keccak-f[1600]: portable or BMI2
  kKeccakX4,     // the 4-way Keccak-f[1600] of the AVX2 code: AVX2 or AVX-512VL
  kLanes,        // the lane layer (fips202/lanes.h): one stream at a time or AVX2 4-way
  kPrepared,     // the engine build that prepares and serves prepared keys of both lattice families
                 // (vesk/prepared.h): portable or AVX2, the fastest the processor runs, whatever the
                 // byte-oriented functions of the family choose
};
inline constexpr int kFamilyCount = 8;

enum class Variant : std::uint8_t { kPortable, kAvx2, kBmi2, kShaNi, kShaNiAvx2, kAvx512vl };
inline constexpr int kVariantCount = 6;

// Names for reports and test messages: "mlkem", ... and "portable", "avx2", ...
const char *family_name(Family family) noexcept;
const char *variant_name(Variant variant) noexcept;

// True when variant is one of the family's variants; runnable() when the processor can run it too.
bool offered(Family family, Variant variant) noexcept;
bool runnable(Family family, Variant variant) noexcept;

// The variant the CPU queries choose for the family (what chosen() answers until select()).
Variant detected(Family family) noexcept;

namespace detail {
// The low four bits of byte f of the word are family f's variant; the word is 0 until the first
// choice is published, and the published word has its top bit set (above the last family's
// variant bits).
extern std::atomic<std::uint64_t> g_choice;
inline constexpr std::uint64_t kPublished = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kVariantMask = 0x0F;
static_assert(kVariantCount <= kVariantMask + 1 && kFamilyCount <= 8, "the choice must fit one word");
std::uint64_t publish_detected() noexcept;
extern std::atomic<bool> g_ran[kFamilyCount][kVariantCount];
}  // namespace detail

// The variant in force for the family: one acquire load once the choice is published.
inline Variant chosen(Family family) noexcept {
  std::uint64_t word = detail::g_choice.load(std::memory_order_acquire);
  if (__builtin_expect(word == 0, 0)) {
    word = detail::publish_detected();
  }
  return static_cast<Variant>((word >> (8 * static_cast<int>(family))) & detail::kVariantMask);
}

// The answer of the lattice families' feature queries (mlk_cpu_has_extension,
// mld_cpu_has_extension): 1 for cpu::kExtensionAvx2 while the family's AVX2 build is in force, 0
// otherwise.
inline int has_extension(Family family, int extension) noexcept {
  return extension == cpu::kExtensionAvx2 && chosen(family) == Variant::kAvx2 ? 1 : 0;
}

// The build of prepared keys in force, as the prepared keys number it (0 portable, 1 AVX2), and
// the record that one of that build ran.
inline int prepared_build() noexcept { return chosen(Family::kPrepared) == Variant::kAvx2 ? 1 : 0; }

// Puts variant in force for the family and returns true; returns false and changes nothing when
// the variant is not runnable(). Choosing the ML-DSA build refills the 36 slots once they have
// been filled, so that every route of the family follows it. For single-threaded tests and
// benchmarks: a concurrent operation may run either variant.
bool select(Family family, Variant variant) noexcept;

// The ML-DSA front door's slot filler, which select() calls after changing the ML-DSA build
// (the front door registers it when it first fills the slots).
void set_mldsa_refill(void (*refill)() noexcept) noexcept;

// Records that the variant ran at the family's selection point. After the first call a relaxed
// load only, so that concurrent callers do not contend for the flag's cache line.
inline void record(Family family, Variant variant) noexcept {
  std::atomic<bool> &flag = detail::g_ran[static_cast<int>(family)][static_cast<int>(variant)];
  if (!flag.load(std::memory_order_relaxed)) {
    flag.store(true, std::memory_order_relaxed);
  }
}
inline void record_prepared(int build) noexcept {
  record(Family::kPrepared, build == 1 ? Variant::kAvx2 : Variant::kPortable);
}
bool ran(Family family, Variant variant) noexcept;
void clear_ran() noexcept;

// For tests and benchmarks: puts variants in force for a scope and restores the choice that was
// in force before when it ends. Single-threaded use only, like select().
class ScopedSelection {
 public:
  ScopedSelection() noexcept {
    for (int f = 0; f < kFamilyCount; ++f) {
      saved_[f] = chosen(static_cast<Family>(f));
    }
  }
  ~ScopedSelection() {
    for (int f = 0; f < kFamilyCount; ++f) {
      (void)select(static_cast<Family>(f), saved_[f]);
    }
  }
  ScopedSelection(const ScopedSelection &) = delete;
  ScopedSelection &operator=(const ScopedSelection &) = delete;

  // The portable variant at every selection point that has one (every instruction-set variant
  // off; the 4-way Keccak form has no portable variant and is reached from AVX2 code only).
  void portable() noexcept {
    for (int f = 0; f < kFamilyCount; ++f) {
      (void)select(static_cast<Family>(f), Variant::kPortable);
    }
  }

 private:
  Variant saved_[kFamilyCount];
};

}  // namespace vesk::impl
