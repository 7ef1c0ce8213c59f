// The KEM front door: the three algorithm records, the family's initialisation flag, handles
// and the queries on names, levels and sizes.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/lifecycle.h"
#include "mlkem/engine/params.h"
#include "mlkem/src/set_operations.h"
#include "vesk/kem.h"

namespace {

// Builds one constant record per ML-KEM parameter set and answers the public queries from these
// records. A lookup by level or by name finds the static record; the size and name queries read a
// field of it, and the two handle constructors return a heap copy. Only the constructors run the
// family initialisation themselves, which sets up the processor information and the random source
// under the shared state flag; the plain queries work without it.
template <class P>
constexpr VESK_KEM make_record(std::int32_t (*keypair)(std::uint8_t *, std::uint8_t *),
                               std::int32_t (*encaps)(std::uint8_t *, std::uint8_t *, const std::uint8_t *),
                               std::int32_t (*decaps)(std::uint8_t *, const std::uint8_t *,
                                                      const std::uint8_t *)) {
  // The values are positional and must follow the field order of VESK_KEM; the four sizes are
  // neighbours of equal width, so two of them exchanged would still compile.
  return VESK_KEM{P::name,
                  P::level,
                  static_cast<std::uint8_t>(P::level),
                  1,
                  vesk::mlkem::public_key_bytes<P>(),
                  vesk::mlkem::secret_key_bytes<P>(),
                  vesk::mlkem::ciphertext_bytes<P>(),
                  vesk::mlkem::kSharedSecretBytes,
                  keypair,
                  encaps,
                  decaps};
}

// 0 at load, 1 once initialisation has succeeded; safe to initialise and clean up from any
// thread (common/lifecycle.h).
vesk::FamilyState g_mlkem_initialized;

// Ends in a null pointer, so it can be walked without the count; VESK_KEM_list_algorithms reports
// 3, leaving the terminator out.
const char *const algorithms[4] = {vesk::mlkem::MlKem512::name, vesk::mlkem::MlKem768::name,
                                   vesk::mlkem::MlKem1024::name, nullptr};

// The static record of a level (1, 3, 5), or null: the level queries read their sizes and names
// from it, so every figure comes from the parameter sets.
const VESK_KEM *record_by_level(std::int32_t level) {
  switch (level) {
    case 1:
      return &mlkem_512_kem;
    case 3:
      return &mlkem_768_kem;
    case 5:
      return &mlkem_1024_kem;
    default:
      return nullptr;
  }
}

// A field of the record of a level, or none when the level names no set.
template <class T>
T field_of_level(std::int32_t level, T VESK_KEM::*field, T none) {
  // The pointer to member lets one lookup serve sizes and names alike: level 3 reads the field
  // from mlkem_768_kem, while level 2 finds no record and gives none.
  const VESK_KEM *record = record_by_level(level);
  return record != nullptr ? record->*field : none;
}

// The static record for a name (without regard to case), or null.
const VESK_KEM *record_by_name(const char *name) {
  if (name == nullptr) {
    return nullptr;
  }
  // The whole string has to match apart from case; a prefix or a trailing space finds nothing.
  for (const VESK_KEM *record : {&mlkem_512_kem, &mlkem_768_kem, &mlkem_1024_kem}) {
    if (strcasecmp(name, record->name) == 0) {
      return record;
    }
  }
  return nullptr;
}

// Passes a null record through, so the constructors can hand it a failed lookup directly. The copy
// is shallow: its name still points at the static string, and a single free releases the handle.
VESK_KEM *copy_record(const VESK_KEM *record) {
  if (record == nullptr) {
    return nullptr;
  }
  auto *handle = static_cast<VESK_KEM *>(std::malloc(sizeof(VESK_KEM)));
  if (handle != nullptr) {
    std::memcpy(handle, record, sizeof(VESK_KEM));
  }
  return handle;
}

}  // namespace

