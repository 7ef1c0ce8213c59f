// The configuration records of the three families, through their exported functions: defaults,
// the saved texts, round trips, the reading rules, validation and apply. One set of typed tests
// runs for every family; what only one family has is tested after them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mldsa/src/config.h"
#include "mlkem/src/config.h"
#include "tests/config/scratch.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

template <class Record>
struct Key {
  const char *name;
  int32_t Record::*field;
};

struct Kem {
  using Record = VESK_KEM_CONFIG;
  static Record *make_default() { return VESK_KEM_config_default(); }
  static Record *load(const char *path) { return VESK_KEM_config_load(path); }
  static int32_t save(const Record *r, const char *path) { return VESK_KEM_config_save(r, path); }
  static int32_t validate(const Record *r) { return VESK_KEM_config_validate(r); }
  static int32_t apply(const Record *r) { return VESK_KEM_config_apply(r); }
  static void release(Record *r) { VESK_KEM_config_free(r); }
  static constexpr int32_t kNullPointer = VESK_KEM_ERROR_NULL_POINTER;
  static constexpr int32_t kInvalid = VESK_KEM_ERROR_INVALID_ARGUMENT;
  static constexpr int32_t kFileIo = VESK_KEM_ERROR_FILE_IO;
  // Apply refuses a null record as invalid, not as a null pointer.
  static constexpr int32_t kApplyNull = VESK_KEM_ERROR_INVALID_ARGUMENT;
  static inline const std::vector<Key<Record>> keys = {{"enable_512", &Record::enable_512},
                                                       {"enable_768", &Record::enable_768},
                                                       {"enable_1024", &Record::enable_1024},
                                                       {"use_avx2", &Record::use_avx2},
                                                       {"use_neon", &Record::use_neon}};
  static constexpr std::size_t kEnableCount = 3;  // the first keys are the enable flags
  static bool active(Record &out) { return vesk::kem::active_config(out); }
  static constexpr const char *kDefaultText =
      "# ML-KEM Configuration File\n"
      "# Auto-generated\n"
      "\n"
      "[security_levels]\n"
      "enable_512 = true\n"
      "enable_768 = true\n"
      "enable_1024 = true\n"
      "\n"
      "[optimizations]\n"
      "use_avx2 = true\n"
      "use_neon = true\n";
};

struct Mldsa {
  using Record = VESK_MLDSA_CONFIG;
  static Record *make_default() { return VESK_MLDSA_config_default(); }
  static Record *load(const char *path) { return VESK_MLDSA_config_load(path); }
  static int32_t save(const Record *r, const char *path) { return VESK_MLDSA_config_save(r, path); }
  static int32_t validate(const Record *r) { return VESK_MLDSA_config_validate(r); }
  static int32_t apply(const Record *r) { return VESK_MLDSA_config_apply(r); }
  static void release(Record *r) { VESK_MLDSA_config_free(r); }
  static constexpr int32_t kNullPointer = VESK_MLDSA_ERROR_NULL_POINTER;
  static constexpr int32_t kInvalid = VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  static constexpr int32_t kFileIo = VESK_MLDSA_ERROR_FILE_IO;
  static constexpr int32_t kApplyNull = VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  static inline const std::vector<Key<Record>> keys = {{"enable_44", &Record::enable_44},
                                                       {"enable_65", &Record::enable_65},
                                                       {"enable_87", &Record::enable_87},
                                                       {"use_avx2", &Record::use_avx2},
                                                       {"use_neon", &Record::use_neon},
                                                       {"deterministic", &Record::deterministic},
                                                       {"enable_context", &Record::enable_context}};
  static constexpr std::size_t kEnableCount = 3;
  static bool active(Record &out) { return vesk::mldsa_front::active_config(out); }
  static constexpr const char *kDefaultText =
      "# ML-DSA Configuration File\n"
      "# Auto-generated\n"
      "\n"
      "[security_levels]\n"
      "enable_44 = true\n"
      "enable_65 = true\n"
      "enable_87 = true\n"
      "\n"
      "[optimizations]\n"
      "use_avx2 = true\n"
      "use_neon = true\n"
      "\n"
      "[algorithm]\n"
      "deterministic = false\n"
      "enable_context = true\n";
};

