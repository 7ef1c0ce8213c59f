// SubjectPublicKeyInfo of the KEM and ML-DSA families, which share one design: two-byte DER
// lengths, the set chosen by the key length (and required to match the OID), PEM through the
// armoured BIO path.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/keys/key_test_support.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"

namespace {

using vesk::test::Bytes;
using vesk::test::hex;
using namespace vesk::test::keys;

struct Family {
  const char *name;
  int32_t (*export_der)(const uint8_t *, uint64_t, uint8_t *, uint64_t *);
  int32_t (*import_der)(const uint8_t *, uint64_t, uint8_t *, uint64_t *);
  int32_t (*export_pem)(const uint8_t *, uint64_t, char *, uint64_t *);
  int32_t (*import_pem)(const char *, uint8_t *, uint64_t *);
  std::array<std::size_t, 3> sizes;
  std::array<const char *, 3> oids;  // hex of the OID content bytes
  std::size_t other_family_size;     // a key size of the other family
  const char *other_family_oid;
};

const Family kFamilies[] = {
    {"ML-KEM",
     VESK_KEM_export_public_key_der,
     VESK_KEM_import_public_key_der,
     VESK_KEM_export_public_key_pem,
     VESK_KEM_import_public_key_pem,
     {800, 1184, 1568},
     {"608648016503040401", "608648016503040402", "608648016503040403"},
     1312,
     "608648016503040311"},
    {"ML-DSA",
     VESK_MLDSA_export_public_key_der,
     VESK_MLDSA_import_public_key_der,
     VESK_MLDSA_export_public_key_pem,
     VESK_MLDSA_import_public_key_pem,
     {1312, 1952, 2592},
     {"608648016503040311", "608648016503040312", "608648016503040313"},
     800,
     "608648016503040401"},
};

class PublicKey : public ::testing::TestWithParam<Family> {};

// SubjectPublicKeyInfo as the layout table gives it, built independently of the encoder.
Bytes spki(const Bytes &key, const std::string &oid_hex, const std::string &parameter_hex = "") {
  const Bytes oid = hex(oid_hex);
  const Bytes parameter = hex(parameter_hex);
  const std::size_t n = key.size();
  Bytes der;
  der.reserve(n + 64);
  auto put = [&der](const Bytes &bytes) {
    for (uint8_t b : bytes) {
      der.push_back(b);
    }
  };
  put({0x30, 0x82, 0, 0, 0x30, static_cast<uint8_t>(2 + oid.size() + parameter.size()), 0x06,
       static_cast<uint8_t>(oid.size())});
  put(oid);
  put(parameter);
  put({0x03, 0x82, static_cast<uint8_t>((n + 1) >> 8), static_cast<uint8_t>(n + 1), 0x00});
  put(key);
  const std::size_t content = der.size() - 4;
  der[2] = static_cast<uint8_t>(content >> 8);
  der[3] = static_cast<uint8_t>(content);
  return der;
}

std::string pem_of(const Family &f, const Bytes &key) {
  uint64_t len = 0;
  EXPECT_EQ(f.export_pem(key.data(), key.size(), nullptr, &len), -3);
  std::string text(8192, '\0');
  len = text.size();
  EXPECT_EQ(f.export_pem(key.data(), key.size(), text.data(), &len), 0);
  text.resize(len);
  return text;
}

TEST_P(PublicKey, RoundTripEverySetInDerAndPem) {
  const Family &f = GetParam();
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t n = f.sizes[i];
    const Bytes key = pattern_bytes(n, static_cast<uint8_t>(i));
    Bytes der(n + 22);
    uint64_t der_len = der.size();
    ASSERT_EQ(f.export_der(key.data(), n, der.data(), &der_len), 0);
    EXPECT_EQ(der_len, n + 22);
    EXPECT_EQ(der, spki(key, f.oids[i])) << f.name << " " << n;
    EXPECT_TRUE(openssl_parses_der(der));

    Bytes back(n);
    uint64_t back_len = back.size();
    ASSERT_EQ(f.import_der(der.data(), der.size(), back.data(), &back_len), 0);
    EXPECT_EQ(back_len, n);
    EXPECT_EQ(back, key);

    const std::string text = pem_of(f, key);
    EXPECT_EQ(text[text.size()], '\0');
    EXPECT_EQ(check_pem_layout(text, "PUBLIC KEY"), der);
    std::fill(back.begin(), back.end(), 0);
    back_len = back.size();
    ASSERT_EQ(f.import_pem(text.c_str(), back.data(), &back_len), 0);
    EXPECT_EQ(back, key);
  }
}

