// Interoperability with SubjectPublicKeyInfo and PKCS#8 written by other implementations: the
// publicKeyDer fields of the Wycheproof ML-DSA verify files and the seed-only privateKeyPkcs8
// fields of the signing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/vectors.h"
#include "vesk/mldsa.h"

namespace {

using vesk::test::Bytes;

bool flagged(const nlohmann::json &group, const std::string &flag) {
  for (const auto &test : group["tests"])
    for (const auto &f : test["flags"])
      if (f.is_string() && f.get_ref<const std::string &>() == flag) return true;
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

// The final standard's seed-only private key (a [0] seed inside the privateKey OCTET STRING)
// is not one of the forms this library reads.
TEST(WycheproofMldsa, SeedOnlyPkcs8IsRefused) {
  for (int set : {44, 65, 87}) {
    const auto doc = vesk::test::read_json(
        vesk::test::vector_path("wycheproof/mldsa_" + std::to_string(set) + "_sign_seed_test.json"));
    int seen = 0;
    for (const auto &group : doc["testGroups"]) {
      const auto der = vesk::test::json_bytes(group, "privateKeyPkcs8");
      if (!der.has_value() || der->empty()) continue;
      Bytes sk(8192), pk(4096);
      uint64_t sk_len = sk.size(), pk_len = pk.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_der(der->data(), der->size(), sk.data(), &sk_len), -7);
      EXPECT_EQ(VESK_MLDSA_import_private_key_der_format(der->data(), der->size(), sk.data(), &sk_len,
                                                         pk.data(), &pk_len),
                -7);
      ++seen;
    }
    EXPECT_GT(seen, 0) << set;
  }
}

}  // namespace