struct Slhdsa {
  using Record = VESK_SLHDSA_CONFIG;
  static Record *make_default() { return VESK_SLHDSA_config_default(); }
  static Record *load(const char *path) { return VESK_SLHDSA_config_load(path); }
  static int32_t save(const Record *r, const char *path) { return VESK_SLHDSA_config_save(r, path); }
  static int32_t validate(const Record *r) { return VESK_SLHDSA_config_validate(r); }
  static int32_t apply(const Record *r) { return VESK_SLHDSA_config_apply(r); }
  static void release(Record *r) { VESK_SLHDSA_config_free(r); }
  static constexpr int32_t kNullPointer = VESK_SLHDSA_ERROR_NULL_POINTER;
  static constexpr int32_t kInvalid = VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  static constexpr int32_t kFileIo = VESK_SLHDSA_ERROR_FILE_IO;
  static constexpr int32_t kApplyNull = VESK_SLHDSA_ERROR_NULL_POINTER;
  static inline const std::vector<Key<Record>> keys = {{"enable_sha2_128s", &Record::enable_sha2_128s},
                                                       {"enable_sha2_128f", &Record::enable_sha2_128f},
                                                       {"enable_sha2_192s", &Record::enable_sha2_192s},
                                                       {"enable_sha2_192f", &Record::enable_sha2_192f},
                                                       {"enable_sha2_256s", &Record::enable_sha2_256s},
                                                       {"enable_sha2_256f", &Record::enable_sha2_256f},
                                                       {"enable_shake_128s", &Record::enable_shake_128s},
                                                       {"enable_shake_128f", &Record::enable_shake_128f},
                                                       {"enable_shake_192s", &Record::enable_shake_192s},
                                                       {"enable_shake_192f", &Record::enable_shake_192f},
                                                       {"enable_shake_256s", &Record::enable_shake_256s},
                                                       {"enable_shake_256f", &Record::enable_shake_256f},
                                                       {"use_avx2", &Record::use_avx2},
                                                       {"use_neon", &Record::use_neon},
                                                       {"secure_memory", &Record::secure_memory}};
  static constexpr std::size_t kEnableCount = 12;
  static constexpr const char *kDefaultText =
      "; VESK SLH-DSA Configuration File\n"
      "; Auto-generated by VESK_SLHDSA_config_save\n"
      "\n"
      "[general]\n"
      "verbose = 0\n"
      "log_file = \n"
      "\n"
      "[parameter_sets]\n"
      "enable_sha2_128s = true\n"
      "enable_sha2_128f = true\n"
      "enable_sha2_192s = true\n"
      "enable_sha2_192f = true\n"
      "enable_sha2_256s = true\n"
      "enable_sha2_256f = true\n"
      "enable_shake_128s = true\n"
      "enable_shake_128f = true\n"
      "enable_shake_192s = true\n"
      "enable_shake_192f = true\n"
      "enable_shake_256s = true\n"
      "enable_shake_256f = true\n"
      "\n"
      "[performance]\n"
      "use_avx2 = true\n"
      "use_neon = true\n"
      "\n"
      "[security]\n"
      "secure_memory = true\n";
};

template <class F>
class FamilyConfig : public vesk::test::ScratchDir {
 protected:
  using Record = typename F::Record;
  struct Release {
    void operator()(Record *r) const { F::release(r); }
  };
  using Owned = std::unique_ptr<Record, Release>;

  static Owned defaults() {
    Owned r(F::make_default());
    EXPECT_NE(r, nullptr);
    return r;
  }
  Owned load_text(const std::string &text) {
    write_file(path("in.conf"), text);
    Owned r(F::load(path("in.conf").c_str()));
    EXPECT_NE(r, nullptr);
    return r;
  }
  static bool same(const Record &a, const Record &b) { return std::memcmp(&a, &b, sizeof(Record)) == 0; }
  static const Key<Record> &first_key() { return F::keys.front(); }
};

using Families = testing::Types<Kem, Mldsa, Slhdsa>;
TYPED_TEST_SUITE(FamilyConfig, Families);

TYPED_TEST(FamilyConfig, DefaultRecordSavesAsTheFamilyText) {
  auto record = this->defaults();
  const std::string file = this->path("saved.conf");
  ASSERT_EQ(TypeParam::save(record.get(), file.c_str()), 0);
  EXPECT_EQ(this->read_file(file), TypeParam::kDefaultText);
}

