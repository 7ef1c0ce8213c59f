/*
 * Keeps the chosen variant of every family in one 64-bit atomic word, one byte per family, beside
 * a table of flags for the variants that ran. The first lookup finds the word zero, builds it from
 * processor queries that are made once, and installs it with a compare-exchange, so racing threads
 * agree on one choice. Later changes go through select(), which refuses what the processor cannot
 * run and rewrites only that family's bits. A change of the ML-DSA build also calls a registered
 * callback, after the new word is stored.
 */
#include "common/impl.h"

#include "common/cpu.h"

namespace vesk::impl {

namespace detail {
// Zero means that nothing is published yet, so no stored choice may ever be zero; kPublished
// ensures that.
std::atomic<std::uint64_t> g_choice{0};
std::atomic<bool> g_ran[kFamilyCount][kVariantCount];
}  // namespace detail

namespace {

using detail::g_choice;
using detail::kPublished;

constexpr int position(Family family) noexcept { return static_cast<int>(family); }
constexpr unsigned bit(Variant variant) noexcept { return 1u << static_cast<int>(variant); }

// The variants each family may choose, as bits of Variant.
constexpr unsigned kVariantsOf[kFamilyCount] = {
    bit(Variant::kPortable) | bit(Variant::kAvx2),                             // kMlKem
    bit(Variant::kPortable) | bit(Variant::kAvx2),                             // kMlDsa
    bit(Variant::kPortable) | bit(Variant::kShaNi) | bit(Variant::kShaNiAvx2)  // kSlhDsaSha2
        | bit(Variant::kAvx2),
    bit(Variant::kPortable) | bit(Variant::kAvx2),  // kSlhDsaShake
    bit(Variant::kPortable) | bit(Variant::kBmi2),  // kKeccak
    bit(Variant::kAvx2) | bit(Variant::kAvx512vl),  // kKeccakX4 (reached from AVX2 code only)
    bit(Variant::kPortable) | bit(Variant::kAvx2),  // kLanes
    bit(Variant::kPortable) | bit(Variant::kAvx2),  // kPrepared
};

// The processor's extensions, asked once (a function-local static is initialised exactly once,
// thread-safely).
struct Extensions {
  bool avx2, bmi2, sha_ni, avx512vl;
};
const Extensions &extensions() noexcept {
  static const Extensions found{cpu::avx2_usable(), cpu::bmi2_usable(), cpu::sha_ni_usable(),
                                cpu::avx512vl_usable()};
  return found;
}

bool processor_has(Variant variant) noexcept {
  const Extensions &x = extensions();
  switch (variant) {
    case Variant::kPortable:
      return true;
    case Variant::kAvx2:
      return x.avx2;
    case Variant::kBmi2:
      return x.bmi2;
    case Variant::kShaNi:
      return x.sha_ni;
    case Variant::kShaNiAvx2:
      return x.sha_ni && x.avx2;
    case Variant::kAvx512vl:
      return x.avx512vl;
  }
  // Reached only for a value outside the enumeration, which counts as not runnable.
  return false;
}

// Replaces the family's four variant bits and keeps all others. For kSlhDsaSha2 (position 2) and
// kShaNiAvx2 (value 4) the shift is 16, so 0x40000 is set. The last family uses bits 56 to 59,
// which leaves the published mark in bit 63 alone.
std::uint64_t with(std::uint64_t word, Family family, Variant variant) noexcept {
  const int shift = 8 * position(family);
  return (word & ~(detail::kVariantMask << shift)) |
         (std::uint64_t{static_cast<std::uint8_t>(variant)} << shift);
}

// With no extensions at all, only kKeccakX4 (position 5) gets a nonzero variant, kAvx2 = 1 at bit
// 40, and the word is 0x8000010000000000.
std::uint64_t detected_word() noexcept {
  std::uint64_t word = kPublished;
  for (int f = 0; f < kFamilyCount; ++f) {
    word = with(word, static_cast<Family>(f), detected(static_cast<Family>(f)));
  }
  return word;
}

std::atomic<void (*)() noexcept> g_mldsa_refill{nullptr};

}  // namespace

namespace detail {
// The first reader publishes the detected choice; a racing reader finds it published already.
std::uint64_t publish_detected() noexcept {
  std::uint64_t expected = 0;
  const std::uint64_t word = detected_word();
  // The strong form matters: a spurious failure would leave expected at 0, and the caller would
  // read that as portable for every family. On a real failure expected receives the word that is
  // already published, which is returned instead of this thread's own.
  if (g_choice.compare_exchange_strong(expected, word, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
    return word;
  }
  return expected;
}
}  // namespace detail

const char *family_name(Family family) noexcept {
  static constexpr const char *kNames[kFamilyCount] = {"mlkem",  "mldsa",     "slhdsa_sha2", "slhdsa_shake",
                                                       "keccak", "keccak_x4", "lanes",       "prepared"};
  return kNames[position(family)];
}

const char *variant_name(Variant variant) noexcept {
  static constexpr const char *kNames[kVariantCount] = {"portable", "avx2",       "bmi2",
                                                        "shani",    "shani_avx2", "avx512vl"};
  return kNames[static_cast<int>(variant)];
}

bool offered(Family family, Variant variant) noexcept {
  return (kVariantsOf[position(family)] & bit(variant)) != 0;
}

bool runnable(Family family, Variant variant) noexcept {
  return offered(family, variant) && processor_has(variant);
}

// The result is not filtered through runnable(): kKeccakX4 answers kAvx2 even on a processor
// without AVX2, which relies on that family being reached from AVX2 code only.
Variant detected(Family family) noexcept {
  const Extensions &x = extensions();
  switch (family) {
    case Family::kMlKem:
    case Family::kSlhDsaShake:
    case Family::kLanes:
    case Family::kPrepared:  // the fastest build, in either family, dispatch built in or not
      return x.avx2 ? Variant::kAvx2 : Variant::kPortable;
    case Family::kMlDsa:
#if defined(VESK_MLDSA_RUNTIME_DISPATCH)
      return x.avx2 ? Variant::kAvx2 : Variant::kPortable;
#else
      return Variant::kPortable;  // run-time dispatch is not built in: the portable engine always
#endif
    case Family::kSlhDsaSha2:
      // SHA-NI is tested first, so AVX2 alone is chosen only where SHA-NI is absent.
      if (x.sha_ni) {
        return x.avx2 ? Variant::kShaNiAvx2 : Variant::kShaNi;
      }
      return x.avx2 ? Variant::kAvx2 : Variant::kPortable;
    case Family::kKeccak:
      return x.bmi2 ? Variant::kBmi2 : Variant::kPortable;
    case Family::kKeccakX4:
      return x.avx512vl ? Variant::kAvx512vl : Variant::kAvx2;
  }
  return Variant::kPortable;
}

bool select(Family family, Variant variant) noexcept {
  if (!runnable(family, variant)) {
    return false;
  }
  (void)chosen(family);  // publishes the detected choice first
  // Without the earlier publication the loaded word could be 0, and the stored one would lack the
  // published mark and read as portable for the other families. The load and the store are
  // separate steps, so two concurrent calls could lose one change; callers must be
  // single-threaded.
  g_choice.store(with(g_choice.load(std::memory_order_relaxed), family, variant), std::memory_order_release);
  if (family == Family::kMlDsa) {
    // Runs after the store, so a callback that asks chosen() gets the new variant. The pointer is
    // null until one is registered, and then there is nothing to call.
    if (void (*refill)() noexcept = g_mldsa_refill.load(std::memory_order_acquire)) {
      refill();
    }
  }
  return true;
}

void set_mldsa_refill(void (*refill)() noexcept) noexcept {
  g_mldsa_refill.store(refill, std::memory_order_release);
}

bool ran(Family family, Variant variant) noexcept {
  // Relaxed order suffices for the flag itself, but seeing true orders no other memory between
  // threads.
  return detail::g_ran[position(family)][static_cast<int>(variant)].load(std::memory_order_relaxed);
}

void clear_ran() noexcept {
  for (auto &row : detail::g_ran) {
    for (auto &flag : row) {
      flag.store(false, std::memory_order_relaxed);
    }
  }
}

}  // namespace vesk::impl