TEST_P(PublicKey, CapacityExactlyAtAndOneBelowTheSizeNeeded) {
  const Family &f = GetParam();
  const std::size_t n = f.sizes[1];
  const Bytes key = pattern_bytes(n, 7);
  Bytes der(n + 22);
  uint64_t len = n + 21;
  EXPECT_EQ(f.export_der(key.data(), n, der.data(), &len), -13);
  EXPECT_EQ(len, n + 22);
  EXPECT_EQ(f.export_der(key.data(), n, der.data(), &len), 0);

  Bytes out(n);
  len = n - 1;
  EXPECT_EQ(f.import_der(der.data(), der.size(), out.data(), &len), -13);
  EXPECT_EQ(len, n);
  EXPECT_EQ(f.import_der(der.data(), der.size(), out.data(), &len), 0);
  EXPECT_EQ(out, key);

  // PEM: the capacity must hold the text and its zero byte.
  const std::string text = pem_of(f, key);
  std::string buffer(text.size() + 1, 'x');
  len = text.size();
  EXPECT_EQ(f.export_pem(key.data(), n, buffer.data(), &len), -13);
  EXPECT_EQ(len, text.size() + 1);
  EXPECT_EQ(f.export_pem(key.data(), n, buffer.data(), &len), 0);
  EXPECT_EQ(len, text.size());
  EXPECT_EQ(buffer.substr(0, text.size()), text);
  EXPECT_EQ(buffer[text.size()], '\0');

  len = n - 1;
  EXPECT_EQ(f.import_pem(text.c_str(), out.data(), &len), -13);
  EXPECT_EQ(len, n);
}

TEST_P(PublicKey, RefusesNullPointersAndUnknownKeyLengths) {
  const Family &f = GetParam();
  const std::size_t n = f.sizes[0];
  const Bytes key = pattern_bytes(n, 1);
  Bytes der(4096);
  uint64_t len = der.size();
  char text[4096];
  EXPECT_EQ(f.export_der(nullptr, n, der.data(), &len), -3);
  EXPECT_EQ(f.export_der(key.data(), n, nullptr, &len), -3);
  EXPECT_EQ(f.export_der(key.data(), n, der.data(), nullptr), -3);
  EXPECT_EQ(f.export_pem(nullptr, n, text, &len), -3);
  EXPECT_EQ(f.export_pem(key.data(), n, text, nullptr), -3);
  for (std::size_t bad : {std::size_t{0}, n - 1, n + 1, f.other_family_size}) {
    const Bytes k(bad + 1, 0x11);
    len = der.size();
    EXPECT_EQ(f.export_der(k.data(), bad, der.data(), &len), -2) << bad;
    EXPECT_EQ(len, der.size());
    EXPECT_EQ(f.export_pem(k.data(), bad, text, &len), -2) << bad;
  }
  const Bytes good = spki(key, f.oids[0]);
  Bytes out(n);
  len = n;
  EXPECT_EQ(f.import_der(nullptr, good.size(), out.data(), &len), -3);
  EXPECT_EQ(f.import_der(good.data(), good.size(), nullptr, &len), -3);
  EXPECT_EQ(f.import_der(good.data(), good.size(), out.data(), nullptr), -3);
  EXPECT_EQ(f.import_pem(nullptr, out.data(), &len), -3);
  EXPECT_EQ(f.import_pem("x", nullptr, &len), -3);
  EXPECT_EQ(f.import_pem("x", out.data(), nullptr), -3);
}