TYPED_TEST(FamilyConfig, SaveAndLoadKeepEveryKeyedFlagAndResetTheRest) {
  const std::string file = this->path("round.conf");
  // Every flag off alone, every flag on alone, and an alternating pattern with non-1 true values.
  std::vector<std::vector<int32_t>> patterns;
  const std::size_t n = TypeParam::keys.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<int32_t> off(n, 1), on(n, 0);
    off[i] = 0;
    on[i] = 1;
    patterns.push_back(off);
    patterns.push_back(on);
  }
  std::vector<int32_t> alternating(n);
  for (std::size_t i = 0; i < n; ++i) {
    alternating[i] = i % 2 == 0 ? -7 : 0;
  }
  patterns.push_back(alternating);

  for (const auto &pattern : patterns) {
    auto record = this->defaults();
    // Fields without a key are not saved: spoil the whole record first, then set the keyed flags.
    std::memset(record.get(), 0x5a, sizeof(*record));
    if constexpr (std::is_same_v<TypeParam, Slhdsa>) {
      record->verbose = 0;
      record->log_file[0] = '\0';
    } else {
      record->log_file[10] = '\0';
    }
    for (std::size_t i = 0; i < n; ++i) {
      record.get()->*TypeParam::keys[i].field = pattern[i];
    }
    ASSERT_EQ(TypeParam::save(record.get(), file.c_str()), 0);

    auto loaded = typename TestFixture::Owned(TypeParam::load(file.c_str()));
    ASSERT_NE(loaded, nullptr);
    auto expected = this->defaults();
    for (std::size_t i = 0; i < n; ++i) {
      expected.get()->*TypeParam::keys[i].field = pattern[i] != 0 ? 1 : 0;
    }
    EXPECT_TRUE(this->same(*loaded, *expected)) << this->read_file(file);
  }
}

TYPED_TEST(FamilyConfig, MissingFileOrNullPathGivesTheDefaults) {
  auto expected = this->defaults();
  for (const char *path : {static_cast<const char *>(nullptr), "/nonexistent/vesk/config.conf"}) {
    auto loaded = typename TestFixture::Owned(TypeParam::load(path));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(this->same(*loaded, *expected));
  }
  // A directory opens but reads nothing.
  auto from_dir = typename TestFixture::Owned(TypeParam::load(this->dir_.c_str()));
  ASSERT_NE(from_dir, nullptr);
  EXPECT_TRUE(this->same(*from_dir, *expected));
}

// Only a regular file of at most 1 MiB is read; a pipe without a writer, an endless device and a
// larger file count as files that cannot be opened. Each load runs in a child process with an
// alarm, so a load that blocks fails the test instead of hanging it.
TYPED_TEST(FamilyConfig, OnlyRegularFilesUpTo1MiBAreRead) {
  const std::string setting = std::string(this->first_key().name) + " = false\n";
  auto sized = [&](std::size_t size) { return setting + std::string(size - setting.size() - 1, '#') + "\n"; };
  this->write_file(this->path("1MiB.conf"), sized(1 << 20));
  this->write_file(this->path("over.conf"), sized((1 << 20) + 1));
  ASSERT_EQ(::mkfifo(this->path("pipe").c_str(), 0600), 0);
  struct Case {
    std::string file;
    int32_t expected;  // the first enable flag after the load (the default is 1)
  };
  const Case cases[] = {
      {this->path("1MiB.conf"), 0}, {this->path("over.conf"), 1}, {this->path("pipe"), 1}, {"/dev/zero", 1}};
  auto expected_defaults = this->defaults();
  for (const Case &c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(10);
      typename TypeParam::Record *loaded = TypeParam::load(c.file.c_str());
      if (loaded == nullptr) {
        _exit(3);
      }
      int result = loaded->*TestFixture::first_key().field == c.expected ? 0 : 1;
      if (c.expected == 1 && !TestFixture::same(*loaded, *expected_defaults)) {
        result = 2;
      }
      _exit(result);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.file << (WIFSIGNALED(status) ? ": the load did not return" : ": wrong record");
  }
}

