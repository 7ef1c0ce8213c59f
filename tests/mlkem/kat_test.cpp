// Known-answer tests of ML-KEM against the Wycheproof and NIST vector files, for every set,
// through every engine instance and through the front door. The interfaces take no lengths, so
// a case whose input has a wrong length is refused here by the size check against the set's
// sizes; every other invalid case must be refused by the library itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/mlkem/mlkem_instances.h"
#include "tests/support/vectors.h"

namespace vesk::test {
namespace {

// Byte strings compared directly; hex only in the failure message.
::testing::AssertionResult same_bytes(const Bytes &got, const Bytes &want) {
  if (got == want) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got  " << to_hex(got) << "\nwant " << to_hex(want);
}

// Each vector file is parsed once and shared by the interfaces of its set.
const nlohmann::json &cached_json(const std::string &path) {
  static std::map<std::string, nlohmann::json> cache;
  auto it = cache.find(path);
  if (it == cache.end()) {
    it = cache.emplace(path, read_json(path)).first;
  }
  return it->second;
}

class MlKemKat : public ::testing::TestWithParam<KemInterface> {
 protected:
  const KemInterface &kem() const { return GetParam(); }
  std::string file(const char *kind) const {
    const char *digits = kem().level == 1 ? "512" : kem().level == 3 ? "768" : "1024";
    return vector_path(std::string("wycheproof/mlkem_") + digits + kind);
  }
  // Every test group of the file must name our set.
  void check_group(const nlohmann::json &group) const {
    ASSERT_EQ(group.at("parameterSet").get<std::string>(), kem().set);
  }
};

std::string case_id(const nlohmann::json &t) { return "tcId " + std::to_string(t.at("tcId").get<int>()); }

TEST_P(MlKemKat, WycheproofKeygenFromSeed) {
  const auto &doc = cached_json(file("_keygen_seed_test.json"));
  int cases = 0;
  for (const auto &group : doc.at("testGroups")) {
    check_group(group);
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(case_id(t));
      ASSERT_EQ(t.at("result"), "valid");
      const Bytes seed = *json_bytes(t, "seed");
      ASSERT_EQ(seed.size(), 64u);
      Bytes pk(kem().pk_bytes), sk(kem().sk_bytes);
      ASSERT_EQ(kem().keypair_derand(pk.data(), sk.data(), seed.data()), 0);
      EXPECT_TRUE(same_bytes(pk, *json_bytes(t, "ek")));
      EXPECT_TRUE(same_bytes(sk, *json_bytes(t, "dk")));
      ++cases;
    }
  }
  EXPECT_GT(cases, 0);
}

// Keys from the seed, then decapsulation of c gives K (valid, including ciphertexts that take the
// implicit-rejection path); invalid cases have a seed or a ciphertext of the wrong length.
TEST_P(MlKemKat, WycheproofDecapsFromSeed) {
  const auto &doc = cached_json(file("_test.json"));
  int valid = 0, refused_by_size = 0;
  for (const auto &group : doc.at("testGroups")) {
    check_group(group);
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(case_id(t));
      const Bytes seed = *json_bytes(t, "seed"), c = *json_bytes(t, "c");
      const bool sizes_ok = seed.size() == 64 && c.size() == kem().ct_bytes;
      if (t.at("result") == "invalid") {
        // The only invalid inputs in this file are of the wrong length: refused by the size check.
        EXPECT_FALSE(sizes_ok) << "an invalid case with well-sized inputs";
        ++refused_by_size;
        continue;
      }
      ASSERT_TRUE(sizes_ok);
      Bytes pk(kem().pk_bytes), sk(kem().sk_bytes), ss(32);
      ASSERT_EQ(kem().keypair_derand(pk.data(), sk.data(), seed.data()), 0);
      if (auto ek = json_bytes(t, "ek")) {
        EXPECT_TRUE(same_bytes(pk, *ek));
      }
      ASSERT_EQ(kem().dec(ss.data(), c.data(), sk.data()), 0);
      EXPECT_TRUE(same_bytes(ss, *json_bytes(t, "K")));
      ++valid;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(refused_by_size, 0);
  RecordProperty("refused_by_size_check", refused_by_size);
}

// Deterministic encapsulation with coins m; invalid cases are keys that fail the modulus check
// (the library refuses them, outputs untouched) or have the wrong length (size check).
TEST_P(MlKemKat, WycheproofEncaps) {
  const auto &doc = cached_json(file("_encaps_test.json"));
  int valid = 0, refused_by_library = 0, refused_by_size = 0;
  for (const auto &group : doc.at("testGroups")) {
    check_group(group);
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(case_id(t));
      const Bytes m = *json_bytes(t, "m"), ek = *json_bytes(t, "ek");
      const bool sizes_ok = m.size() == 32 && ek.size() == kem().pk_bytes;
      if (!sizes_ok) {
        EXPECT_EQ(t.at("result"), "invalid");
        ++refused_by_size;
        continue;
      }
      Bytes ct(kem().ct_bytes, 0xA5), ss(32, 0x5A);
      const int rc = kem().enc_derand(ct.data(), ss.data(), ek.data(), m.data());
      if (t.at("result") == "invalid") {
        EXPECT_EQ(rc, kem().failure);
        EXPECT_EQ(ct, Bytes(kem().ct_bytes, 0xA5)) << "ciphertext written on failure";
        EXPECT_EQ(ss, Bytes(32, 0x5A)) << "shared secret written on failure";
        ++refused_by_library;
        continue;
      }
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(same_bytes(ct, *json_bytes(t, "c")));
      EXPECT_TRUE(same_bytes(ss, *json_bytes(t, "K")));
      ++valid;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(refused_by_library, 0);
  EXPECT_GT(refused_by_size, 0);
  RecordProperty("refused_by_library", refused_by_library);
  RecordProperty("refused_by_size_check", refused_by_size);
}

// Decapsulation with an expanded key; invalid cases have a bad embedded hash (refused by the
// library, ss untouched) or the wrong key or ciphertext length (size check).
TEST_P(MlKemKat, WycheproofSemiExpandedDecaps) {
  const auto &doc = cached_json(file("_semi_expanded_decaps_test.json"));
  int valid = 0, refused_by_library = 0, refused_by_size = 0;
  for (const auto &group : doc.at("testGroups")) {
    check_group(group);
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(case_id(t));
      const Bytes dk = *json_bytes(t, "dk"), c = *json_bytes(t, "c");
      if (dk.size() != kem().sk_bytes || c.size() != kem().ct_bytes) {
        EXPECT_EQ(t.at("result"), "invalid");
        ++refused_by_size;
        continue;
      }
      Bytes ss(32, 0x77);
      const int rc = kem().dec(ss.data(), c.data(), dk.data());
      if (t.at("result") == "invalid") {
        EXPECT_EQ(rc, kem().failure);
        EXPECT_EQ(ss, Bytes(32, 0x77)) << "shared secret written on failure";
        ++refused_by_library;
        continue;
      }
      ASSERT_EQ(rc, 0);
      EXPECT_TRUE(same_bytes(ss, *json_bytes(t, "K")));
      ++valid;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(refused_by_library, 0);
  EXPECT_GT(refused_by_size, 0);
  RecordProperty("refused_by_library", refused_by_library);
  RecordProperty("refused_by_size_check", refused_by_size);
}

// NIST validation data (ML-KEM-768 and -1024): key generation from d || z, and decapsulation
// under the key named by the file's header.
TEST_P(MlKemKat, NistKeygenAndDecaps) {
  if (kem().level == 1) {
    GTEST_SKIP() << "no NIST files for ML-KEM-512 in the vector folder";
  }
  const std::string digits = kem().level == 3 ? "768" : "1024";
  int keygen = 0, decaps = 0;
  for (const Block &b : read_blocks(vector_path("nist/mlkem" + digits + "_nist_keygen_tests.txt"))) {
    SCOPED_TRACE("line " + std::to_string(b.line));
    Bytes seed = b.bytes("d");
    const Bytes z = b.bytes("z");
    seed.insert(seed.end(), z.begin(), z.end());
    ASSERT_EQ(seed.size(), 64u);
    Bytes pk(kem().pk_bytes), sk(kem().sk_bytes);
    ASSERT_EQ(kem().keypair_derand(pk.data(), sk.data(), seed.data()), 0);
    EXPECT_TRUE(same_bytes(pk, b.bytes("ek")));
    EXPECT_TRUE(same_bytes(sk, b.bytes("dk")));
    ++keygen;
  }
  for (const Block &b : read_blocks(vector_path("nist/mlkem" + digits + "_nist_decap_tests.txt"))) {
    if (!b.has("c")) {
      continue;
    }
    SCOPED_TRACE("line " + std::to_string(b.line));
    const Bytes dk = b.bytes("dk"), c = b.bytes("c");
    ASSERT_EQ(dk.size(), kem().sk_bytes);
    ASSERT_EQ(c.size(), kem().ct_bytes);
    Bytes ss(32);
    ASSERT_EQ(kem().dec(ss.data(), c.data(), dk.data()), 0);
    EXPECT_TRUE(same_bytes(ss, b.bytes("k")));
    ++decaps;
  }
  EXPECT_GT(keygen, 0);
  EXPECT_GT(decaps, 0);
}

INSTANTIATE_TEST_SUITE_P(AllInterfaces, MlKemKat, ::testing::ValuesIn(all_kem_interfaces()),
                         [](const auto &info) { return info.param.label; });

}  // namespace
}  // namespace vesk::test