extern "C" {

// The lookups above use these records before their definition, through an earlier extern
// declaration; without one, const would give them internal linkage.
const VESK_KEM mlkem_512_kem =
    make_record<vesk::mlkem::MlKem512>(vesk_mlkem_keypair_512, vesk_mlkem_encaps_512, vesk_mlkem_decaps_512);
const VESK_KEM mlkem_768_kem =
    make_record<vesk::mlkem::MlKem768>(vesk_mlkem_keypair_768, vesk_mlkem_encaps_768, vesk_mlkem_decaps_768);
const VESK_KEM mlkem_1024_kem = make_record<vesk::mlkem::MlKem1024>(
    vesk_mlkem_keypair_1024, vesk_mlkem_encaps_1024, vesk_mlkem_decaps_1024);

int32_t VESK_KEM_init(void) {
  return g_mlkem_initialized.init([]() noexcept -> int32_t {
    mlk_cpu_init();
    // The self-test runs only after the random source has started, and a failure of either gives
    // the same error code.
    if (VESK_KEM_randombytes_init() != 0 || VESK_KEM_randombytes_test() != 0) {
      return VESK_KEM_ERROR_RNG;
    }
    return VESK_KEM_SUCCESS;
  });
}

// Ends the random source only; handles already given out stay allocated and still need
// VESK_KEM_free.
void VESK_KEM_cleanup(void) {
  g_mlkem_initialized.cleanup([]() noexcept { VESK_KEM_randombytes_cleanup(); });
}

int VESK_KEM_is_initialized(void) { return g_mlkem_initialized.is_initialized(); }

// Initialisation comes before the name is looked at, so even an unknown name triggers it. Null can
// mean failed initialisation, an unknown or null name, or no memory.
VESK_KEM *VESK_KEM_new(const char *name) {
  if (VESK_KEM_init() != VESK_KEM_SUCCESS) {
    return nullptr;
  }
  return copy_record(record_by_name(name));
}

VESK_KEM *VESK_KEM_new_by_level(int32_t level) {
  if (VESK_KEM_init() != VESK_KEM_SUCCESS) {
    return nullptr;
  }
  return copy_record(record_by_level(level));
}

// Takes handles from the two constructors, or null; a static record, such as one from
// VESK_KEM_get_algorithm_info, must not be passed here.
void VESK_KEM_free(VESK_KEM *kem) { std::free(kem); }

// As with the other level queries for sizes, 0 means that the level names no set.
size_t VESK_KEM_get_public_key_size(int32_t level) {
  return field_of_level(level, &VESK_KEM::public_key_size, size_t{0});
}
size_t VESK_KEM_get_secret_key_size(int32_t level) {
  return field_of_level(level, &VESK_KEM::secret_key_size, size_t{0});
}
size_t VESK_KEM_get_ciphertext_size(int32_t level) {
  return field_of_level(level, &VESK_KEM::ciphertext_size, size_t{0});
}
size_t VESK_KEM_get_shared_secret_size(void) { return vesk::mlkem::kSharedSecretBytes; }

const char *VESK_KEM_get_algorithm_name(int32_t level) {
  return field_of_level(level, &VESK_KEM::name, static_cast<const char *>(nullptr));
}

const char *const *VESK_KEM_list_algorithms(size_t *count) {
  if (count == nullptr) {
    return nullptr;
  }
  *count = 3;
  return algorithms;
}

int VESK_KEM_is_algorithm_supported(const char *name) { return record_by_name(name) != nullptr ? 1 : 0; }

// Gives out the static record itself, not a copy. An unknown name sets *info to null as well as
// returning the error; a null argument leaves it unwritten.
int32_t VESK_KEM_get_algorithm_info(const char *name, const VESK_KEM **info) {
  if (name == nullptr || info == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  *info = record_by_name(name);
  return *info != nullptr ? VESK_KEM_SUCCESS : VESK_KEM_ERROR_INVALID_ARGUMENT;
}

int32_t VESK_KEM_get_level_from_name(const char *name, int32_t *level) {
  if (name == nullptr || level == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  // *level is written only on success, so the caller's value survives an unknown name.
  const VESK_KEM *record = record_by_name(name);
  if (record == nullptr) {
    return VESK_KEM_ERROR_INVALID_ARGUMENT;
  }
  *level = record->security_level;
  return VESK_KEM_SUCCESS;
}

}  // extern "C"

// The name pointer, the level and two small fields pad to 16 bytes, four 8-byte sizes reach 48,
// and three function pointers end at 72.
static_assert(sizeof(VESK_KEM) == 72, "record layout: natural alignment on a 64-bit target");
static_assert(offsetof(VESK_KEM, public_key_size) == 16 && offsetof(VESK_KEM, keypair) == 48);