// Lines that set the family's first enable flag, starting from its default of 1.
TYPED_TEST(FamilyConfig, ReadingRulesForKeysValuesAndComments) {
  const std::string k = this->first_key().name;
  struct Case {
    std::string text;
    int32_t expected;
  };
  const Case cases[] = {
      {k + "=false\n", 0},
      {k + " = false\n", 0},
      {" \t" + k + "\t=\tfalse \t\n", 0},
      {k + " = false\r\n", 0},
      {k + " = false", 0},  // last line without a line feed
      {k + " = FALSE\n", 0},
      {k + " = no\n", 0},
      {k + " = True\n", 0},
      {k + " = \n", 0},
      {k + " =\n", 0},
      {k + " = 0\n", 0},
      {k + " = 2\n", 0},
      {k + " = false = true\n", 0},             // split at the first '='
      {k + " = false\n" + k + " = true\n", 1},  // the last occurrence wins
      {k + " = false\n" + k + " = 1\r\n", 1},
      {"[any section]\n" + k + " = false\n", 0},  // keys count in every section
      {"  # " + k + " = false\n", 1},             // '#' past the first column: the key is "# ...", unknown
      {"#" + k + " = false\n", 1},
      {";" + k + " = false\n", 1},
      {"[" + k + " = false]\n", 1},
      {k + " false\n", 1},                         // no '='
      {"ENABLE" + k.substr(6) + " = false\n", 1},  // keys are case-sensitive
      {k + "x = false\n", 1},
      {k + std::string("\0 = false\n", 10), 1},  // text after a zero byte is not read
  };
  for (const Case &c : cases) {
    auto loaded = this->load_text(c.text);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded.get()->*this->first_key().field, c.expected) << '"' << c.text << '"';
  }
}

// A line of any length is one line: the tail of a long comment is never read as a setting. The
// cut points are where reads of 255 and 511 characters would have split the line.
TYPED_TEST(FamilyConfig, TailOfALongCommentIsNoSetting) {
  const std::string setting = std::string(this->first_key().name) + " = false";
  for (std::size_t cut : {255u, 511u}) {
    const std::string comment = std::string(1, '#').append(cut - 1, 'x') + setting + "\n";
    ASSERT_EQ(comment[cut], setting[0]);  // the setting starts at character cut + 1
    auto loaded = this->load_text(comment);
    EXPECT_TRUE(this->same(*loaded, *this->defaults())) << "cut " << cut;
  }
  // The same setting on a line of its own after the long comment is read.
  auto loaded = this->load_text(std::string(1, '#').append(600, 'x') + "\n" + setting + "\n");
  EXPECT_EQ(loaded.get()->*this->first_key().field, 0);
}

// Lines up to 64 KiB are read whole; a longer one is skipped whole and reading goes on after it.
TYPED_TEST(FamilyConfig, OverlongLinesAreSkippedWhole) {
  const std::string setting = std::string(this->first_key().name) + " = false";
  const std::string second = std::string(TypeParam::keys[1].name) + " = false\n";
  auto padded = [&](std::size_t length) { return setting + std::string(length - setting.size(), ' '); };

  auto longest = this->load_text(padded(64 * 1024) + "\n" + second);
  EXPECT_EQ(longest.get()->*this->first_key().field, 0);
  EXPECT_EQ(longest.get()->*TypeParam::keys[1].field, 0);

  auto too_long = this->load_text(padded(64 * 1024 + 1) + "\n" + second);
  EXPECT_EQ(too_long.get()->*this->first_key().field, 1);
  EXPECT_EQ(too_long.get()->*TypeParam::keys[1].field, 0);

  auto at_end = this->load_text(second + padded(200 * 1024));
  EXPECT_EQ(at_end.get()->*this->first_key().field, 1);
}

TYPED_TEST(FamilyConfig, SaveStatuses) {
  auto record = this->defaults();
  EXPECT_EQ(TypeParam::save(nullptr, this->path("x.conf").c_str()), TypeParam::kNullPointer);
  EXPECT_EQ(TypeParam::save(record.get(), nullptr), TypeParam::kNullPointer);
  EXPECT_FALSE(std::filesystem::exists(this->path("x.conf")));
  // A full device: the write fails and the failure is reported.
  EXPECT_EQ(TypeParam::save(record.get(), "/dev/full"), TypeParam::kFileIo);
  EXPECT_TRUE(S_ISCHR(this->stat_of("/dev/full").st_mode));
  EXPECT_EQ(TypeParam::save(record.get(), this->path("no/such/dir.conf").c_str()), TypeParam::kFileIo);
  EXPECT_EQ(TypeParam::save(record.get(), this->dir_.c_str()), TypeParam::kFileIo);
}

