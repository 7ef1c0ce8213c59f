// ML-KEM private keys in the 86-byte seed form, DER and PEM: the exact layout, round trips that
// rebuild the key pair, the capacity and argument statuses, and malformed input of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/keys/key_test_support.h"
#include "vesk/kem.h"

namespace vesk::test::keys {
namespace {

struct Set {
  int32_t level;
  uint8_t oid_last;  // 2.16.840.1.101.3.4.4.x
};
constexpr Set kSets[] = {{1, 0x01}, {3, 0x02}, {5, 0x03}};

Bytes expected_der(const Set &s, const Bytes &seed) {
  const uint8_t prefix[22] = {0x30, 0x54, 0x02, 0x01, 0x00, 0x30, 0x0B, 0x06, 0x09, 0x60, 0x86,
                              0x48, 0x01, 0x65, 0x03, 0x04, 0x04, s.oid_last, 0x04, 0x42, 0x80, 0x40};
  Bytes der(sizeof prefix + seed.size());
  std::memcpy(der.data(), prefix, sizeof prefix);
  std::memcpy(der.data() + sizeof prefix, seed.data(), seed.size());
  return der;
}

std::string export_pem(int32_t level, const Bytes &seed) {
  std::string text(512, '\0');
  uint64_t len = text.size();
  EXPECT_EQ(VESK_KEM_export_private_key_pem(level, seed.data(), text.data(), &len), 0);
  text.resize(len);
  return text;
}

TEST(KemPrivateKey, LayoutRoundTripsAndKeyRegeneration) {
  for (const Set &s : kSets) {
    SCOPED_TRACE(s.level);
    const Bytes seed = pattern_bytes(64, static_cast<uint8_t>(s.level));
    Bytes der(86);
    uint64_t len = der.size();
    ASSERT_EQ(VESK_KEM_export_private_key_der(s.level, seed.data(), der.data(), &len), 0);
    EXPECT_EQ(len, 86u);
    EXPECT_EQ(der, expected_der(s, seed));
    EXPECT_TRUE(openssl_parses_der(der));

    int32_t level = 0;
    Bytes back(64);
    ASSERT_EQ(VESK_KEM_import_private_key_der(der.data(), der.size(), &level, back.data()), 0);
    EXPECT_EQ(level, s.level);
    EXPECT_EQ(back, seed);

    const std::string pem = export_pem(s.level, seed);
    EXPECT_EQ(check_pem_layout(pem, "PRIVATE KEY"), der);
    level = 0;
    back.assign(64, 0);
    ASSERT_EQ(VESK_KEM_import_private_key_pem(pem.c_str(), &level, back.data()), 0);
    EXPECT_EQ(level, s.level);
    EXPECT_EQ(back, seed);

    // The stored seed rebuilds the same key pair.
    Bytes pk1(VESK_KEM_get_public_key_size(s.level)), sk1(VESK_KEM_get_secret_key_size(s.level));
    Bytes pk2(pk1.size()), sk2(sk1.size());
    ASSERT_EQ(VESK_KEM_keypair_from_seed(s.level, pk1.data(), sk1.data(), seed.data()), 0);
    ASSERT_EQ(VESK_KEM_keypair_from_seed(level, pk2.data(), sk2.data(), back.data()), 0);
    EXPECT_EQ(pk1, pk2);
    EXPECT_EQ(sk1, sk2);
  }
}

TEST(KemPrivateKey, ArgumentAndCapacityStatuses) {
  const Bytes seed = pattern_bytes(64, 9);
  Bytes der(86);
  uint64_t len = 85;
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), der.data(), &len), VESK_KEM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 86u) << "the size needed is reported";
  for (int32_t bad_level : {0, 2, 4, 6, -1}) {
    len = der.size();
    EXPECT_EQ(VESK_KEM_export_private_key_der(bad_level, seed.data(), der.data(), &len), VESK_KEM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(VESK_KEM_export_private_key_pem(bad_level, seed.data(), reinterpret_cast<char *>(der.data()), &len),
              VESK_KEM_ERROR_INVALID_ARGUMENT);
  }
  len = der.size();
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, nullptr, der.data(), &len), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), nullptr, &len), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), der.data(), nullptr), VESK_KEM_ERROR_NULL_POINTER);

  // PEM capacity: the text length plus one for the terminating zero byte.
  const std::string pem = export_pem(3, seed);
  std::string buf(pem.size(), '\0');
  len = pem.size();
  EXPECT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), buf.data(), &len), VESK_KEM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, pem.size() + 1);
  buf.resize(pem.size() + 1);
  len = buf.size();
  EXPECT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), buf.data(), &len), 0);
  EXPECT_EQ(len, pem.size());
  EXPECT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), nullptr, &len), VESK_KEM_ERROR_NULL_POINTER);

  int32_t level = 0;
  Bytes out(64);
  ASSERT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), der.data(), &(len = 86)), 0);
  EXPECT_EQ(VESK_KEM_import_private_key_der(nullptr, 86, &level, out.data()), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der(der.data(), 86, nullptr, out.data()), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der(der.data(), 86, &level, nullptr), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_pem(nullptr, &level, out.data()), VESK_KEM_ERROR_NULL_POINTER);
}

