// The KEM front door: records, lifecycle, handles, queries, status texts, the three ways to the
// engine, null pointers and unknown levels, and the mapping of engine results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/mlkem/failing_rng.h"
#include "vesk/engine/mlkem.h"
#include "vesk/kem.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected values for one parameter set, written as literals so that the record and the by-level
// queries are each checked against the same independent numbers. `record` points at the library's
// static record, not at a handle, so nothing here is freed.
struct SetFacts {
  const VESK_KEM *record;
  const char *name;
  // Serves as the argument of the by-level functions and as the expected `security_level` and
  // `category`, which are equal in all three sets.
  int32_t level;
  std::size_t pk, sk, ct;
};
// The sizes fit the key layout dk = s-hat || ek || H(ek) || z. For ML-KEM-512, 1632 - 800 - 64
// leaves 768 bytes for s-hat, which is 384 bytes for each of its two polynomials.
const SetFacts kFacts[] = {{&mlkem_512_kem, "ML-KEM-512", 1, 800, 1632, 768},
                           {&mlkem_768_kem, "ML-KEM-768", 3, 1184, 2400, 1088},
                           {&mlkem_1024_kem, "ML-KEM-1024", 5, 1568, 3168, 1568}};

// Compares a handle with a static record field by field, since the two are separate objects with
// different addresses. Names are compared as text, so a copy may hold its own string, while the
// three operation pointers must be identical.
bool same_record(const VESK_KEM &a, const VESK_KEM &b) {
  return std::strcmp(a.name, b.name) == 0 && a.security_level == b.security_level &&
         a.category == b.category && a.flags == b.flags && a.public_key_size == b.public_key_size &&
         a.secret_key_size == b.secret_key_size && a.ciphertext_size == b.ciphertext_size &&
         a.shared_secret_size == b.shared_secret_size && a.keypair == b.keypair && a.encaps == b.encaps &&
         a.decaps == b.decaps;
}

TEST(KemFrontDoor, RecordsAndSizeQueries) {
  for (const SetFacts &f : kFacts) {
    SCOPED_TRACE(f.name);
    EXPECT_STREQ(f.record->name, f.name);
    EXPECT_EQ(f.record->security_level, f.level);
    EXPECT_EQ(f.record->category, f.level);
    EXPECT_EQ(f.record->flags, 1);
    EXPECT_EQ(f.record->public_key_size, f.pk);
    EXPECT_EQ(f.record->secret_key_size, f.sk);
    EXPECT_EQ(f.record->ciphertext_size, f.ct);
    EXPECT_EQ(f.record->shared_secret_size, 32u);
    EXPECT_EQ(VESK_KEM_get_public_key_size(f.level), f.pk);
    EXPECT_EQ(VESK_KEM_get_secret_key_size(f.level), f.sk);
    EXPECT_EQ(VESK_KEM_get_ciphertext_size(f.level), f.ct);
    EXPECT_STREQ(VESK_KEM_get_algorithm_name(f.level), f.name);
  }
  // Values below, between and above the valid 1, 3 and 5. An unknown level is reported in the
  // result itself, as size 0 or a null name, so a caller has to test for that before allocating.
  for (int32_t level : {0, 2, 4, 6, -1, 100}) {
    EXPECT_EQ(VESK_KEM_get_public_key_size(level), 0u) << level;
    EXPECT_EQ(VESK_KEM_get_secret_key_size(level), 0u) << level;
    EXPECT_EQ(VESK_KEM_get_ciphertext_size(level), 0u) << level;
    EXPECT_EQ(VESK_KEM_get_algorithm_name(level), nullptr) << level;
  }
  // Both are 1568 at level 5, so a mix-up of the two sizes would go unnoticed there. The lower
  // levels tell them apart, with 800 against 768 and 1184 against 1088.
  EXPECT_EQ(VESK_KEM_get_ciphertext_size(5), VESK_KEM_get_public_key_size(5));
  EXPECT_EQ(VESK_KEM_get_shared_secret_size(), 32u);
  EXPECT_STREQ(VESK_KEM_get_version(), "1.0.0");
}