TYPED_TEST(FamilyConfig, ValidateNeedsOneEnabledParameterSet) {
  EXPECT_EQ(TypeParam::validate(nullptr), TypeParam::kNullPointer);
  auto record = this->defaults();
  EXPECT_EQ(TypeParam::validate(record.get()), 0);
  for (std::size_t i = 0; i < TypeParam::kEnableCount; ++i) {
    record.get()->*TypeParam::keys[i].field = 0;
  }
  // Other flags do not count.
  for (std::size_t i = TypeParam::kEnableCount; i < TypeParam::keys.size(); ++i) {
    record.get()->*TypeParam::keys[i].field = 1;
  }
  EXPECT_EQ(TypeParam::validate(record.get()), TypeParam::kInvalid);
  for (std::size_t i = 0; i < TypeParam::kEnableCount; ++i) {
    record.get()->*TypeParam::keys[i].field = 9;
    EXPECT_EQ(TypeParam::validate(record.get()), 0) << TypeParam::keys[i].name;
    record.get()->*TypeParam::keys[i].field = 0;
  }
}

TYPED_TEST(FamilyConfig, FileWithEveryParameterSetOffLoadsButDoesNotValidate) {
  std::string text;
  for (std::size_t i = 0; i < TypeParam::kEnableCount; ++i) {
    text += std::string(TypeParam::keys[i].name) + " = false\n";
  }
  auto loaded = this->load_text(text);
  EXPECT_EQ(TypeParam::validate(loaded.get()), TypeParam::kInvalid);
  EXPECT_EQ(TypeParam::apply(nullptr), TypeParam::kApplyNull);
}

// ---- Lattice families: apply stores a private copy -------------------------------------------

template <class F>
using LatticeConfig = FamilyConfig<F>;
using LatticeFamilies = testing::Types<Kem, Mldsa>;
TYPED_TEST_SUITE(LatticeConfig, LatticeFamilies);

TYPED_TEST(LatticeConfig, ApplyStoresACopyAndReplacesThePreviousOne) {
  auto first = this->defaults();
  first->use_avx2 = 0;
  ASSERT_EQ(TypeParam::apply(first.get()), 0);
  typename TestFixture::Record active{};
  ASSERT_TRUE(TypeParam::active(active));
  EXPECT_TRUE(this->same(active, *first));
  const typename TestFixture::Record applied = *first;
  first->use_neon = 0;  // the caller's record stays its own
  ASSERT_TRUE(TypeParam::active(active));
  EXPECT_EQ(active.use_neon, 1);

  // A refused record leaves the active copy as it was.
  auto none = this->defaults();
  for (std::size_t i = 0; i < TypeParam::kEnableCount; ++i) {
    none.get()->*TypeParam::keys[i].field = 0;
  }
  EXPECT_EQ(TypeParam::apply(none.get()), TypeParam::kInvalid);
  EXPECT_EQ(TypeParam::apply(nullptr), TypeParam::kInvalid);
  ASSERT_TRUE(TypeParam::active(active));
  EXPECT_TRUE(this->same(active, applied));

  auto second = this->defaults();
  second.get()->*TypeParam::keys[1].field = 0;
  ASSERT_EQ(TypeParam::apply(second.get()), 0);
  ASSERT_TRUE(TypeParam::active(active));
  EXPECT_TRUE(this->same(active, *second));
}

// Threads that apply at the same time never free a copy twice, and a reader of the active copy
// never sees one freed or half replaced under it: every copy it reads is one of the applied
// records whole (in each, use_avx2, use_neon and the log name carry the same number).
TYPED_TEST(LatticeConfig, ConcurrentAppliesAndReaders) {
  using Record = typename TestFixture::Record;
  constexpr int kAppliers = 4, kReaders = 2, kRounds = 2000;
  std::vector<Record> records;
  for (int i = 0; i < 8; ++i) {
    auto r = this->defaults();
    r->use_avx2 = i;
    r->use_neon = i;
    std::snprintf(r->log_file, sizeof r->log_file, "applied-%d.log", i);
    records.push_back(*r);
  }
  ASSERT_EQ(TypeParam::apply(&records[0]), 0);
  std::atomic<int> failures{0}, torn{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kAppliers; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if (TypeParam::apply(&records[static_cast<std::size_t>(round + t) % records.size()]) != 0) {
          ++failures;
        }
      }
    });
  }
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&] {
      Record seen{};
      while (!done.load()) {
        if (!TypeParam::active(seen)) {
          ++torn;
          continue;
        }
        char expected[sizeof seen.log_file];
        std::snprintf(expected, sizeof expected, "applied-%d.log", seen.use_avx2);
        if (seen.use_neon != seen.use_avx2 || std::strcmp(seen.log_file, expected) != 0) {
          ++torn;
        }
      }
    });
  }
  for (int t = 0; t < kAppliers; ++t) {
    threads[static_cast<std::size_t>(t)].join();
  }
  done = true;
  for (std::size_t t = kAppliers; t < threads.size(); ++t) {
    threads[t].join();
  }
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