TEST_P(PublicKey, ImportRequiresTheOidOfTheSetTheLengthSelects) {
  const Family &f = GetParam();
  const Bytes key = pattern_bytes(f.sizes[1], 3);
  Bytes out(4096);
  struct Case {
    Bytes der;
    int32_t status;
    const char *what;
  };
  const std::string right = f.oids[1];
  const Case cases[] = {
      {spki(key, right), 0, "own OID"},
      {spki(key, right, "0500"), -7, "NULL parameter (parameters must be absent)"},
      {spki(key, f.oids[0]), -7, "OID of another set of the family"},
      {spki(key, f.oids[2]), -7, "OID of another set of the family"},
      {spki(key, f.other_family_oid), -7, "OID of the other family"},
      {spki(key,
            "6086480165030403"
            "14"),
       -7, "SLH-DSA OID"},
      {spki(key, right.substr(0, 16)), -7, "OID cut short"},
      {spki(key, right + "01"), -7, "OID with an extra arc"},
      {spki(key, right, "0501"), -7, "NULL with content"},
      {spki(key, right, "0400"), -7, "parameter that is not NULL"},
      {spki(pattern_bytes(f.sizes[1] - 1, 3), right), -7, "key one byte short"},
      {spki(pattern_bytes(f.sizes[1] + 1, 3), right), -7, "key one byte long"},
  };
  for (const Case &c : cases) {
    uint64_t len = out.size();
    EXPECT_EQ(f.import_der(c.der.data(), c.der.size(), out.data(), &len), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(len)), key);
    }
  }
}

TEST_P(PublicKey, DerStructureFaultsAreDecodingErrors) {
  const Family &f = GetParam();
  const Bytes key = pattern_bytes(f.sizes[0], 9);
  const Bytes good = spki(key, f.oids[0]);
  auto with = [&](std::size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes d = good;
    std::size_t i = at;
    for (uint8_t b : bytes) {
      d[i++] = b;
    }
    return d;
  };
  Bytes trailing = good;
  trailing.push_back(0xEE);
  // The outer length in four bytes: not the shortest form.
  Bytes wide = good;
  wide[1] = 0x84;
  wide.insert(wide.begin() + 2, {0x00, 0x00});
  const std::pair<Bytes, int32_t> cases[] = {
      {trailing, -7},                               // a byte after the SubjectPublicKeyInfo
      {wide, -7},                                   // non-minimal outer length
      {with(0, {0x31}), -7},                        // outer tag
      {with(1, {0x80}), -7},                        // indefinite outer length
      {with(1, {0x85}), -7},                        // five length bytes
      {with(4, {0x31}), -7},                        // AlgorithmIdentifier tag
      {with(5, {0x80}), -7},                        // its length
      {with(6, {0x05}), -7},                        // OID tag
      {with(7, {0xFF}), -7},                        // OID length past the end
      {with(17, {0x04}), -7},                       // BIT STRING tag
      {with(18, {0x84, 0xFF, 0xFF, 0xFF}), -7},     // BIT STRING length past the end
      {with(18, {0x82, 0x00, 0x00}), -7},           // empty BIT STRING
      {with(21, {0x01}), -7},                       // unused bits
      {Bytes(good.begin(), good.begin() + 9), -7},  // fewer than 10 bytes
  };
  Bytes out(4096);
  for (const auto &[der, status] : cases) {
    uint64_t len = out.size();
    EXPECT_EQ(f.import_der(der.data(), der.size(), out.data(), &len), status)
        << vesk::test::to_hex(der.data(), 24);
  }
}

