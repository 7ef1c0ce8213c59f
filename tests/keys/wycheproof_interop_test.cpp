// Interoperability with SubjectPublicKeyInfo and PKCS#8 written by other implementations: the
// publicKeyDer fields of the Wycheproof ML-DSA verify files and the seed-choice privateKeyPkcs8
// fields of the signing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/vectors.h"
#include "vesk/mldsa.h"

namespace {

using vesk::test::Bytes;

bool flagged(const nlohmann::json &group, const std::string &flag) {
  for (const auto &test : group["tests"]) {
    for (const auto &f : test["flags"]) {
      if (f.is_string() && f.get_ref<const std::string &>() == flag) {
        return true;
      }
    }
  }
  return false;
}

TEST(WycheproofMldsa, PublicKeyDerImportsToTheGroupKeyAndExportsBackIdentically) {
  for (int set : {44, 65, 87}) {
    const auto doc = vesk::test::read_json(
        vesk::test::vector_path("wycheproof/mldsa_" + std::to_string(set) + "_verify_test.json"));
    int imported = 0, refused = 0;
    for (const auto &group : doc["testGroups"]) {
      const auto der = vesk::test::json_bytes(group, "publicKeyDer");
      const auto key = vesk::test::json_bytes(group, "publicKey");
      ASSERT_TRUE(der.has_value());
      Bytes out(4096);
      uint64_t len = out.size();
      const int32_t status = VESK_MLDSA_import_public_key_der(der->data(), der->size(), out.data(), &len);
      if (flagged(group, "IncorrectPublicKeyLength")) {
        EXPECT_EQ(status, -7) << set;
        ++refused;
        continue;
      }
      ASSERT_EQ(status, 0) << set;
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(len)), *key);
      ++imported;
      // Our encoder writes the same bytes the other implementations wrote.
      Bytes again(der->size());
      uint64_t again_len = again.size();
      ASSERT_EQ(VESK_MLDSA_export_public_key_der(key->data(), key->size(), again.data(), &again_len), 0);
      EXPECT_EQ(again, *der);
    }
    EXPECT_GT(imported, 0) << set;
    EXPECT_GT(refused, 0) << set;
  }
}

// The seed choice of the key standard written by other implementations: the privateKeyPkcs8
// fields of the signing files import to the group's public key, and the seed export writes the
// same bytes.
TEST(WycheproofMldsa, SeedPkcs8ImportsToTheGroupKeyAndExportsBackIdentically) {
  for (int set : {44, 65, 87}) {
    const auto doc = vesk::test::read_json(
        vesk::test::vector_path("wycheproof/mldsa_" + std::to_string(set) + "_sign_seed_test.json"));
    int seen = 0;
    for (const auto &group : doc["testGroups"]) {
      const auto der = vesk::test::json_bytes(group, "privateKeyPkcs8");
      if (!der.has_value() || der->empty()) {
        continue;
      }
      const auto seed = vesk::test::json_bytes(group, "privateSeed");
      const auto pub = vesk::test::json_bytes(group, "publicKey");
      ASSERT_TRUE(seed.has_value() && pub.has_value());
      Bytes sk(8192), pk(4096);
      uint64_t sk_len = sk.size(), pk_len = pk.size();
      ASSERT_EQ(VESK_MLDSA_import_private_key_der_format(der->data(), der->size(), sk.data(), &sk_len,
                                                         pk.data(), &pk_len),
                0)
          << set;
      EXPECT_EQ(Bytes(pk.begin(), pk.begin() + static_cast<long>(pk_len)), *pub) << set;
      // The plain import returns the same expanded key.
      Bytes plain(8192);
      uint64_t plain_len = plain.size();
      ASSERT_EQ(VESK_MLDSA_import_private_key_der(der->data(), der->size(), plain.data(), &plain_len), 0);
      ASSERT_EQ(plain_len, sk_len);
      EXPECT_TRUE(std::equal(sk.begin(), sk.begin() + static_cast<long>(sk_len), plain.begin()));
      Bytes both = *seed;
      both.insert(both.end(), sk.begin(), sk.begin() + static_cast<long>(sk_len));
      Bytes again(8192);
      uint64_t again_len = again.size();
      ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), again.data(), &again_len,
                                                         VESK_MLDSA_KEY_FORMAT_SEED),
                0);
      EXPECT_EQ(Bytes(again.begin(), again.begin() + static_cast<long>(again_len)), *der);
      ++seen;
    }
    EXPECT_GT(seen, 0) << set;
  }
}

}  // namespace