TYPED_TEST(LatticeConfig, LogFileIsNoKey) {
  auto loaded = this->load_text("log_file = /tmp/elsewhere.log\n");
  EXPECT_TRUE(this->same(*loaded, *this->defaults()));
}

// ---- What one family alone has ----------------------------------------------------------------

TEST(KemConfig, DefaultsAreTheFamilyTable) {
  std::unique_ptr<VESK_KEM_CONFIG, decltype(&VESK_KEM_config_free)> c(VESK_KEM_config_default(),
                                                                      VESK_KEM_config_free);
  ASSERT_NE(c, nullptr);
  const VESK_KEM_CONFIG expected = {3, 1, 1, 1, 1, 1, {0, 1, 1, 0, 0, 1, 1, 0, 0, 0}, "mlkem.log", {4, 1}};
  EXPECT_EQ(std::memcmp(c.get(), &expected, sizeof expected), 0);
}

TEST(MldsaConfig, DefaultsAreTheFamilyTable) {
  std::unique_ptr<VESK_MLDSA_CONFIG, decltype(&VESK_MLDSA_config_free)> c(VESK_MLDSA_config_default(),
                                                                          VESK_MLDSA_config_free);
  ASSERT_NE(c, nullptr);
  const VESK_MLDSA_CONFIG expected = {
      3, 1, 1, 1, 1, 1, {1, 1, 1, 1, 0}, 0, 1, {0, 0}, "/var/log/mldsa/mldsa.log", {4, 1}};
  EXPECT_EQ(std::memcmp(c.get(), &expected, sizeof expected), 0);
}

// mldsa_get_default_config hands out the library's record itself; defaults and loads copy
// whatever it holds at the time of the call.
TEST(MldsaConfig, DefaultsRecordIsSharedAndCopiedAtEachCall) {
  VESK_MLDSA_CONFIG *shared = mldsa_get_default_config();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, mldsa_get_default_config());
  const VESK_MLDSA_CONFIG saved = *shared;
  shared->deterministic = 1;
  shared->reserved_tail[0] = 42;
  VESK_MLDSA_CONFIG *made = VESK_MLDSA_config_default();
  VESK_MLDSA_CONFIG *loaded = VESK_MLDSA_config_load("/nonexistent/mldsa.conf");
  *shared = saved;
  ASSERT_NE(made, nullptr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(made, shared);
  EXPECT_EQ(made->deterministic, 1);
  EXPECT_EQ(made->reserved_tail[0], 42);
  EXPECT_EQ(std::memcmp(made, loaded, sizeof *made), 0);
  VESK_MLDSA_config_free(made);
  VESK_MLDSA_config_free(loaded);
}

TEST(SlhdsaConfig, DefaultsAreSetOnAZeroedRecord) {
  VESK_SLHDSA_CONFIG *c = VESK_SLHDSA_config_default();
  ASSERT_NE(c, nullptr);
  VESK_SLHDSA_CONFIG expected;
  std::memset(&expected, 0, sizeof expected);
  for (int32_t *flag = &expected.enable_sha2_128s; flag <= &expected.secure_memory; ++flag) {
    *flag = 1;
  }
  EXPECT_EQ(std::memcmp(c, &expected, sizeof expected), 0);
  VESK_SLHDSA_config_free(c);
  VESK_SLHDSA_config_free(nullptr);
  VESK_KEM_config_free(nullptr);
  VESK_MLDSA_config_free(nullptr);
}

using SlhdsaFile = FamilyConfig<Slhdsa>;