TEST_P(PublicKey, MalformedInputNeverCrashesOrReadsOutOfBounds) {
  const Family &f = GetParam();
  for (std::size_t i = 0; i < 3; ++i) {
    const Bytes good = spki(pattern_bytes(f.sizes[i], 5), f.oids[i]);
    auto check = [&](const Bytes &der) {
      Bytes out(f.sizes[2]);
      uint64_t len = out.size();
      const int32_t status = f.import_der(der.empty() ? nullptr : der.data(), der.size(), out.data(), &len);
      if (der.empty()) {
        return;
      }
      EXPECT_TRUE(status == 0 || status == -7) << status;
      if (status == 0) {
        EXPECT_TRUE(len == f.sizes[0] || len == f.sizes[1] || len == f.sizes[2]);
      }
    };
    for_each_truncation(good, [&](const Bytes &der) {
      Bytes out(f.sizes[2]);
      uint64_t len = out.size();
      if (!der.empty()) {
        EXPECT_EQ(f.import_der(der.data(), der.size(), out.data(), &len), -7) << der.size();
      }
    });
    for_each_mutation(good, 24, 300, check);
  }
}

TEST_P(PublicKey, PemArmourAndBodyFaults) {
  const Family &f = GetParam();
  const Bytes key = pattern_bytes(f.sizes[1], 2);
  const std::string text = pem_of(f, key);
  const std::string begin = "-----BEGIN PUBLIC KEY-----";
  const std::string end = "-----END PUBLIC KEY-----";
  const std::string body = text.substr(begin.size() + 1, text.size() - begin.size() - 1 - end.size() - 1);
  struct Case {
    std::string text;
    int32_t status;
    const char *what;
  };
  const Case cases[] = {
      {"Subject: a key\n" + text + "trailing words\n", 0, "text around the armour"},
      {begin + "\n" + body + end, 0, "no line feed after the end line"},
      {end + "\n" + text, -7, "an end line before the begin line"},
      {body, -7, "no armour"},
      {begin + "\n" + body, -7, "no end line"},
      {body + end + "\n", -7, "no begin line"},
      {begin + "\n" + end + "\n", -7, "empty body"},
      {begin + "\n!!!!####\n" + end + "\n", -7, "garbage body"},
      {begin + "-----END PUBLIC KEY-----", -7, "end line inside the begin line's dashes"},
      {begin + "\n" + body.substr(0, 100) + "\n" + end + "\n", -7, "body cut short"},
      {"-----BEGIN PRIVATE KEY-----\n" + body + "-----END PRIVATE KEY-----\n", -7, "another label"},
  };
  for (const Case &c : cases) {
    Bytes out(f.sizes[2]);
    uint64_t len = out.size();
    EXPECT_EQ(f.import_pem(c.text.c_str(), out.data(), &len), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(len)), key) << c.what;
    }
  }
}

TEST_P(PublicKey, RandomPemBodiesGiveAStatus) {
  const Family &f = GetParam();
  const Bytes key = pattern_bytes(f.sizes[0], 6);
  for_each_random_pem("PUBLIC KEY", pem_of(f, key), 300, [&](const std::string &text) {
    Bytes out(f.sizes[2]);
    uint64_t len = out.size();
    const int32_t status = f.import_pem(text.c_str(), out.data(), &len);
    EXPECT_TRUE(status == 0 || status == -7) << status;
  });
}

INSTANTIATE_TEST_SUITE_P(Families, PublicKey, ::testing::ValuesIn(kFamilies),
                         [](const auto &info) { return info.index == 0 ? "Kem" : "Mldsa"; });

TEST(KemPublicKey, Mlkem768PemHas26BodyLines) {
  const Bytes key = pattern_bytes(1184, 4);
  std::string text(4096, '\0');
  uint64_t len = text.size();
  ASSERT_EQ(VESK_KEM_export_public_key_pem(key.data(), key.size(), text.data(), &len), 0);
  text.resize(len);
  // 1206 DER bytes give 1608 base64 characters: 25 full lines and one of 8.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
  EXPECT_EQ(len, 27 + 1608 + 26 + 25);
}

}  // namespace