TEST(KemFrontDoor, NamesAndLookups) {
  size_t count = 0;
  const char *const *list = VESK_KEM_list_algorithms(&count);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(list[0], "ML-KEM-512");
  EXPECT_STREQ(list[1], "ML-KEM-768");
  EXPECT_STREQ(list[2], "ML-KEM-1024");
  // The entry after the last counted name is null, so the list can be walked either by count or up
  // to the terminator.
  EXPECT_EQ(list[3], nullptr);
  // The count is a required output: without it the caller gets no list at all.
  EXPECT_EQ(VESK_KEM_list_algorithms(nullptr), nullptr);

  // Lookup ignores case but has to match the whole name. A trailing space, a bare prefix, a
  // missing last digit, missing hyphens or another family's name are all refused.
  const struct {
    const char *name;
    int32_t level;  // 0: not a name of the family
  } names[] = {
      {"ML-KEM-768", 3}, {"ml-kem-768", 3}, {"Ml-Kem-1024", 5}, {"ML-KEM-512", 1}, {"ML-KEM-768 ", 0},
      {"ML-KEM", 0},     {"ML-KEM-76", 0},  {"MLKEM768", 0},    {"", 0},           {"ML-DSA-65", 0}};
  for (const auto &n : names) {
    SCOPED_TRACE(std::string("name '") + n.name + "'");
    EXPECT_EQ(VESK_KEM_is_algorithm_supported(n.name), n.level != 0 ? 1 : 0);
    // Both outputs start with values that a failed lookup can be judged by: a valid record, which
    // must be replaced by null, and 42, which must survive.
    const VESK_KEM *info = &mlkem_512_kem;
    int32_t level = 42;
    if (n.level != 0) {
      EXPECT_EQ(VESK_KEM_get_algorithm_info(n.name, &info), 0);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->security_level, n.level);
      EXPECT_EQ(VESK_KEM_get_level_from_name(n.name, &level), 0);
      EXPECT_EQ(level, n.level);
    } else {
      // The two lookups treat their output differently on failure. The record pointer is cleared,
      // while the level keeps its old value, so a caller must check the return code before using
      // the level.
      EXPECT_EQ(VESK_KEM_get_algorithm_info(n.name, &info), -2);
      EXPECT_EQ(info, nullptr);
      EXPECT_EQ(VESK_KEM_get_level_from_name(n.name, &level), -2);
      EXPECT_EQ(level, 42) << "level written for an unknown name";
    }
  }
  // get_algorithm_info hands out the static record itself.
  const VESK_KEM *info = nullptr;
  ASSERT_EQ(VESK_KEM_get_algorithm_info("ML-KEM-1024", &info), 0);
  EXPECT_EQ(info, &mlkem_1024_kem);
  int32_t level = 0;
  EXPECT_EQ(VESK_KEM_is_algorithm_supported(nullptr), 0);
  // Null arguments give -2, the same code as an unknown name, and not -3, although -3 has the text
  // "Null pointer error".
  EXPECT_EQ(VESK_KEM_get_algorithm_info(nullptr, &info), -2);
  EXPECT_EQ(VESK_KEM_get_algorithm_info("ML-KEM-768", nullptr), -2);
  EXPECT_EQ(VESK_KEM_get_level_from_name(nullptr, &level), -2);
  EXPECT_EQ(VESK_KEM_get_level_from_name("ML-KEM-768", nullptr), -2);
}

TEST(KemFrontDoor, StatusTexts) {
  // Codes -1 to -8 have texts of their own and everything else falls back to "Unknown error". That
  // includes -9, the code the operations return for an engine failure.
  const struct {
    int32_t code;
    const char *text;
  } cases[] = {{0, "Success"},
               {-1, "General error"},
               {-2, "Invalid argument"},
               {-3, "Null pointer error"},
               {-4, "Memory allocation error"},
               {-5, "Random number generation error"},
               {-6, "Verification failed"},
               {-7, "Decoding error"},
               {-8, "Not implemented"},
               {-9, "Unknown error"},
               {1, "Unknown error"},
               {-13, "Unknown error"}};
  for (const auto &c : cases) {
    EXPECT_STREQ(VESK_KEM_get_error_string(c.code), c.text) << c.code;
  }
}