TEST_F(SlhdsaFile, LogFileTakesOneTo255Characters) {
  struct Case {
    std::string value;
    std::string expected;
  };
  const std::string l255(255, 'a');
  const Case cases[] = {
      {"/var/log/slh.log", "/var/log/slh.log"},
      {l255, l255},
      {std::string(256, 'b'), ""},
      {std::string(300, 'c'), ""},
      {"", ""},
      {"\r", ""},  // an empty value in a CRLF file
      {"with inner  blanks \t", "with inner  blanks"},
  };
  for (const Case &c : cases) {
    auto loaded = load_text("log_file = " + c.value + "\n");
    EXPECT_EQ(std::string(loaded->log_file), c.expected) << c.value.size();
  }
  // A rejected value leaves an earlier one in place.
  auto kept = load_text("log_file = first.log\nlog_file = " + std::string(300, 'd') + "\n");
  EXPECT_EQ(std::string(kept->log_file), "first.log");
}

TEST_F(SlhdsaFile, VerboseAndLogFileRoundTrip) {
  const std::string file = path("slh.conf");
  auto record = defaults();
  for (const auto &[verbose, read_back] : {std::pair{1, 1}, {0, 0}, {2, 0}, {-1, 0}}) {
    record->verbose = verbose;
    std::snprintf(record->log_file, sizeof record->log_file, "/var/log/slh-%d.log", verbose);
    ASSERT_EQ(Slhdsa::save(record.get(), file.c_str()), 0);
    EXPECT_NE(read_file(file).find("verbose = " + std::to_string(verbose) + "\n"), std::string::npos);
    Owned loaded(Slhdsa::load(file.c_str()));
    EXPECT_EQ(loaded->verbose, read_back);
    EXPECT_STREQ(loaded->log_file, record->log_file);
  }
  auto verbose = load_text("verbose = true\n");
  EXPECT_EQ(verbose->verbose, 1);
}

// A log name filling all 256 bytes without a terminator is written up to the field's end and no
// further; being longer than 255 characters it does not read back.
TEST_F(SlhdsaFile, UnterminatedLogFileIsWrittenWithinItsField) {
  auto record = defaults();
  std::memset(record->log_file, 'z', sizeof record->log_file);
  const std::string file = path("slh.conf");
  ASSERT_EQ(Slhdsa::save(record.get(), file.c_str()), 0);
  EXPECT_NE(read_file(file).find("log_file = " + std::string(256, 'z') + "\n\n[parameter_sets]"),
            std::string::npos);
  Owned loaded(Slhdsa::load(file.c_str()));
  EXPECT_STREQ(loaded->log_file, "");
}

// A log name holding a line end would add lines of its own to the saved file: such a record is
// refused as an invalid argument and the file on disk stays as it was.
TEST_F(SlhdsaFile, LogFileWithALineEndIsNotSaved) {
  const std::string file = path("slh.conf");
  const std::string old = "; the file as it was\nverbose = 0\n";
  auto record = defaults();
  for (const char *log : {"x\nverbose = 1", "x\rverbose = 1", "\n", "x.log\r"}) {
    write_file(file, old);
    std::snprintf(record->log_file, sizeof record->log_file, "%s", log);
    EXPECT_EQ(Slhdsa::save(record.get(), file.c_str()), VESK_SLHDSA_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(read_file(file), old);
    EXPECT_EQ(Slhdsa::save(record.get(), path("new.conf").c_str()), VESK_SLHDSA_ERROR_INVALID_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(path("new.conf")));
  }
  // Other control characters are no line ends: they are written as they are.
  std::snprintf(record->log_file, sizeof record->log_file, "%s", "tab\there");
  ASSERT_EQ(Slhdsa::save(record.get(), file.c_str()), 0);
  Owned loaded(Slhdsa::load(file.c_str()));
  EXPECT_STREQ(loaded->log_file, "tab\there");
}

TEST_F(SlhdsaFile, ApplyAcceptsAnyRecordAndStoresNothing) {
  auto record = defaults();
  for (int32_t *flag = &record->enable_sha2_128s; flag <= &record->enable_shake_256f; ++flag) {
    *flag = 0;
  }
  EXPECT_EQ(Slhdsa::validate(record.get()), VESK_SLHDSA_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(Slhdsa::apply(record.get()), 0);
  EXPECT_EQ(Slhdsa::apply(nullptr), VESK_SLHDSA_ERROR_NULL_POINTER);
}

}  // namespace