// Every other form is refused with -7, leaving the level untouched: other OIDs (the ML-DSA ones,
// an unassigned ML-KEM arc), other versions, tags, lengths, a trailing byte.
TEST(KemPrivateKey, EveryOtherFormIsRefused) {
  const Bytes seed = pattern_bytes(64, 5);
  const Bytes good = expected_der(kSets[1], seed);
  auto refused = [](const Bytes &der) {
    int32_t level = 77;
    Bytes out(64, 0xEE);
    const int32_t status = VESK_KEM_import_private_key_der(der.data(), der.size(), &level, out.data());
    return status == VESK_KEM_ERROR_DECODING && level == 77;
  };
  struct Edit {
    std::size_t offset;
    uint8_t value;
  };
  for (const Edit &e : {Edit{0, 0x31}, Edit{1, 0x55}, Edit{4, 0x02}, Edit{15, 0x03}, Edit{16, 0x03},
                        Edit{17, 0x04}, Edit{17, 0x00}, Edit{18, 0x03}, Edit{19, 0x41}, Edit{20, 0x04},
                        Edit{20, 0x81}, Edit{21, 0x20}}) {
    Bytes der = good;
    der[e.offset] = e.value;
    EXPECT_TRUE(refused(der)) << "byte " << e.offset << " = " << int(e.value);
  }
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_TRUE(refused(longer));
  for_each_truncation(good, [&](const Bytes &der) {
    if (!der.empty()) {  // an empty vector has no data pointer to hand over
      EXPECT_TRUE(refused(der)) << der.size();
    }
  });
  for_each_mutation(good, 22, 300, [&](const Bytes &der) {
    int32_t level = 0;
    Bytes out(64);
    const int32_t status = VESK_KEM_import_private_key_der(der.data(), der.size(), &level, out.data());
    if (status == 0) {
      EXPECT_EQ(der.size(), 86u);  // only an intact header with another valid set's OID can pass
    }
  });

  // PEM: wrong label, garbage body, a body one byte too long, random bodies.
  const std::string pem = export_pem(3, seed);
  int32_t level = 0;
  Bytes out(64);
  std::string public_label = pem;
  public_label.replace(public_label.find("PRIVATE"), 7, "PUBLIC");
  EXPECT_EQ(VESK_KEM_import_private_key_pem(public_label.c_str(), &level, out.data()), VESK_KEM_ERROR_DECODING);
  EXPECT_EQ(VESK_KEM_import_private_key_pem("-----BEGIN PRIVATE KEY-----\n!!!!\n-----END PRIVATE KEY-----\n", &level,
                                            out.data()),
            VESK_KEM_ERROR_DECODING);
  EXPECT_EQ(VESK_KEM_import_private_key_pem("no armour at all", &level, out.data()), VESK_KEM_ERROR_DECODING);
  for_each_random_pem("PRIVATE KEY", pem, 200, [&](const std::string &text) {
    (void)VESK_KEM_import_private_key_pem(text.c_str(), &level, out.data());
  });
}

}  // namespace
}  // namespace vesk::test::keys