// Lifecycle: handles initialise the family, survive clean-up and are independent copies. Kept in
// one test because the flag is process-wide.
TEST(KemFrontDoor, LifecycleAndHandles) {
  // Another test in the same process may have initialised the family already, so the test first
  // forces the state that its later checks build on.
  VESK_KEM_cleanup();
  ASSERT_EQ(VESK_KEM_is_initialized(), 0);
  EXPECT_EQ(VESK_KEM_new(nullptr), nullptr);
  EXPECT_EQ(VESK_KEM_is_initialized(), 1) << "a null name still initialises the family";
  VESK_KEM_cleanup();
  EXPECT_EQ(VESK_KEM_is_initialized(), 0);
  VESK_KEM_cleanup();  // in the uninitialised state: nothing
  EXPECT_EQ(VESK_KEM_init(), 0);
  EXPECT_EQ(VESK_KEM_init(), 0);
  EXPECT_EQ(VESK_KEM_is_initialized(), 1);

  // The constructor returns an object of its own, not the static record, and the caller releases
  // it with `VESK_KEM_free`. The lower-case spelling must still give the same contents as the
  // record.
  VESK_KEM *lower = VESK_KEM_new("ml-kem-768");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, &mlkem_768_kem);
  EXPECT_TRUE(same_record(*lower, mlkem_768_kem));
  EXPECT_EQ(VESK_KEM_new("ML-KEM-768 "), nullptr);
  EXPECT_EQ(VESK_KEM_new("ML-KEM"), nullptr);
  for (const SetFacts &f : kFacts) {
    VESK_KEM *h = VESK_KEM_new_by_level(f.level);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(same_record(*h, *f.record));
    VESK_KEM_free(h);
  }
  for (int32_t level : {0, 2, 4, 6}) {
    EXPECT_EQ(VESK_KEM_new_by_level(level), nullptr) << level;
  }

  // One clean-up is enough after two calls of init and several constructors: the state is a flag,
  // not a count of users. `lower` is still held here and must stay usable.
  VESK_KEM_cleanup();
  EXPECT_EQ(VESK_KEM_is_initialized(), 0);
  EXPECT_TRUE(same_record(*lower, mlkem_768_kem)) << "handle changed by clean-up";
  // Operations work in either state, through a handle kept across clean-up.
  Bytes pk(1184), sk(2400), ct(1088), ss(32), ss2(32);
  EXPECT_EQ(VESK_KEM_keypair(lower, pk.data(), sk.data()), 0);
  EXPECT_EQ(VESK_KEM_encaps(lower, ct.data(), ss.data(), pk.data()), 0);
  EXPECT_EQ(VESK_KEM_decaps(lower, ss2.data(), ct.data(), sk.data()), 0);
  EXPECT_EQ(ss, ss2);
  // The temporary vectors live until the end of the full expression, so their pointers stay valid
  // during the call. The sizes are those of level 5.
  EXPECT_EQ(VESK_KEM_keypair_generate(5, std::vector<std::uint8_t>(1568).data(), Bytes(3168).data()), 0);
  VESK_KEM_free(lower);
  VESK_KEM_free(nullptr);
  // Leaves the family initialised, because the flag outlives this test.
  EXPECT_EQ(VESK_KEM_init(), 0);
}

// Each set goes through three rounds that cross the interfaces: what is made through a handle is
// used through the bare level and the other way round, so both must reach the same engine with the
// same formats.
TEST(KemFrontDoor, AllWaysAgreeForEverySet) {
  for (const SetFacts &f : kFacts) {
    SCOPED_TRACE(f.name);
    VESK_KEM *h = VESK_KEM_new_by_level(f.level);
    ASSERT_NE(h, nullptr);
    Bytes pk(f.pk), sk(f.sk), seed(64), ct(f.ct), ss(32), ss2(32);
    // keypair_derand: random key pair and its seed; the seed reproduces it.
    ASSERT_EQ(VESK_KEM_keypair_derand(h, pk.data(), sk.data(), seed.data()), 0);
    Bytes pk2(f.pk), sk2(f.sk), seed2(64);
    // The seed is an output of this call, which draws a fresh one each time;
    // `VESK_KEM_keypair_from_seed` is the function that takes a seed in. Two calls must therefore
    // give different seeds and keys.
    ASSERT_EQ(VESK_KEM_keypair_derand(h, pk2.data(), sk2.data(), seed2.data()), 0);
    EXPECT_NE(seed, seed2);
    EXPECT_NE(pk, pk2);
    // `pk2` and `sk2` still hold the second, different key pair, so the equalities below can only
    // hold if this call really rewrote them from the first seed.
    ASSERT_EQ(VESK_KEM_keypair_from_seed(f.level, pk2.data(), sk2.data(), seed.data()), 0);
    EXPECT_EQ(pk2, pk);
    EXPECT_EQ(sk2, sk);
    // Deterministic encapsulation repeats; bare-level decapsulation recovers the secret.
    const Bytes coins(32, 0x42);
    Bytes ct2(f.ct), ss3(32);
    ASSERT_EQ(VESK_KEM_encaps_derand(h, ct.data(), ss.data(), pk.data(), coins.data()), 0);
    ASSERT_EQ(VESK_KEM_encaps_derand(h, ct2.data(), ss3.data(), pk.data(), coins.data()), 0);
    EXPECT_EQ(ct, ct2);
    EXPECT_EQ(ss, ss3);
    ASSERT_EQ(VESK_KEM_decapsulate(f.level, ss2.data(), ct.data(), sk.data()), 0);
    EXPECT_EQ(ss, ss2);
    // Random encapsulation through the level, decapsulation through the handle.
    ASSERT_EQ(VESK_KEM_encapsulate(f.level, ct.data(), ss.data(), pk.data()), 0);
    // `ss2` still holds the secret of the previous round, so a decapsulation that wrote nothing
    // would fail the comparison with the new random secret.
    ASSERT_EQ(VESK_KEM_decaps(h, ss2.data(), ct.data(), sk.data()), 0);
    EXPECT_EQ(ss, ss2);
    ASSERT_EQ(VESK_KEM_keypair_generate(f.level, pk.data(), sk.data()), 0);
    ASSERT_EQ(VESK_KEM_encaps(h, ct.data(), ss.data(), pk.data()), 0);
    ASSERT_EQ(VESK_KEM_decapsulate(f.level, ss2.data(), ct.data(), sk.data()), 0);
    EXPECT_EQ(ss, ss2);
    VESK_KEM_free(h);
  }
}

TEST(KemFrontDoor, NullPointersAndUnknownLevels) {
  VESK_KEM *h = VESK_KEM_new("ML-KEM-768");
  ASSERT_NE(h, nullptr);
  // Larger than the largest operand, the 3168-byte secret key, so one buffer can stand for several
  // arguments at once and the single null pointer is the only thing wrong in each call.
  Bytes buf(4096, 0);
  std::uint8_t *p = buf.data();
  const std::uint8_t *c = buf.data();
  // Every pointer of every operation, one at a time.
  EXPECT_EQ(VESK_KEM_keypair(nullptr, p, p), -2);
  EXPECT_EQ(VESK_KEM_keypair(h, nullptr, p), -2);
  EXPECT_EQ(VESK_KEM_keypair(h, p, nullptr), -2);
  EXPECT_EQ(VESK_KEM_encaps(nullptr, p, p, c), -2);
  EXPECT_EQ(VESK_KEM_encaps(h, nullptr, p, c), -2);
  EXPECT_EQ(VESK_KEM_encaps(h, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_encaps(h, p, p, nullptr), -2);
  EXPECT_EQ(VESK_KEM_decaps(nullptr, p, c, c), -2);
  EXPECT_EQ(VESK_KEM_decaps(h, nullptr, c, c), -2);
  EXPECT_EQ(VESK_KEM_decaps(h, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_decaps(h, p, c, nullptr), -2);
  EXPECT_EQ(VESK_KEM_keypair_derand(nullptr, p, p, p), -2);
  EXPECT_EQ(VESK_KEM_keypair_derand(h, nullptr, p, p), -2);
  EXPECT_EQ(VESK_KEM_keypair_derand(h, p, nullptr, p), -2);
  EXPECT_EQ(VESK_KEM_keypair_derand(h, p, p, nullptr), -2);
  EXPECT_EQ(VESK_KEM_encaps_derand(nullptr, p, p, c, c), -2);
  EXPECT_EQ(VESK_KEM_encaps_derand(h, nullptr, p, c, c), -2);
  EXPECT_EQ(VESK_KEM_encaps_derand(h, p, nullptr, c, c), -2);
  EXPECT_EQ(VESK_KEM_encaps_derand(h, p, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_encaps_derand(h, p, p, c, nullptr), -2);
  // Level 3 is valid, so the -2 in these calls has to come from the pointer and not from the
  // level.
  EXPECT_EQ(VESK_KEM_keypair_generate(3, nullptr, p), -2);
  EXPECT_EQ(VESK_KEM_keypair_generate(3, p, nullptr), -2);
  EXPECT_EQ(VESK_KEM_encapsulate(3, nullptr, p, c), -2);
  EXPECT_EQ(VESK_KEM_encapsulate(3, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_encapsulate(3, p, p, nullptr), -2);
  EXPECT_EQ(VESK_KEM_decapsulate(3, nullptr, c, c), -2);
  EXPECT_EQ(VESK_KEM_decapsulate(3, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_decapsulate(3, p, c, nullptr), -2);
  EXPECT_EQ(VESK_KEM_keypair_from_seed(3, nullptr, p, c), -2);
  EXPECT_EQ(VESK_KEM_keypair_from_seed(3, p, nullptr, c), -2);
  EXPECT_EQ(VESK_KEM_keypair_from_seed(3, p, p, nullptr), -2);

  // Sound arguments, levels that name no set.
  Bytes pk(1568), sk(3168), ct(1568), ss(32), seed(64);
  // The buffers above have the sizes of the largest set, which leaves the level as the only reason
  // for a refusal.
  for (int32_t level : {0, 2, 4, 6, -3}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(VESK_KEM_keypair_generate(level, pk.data(), sk.data()), -2);
    EXPECT_EQ(VESK_KEM_encapsulate(level, ct.data(), ss.data(), pk.data()), -2);
    EXPECT_EQ(VESK_KEM_decapsulate(level, ss.data(), ct.data(), sk.data()), -2);
    EXPECT_EQ(VESK_KEM_keypair_from_seed(level, pk.data(), sk.data(), seed.data()), -2);
  }
  // A caller's copy of a handle with its level changed: the seed forms refuse it, the operation
  // pointers still work.
  VESK_KEM copy = *h;
  // Level 2 names no set. The seed forms depend on this field, whereas `VESK_KEM_keypair` goes
  // through the record's function pointer and still makes an ML-KEM-768 key pair.
  copy.security_level = 2;
  Bytes seed_out(64, 0xAB);
  EXPECT_EQ(VESK_KEM_keypair_derand(&copy, pk.data(), sk.data(), seed_out.data()), -2);
  // The 0xAB filling shows that the refusal leaves the caller's seed buffer unwritten.
  EXPECT_EQ(seed_out, Bytes(64, 0xAB));
  EXPECT_EQ(VESK_KEM_encaps_derand(&copy, ct.data(), ss.data(), pk.data(), seed.data()), -2);
  EXPECT_EQ(VESK_KEM_keypair(&copy, pk.data(), sk.data()), 0);
  // A caller-built record without operations is refused, not called.
  VESK_KEM empty = *h;
  empty.keypair = nullptr;
  empty.encaps = nullptr;
  empty.decaps = nullptr;
  EXPECT_EQ(VESK_KEM_keypair(&empty, pk.data(), sk.data()), -2);
  EXPECT_EQ(VESK_KEM_encaps(&empty, ct.data(), ss.data(), pk.data()), -2);
  EXPECT_EQ(VESK_KEM_decaps(&empty, ss.data(), ct.data(), sk.data()), -2);
  VESK_KEM_free(h);
}

// Engine failures become -9 with outputs untouched; a tampered ciphertext is not a failure.
TEST(KemFrontDoor, EngineFailuresMapToOperationError) {
  Bytes pk(1184), sk(2400), ct(1088), ss(32);
  ASSERT_EQ(VESK_KEM_keypair_generate(3, pk.data(), sk.data()), 0);
  Bytes bad_pk = pk;
  // Coefficients are packed as 12-bit little-endian values. The first is byte 0 plus the low four
  // bits of byte 1 times 256, here 255 + 15 * 256 = 4095, which is above the modulus 3329. The OR
  // leaves the high four bits alone, as they belong to the second coefficient.
  bad_pk[0] = 0xFF;
  bad_pk[1] |= 0x0F;  // first coefficient 4095
  Bytes ct_out(1088, 0x5C), ss_out(32, 0xC5);
  EXPECT_EQ(VESK_KEM_encapsulate(3, ct_out.data(), ss_out.data(), bad_pk.data()), -9);
  // Calling the record's pointer directly gives -9 as well, so the mapping of engine results does
  // not depend on going through a wrapper function.
  EXPECT_EQ(mlkem_768_kem.encaps(ct_out.data(), ss_out.data(), bad_pk.data()), -9);
  const VESK_KEM *record = &mlkem_768_kem;
  // `ss` only supplies 32 readable bytes as coins; the key is refused whatever they hold.
  EXPECT_EQ(VESK_KEM_encaps_derand(record, ct_out.data(), ss_out.data(), bad_pk.data(), ss.data()), -9);
  EXPECT_EQ(ct_out, Bytes(1088, 0x5C));
  EXPECT_EQ(ss_out, Bytes(32, 0xC5));

  ASSERT_EQ(VESK_KEM_encapsulate(3, ct.data(), ss.data(), pk.data()), 0);
  Bytes bad_sk = sk;
  // For ML-KEM-768, s-hat takes 1152 bytes and ek 1184, so H(ek) fills bytes 2336 to 2367. Index
  // 768 * 3 + 40 = 2344 lies in it, and the stored hash no longer matches the unchanged ek.
  bad_sk[768 * 3 + 40] ^= 0x80;  // inside the stored H(ek)
  EXPECT_EQ(VESK_KEM_decapsulate(3, ss_out.data(), ct.data(), bad_sk.data()), -9);
  EXPECT_EQ(ss_out, Bytes(32, 0xC5));
  Bytes bad_ct = ct, ss2(32);
  bad_ct[100] ^= 1;
  // Implicit rejection: the call reports success but yields a different secret, so a caller cannot
  // detect tampering from the return code.
  EXPECT_EQ(VESK_KEM_decapsulate(3, ss2.data(), bad_ct.data(), sk.data()), 0);
  EXPECT_NE(ss2, ss);
}

TEST(KemFrontDoor, RandomSourceFailure) {
  // The random source fails from here until the object is destroyed at the end of the test, also
  // when the test is skipped. `active()` is false if OpenSSL refused the method or `RAND_bytes`
  // still succeeded, and then the checks below would mean nothing.
  FailingRandom failing;
  if (!failing.active()) {
    GTEST_SKIP() << "OpenSSL refused the failing random method";
  }
  // The static record is used in place of a handle, since the constructors return null while
  // initialisation fails, as the end of this test shows.
  const VESK_KEM *h = &mlkem_512_kem;
  Bytes pk(800, 1), sk(1632, 2), seed(64, 3), ct(768, 4), ss(32, 5);
  // The same cause gives two codes. This function reports the failed draw as -5, while the two key
  // generation calls below return -9, the general code for an engine failure.
  EXPECT_EQ(VESK_KEM_keypair_derand(h, pk.data(), sk.data(), seed.data()), -5);
  EXPECT_EQ(seed, Bytes(64, 3));
  EXPECT_EQ(VESK_KEM_keypair_generate(1, pk.data(), sk.data()), -9);
  EXPECT_EQ(VESK_KEM_keypair(h, pk.data(), sk.data()), -9);
  EXPECT_EQ(pk, Bytes(800, 1));
  EXPECT_EQ(sk, Bytes(1632, 2));
  // Initialisation fails with -5 and can be retried; the constructors give null.
  VESK_KEM_cleanup();
  // Starts from the uninitialised state, as an already initialised family would not show the
  // failure. The flag must stay 0 afterwards, so that a later call tries again.
  EXPECT_EQ(VESK_KEM_init(), -5);
  EXPECT_EQ(VESK_KEM_is_initialized(), 0);
  // The name and the level are valid, so null here comes from the initialisation that the
  // constructors perform first.
  EXPECT_EQ(VESK_KEM_new("ML-KEM-512"), nullptr);
  EXPECT_EQ(VESK_KEM_new_by_level(1), nullptr);
}

}  // namespace
}  // namespace vesk::test
