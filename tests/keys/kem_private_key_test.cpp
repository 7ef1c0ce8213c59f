// ML-KEM private keys: the 86-byte seed form of the seed-only functions, DER and PEM (the exact
// layout, round trips that rebuild the key pair, the capacity and argument statuses, malformed
// input of every kind), and the three choices of the _ex functions with their consistency checks.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/keys/key_test_support.h"
#include "tests/support/vectors.h"
#include "vesk/kem.h"

namespace vesk::test::keys {
namespace {

struct Set {
  int32_t level;
  uint8_t oid_last;  // 2.16.840.1.101.3.4.4.x
};
constexpr Set kSets[] = {{1, 0x01}, {3, 0x02}, {5, 0x03}};

Bytes expected_der(const Set &s, const Bytes &seed) {
  const uint8_t prefix[22] = {0x30, 0x54, 0x02, 0x01, 0x00, 0x30, 0x0B,       0x06, 0x09, 0x60, 0x86,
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
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), der.data(), &len),
            VESK_KEM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 86u) << "the size needed is reported";
  for (int32_t bad_level : {0, 2, 4, 6, -1}) {
    len = der.size();
    EXPECT_EQ(VESK_KEM_export_private_key_der(bad_level, seed.data(), der.data(), &len),
              VESK_KEM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(
        VESK_KEM_export_private_key_pem(bad_level, seed.data(), reinterpret_cast<char *>(der.data()), &len),
        VESK_KEM_ERROR_INVALID_ARGUMENT);
  }
  len = der.size();
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, nullptr, der.data(), &len), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), nullptr, &len), VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, seed.data(), der.data(), nullptr),
            VESK_KEM_ERROR_NULL_POINTER);

  // PEM capacity: the text length plus one for the terminating zero byte.
  const std::string pem = export_pem(3, seed);
  std::string buf(pem.size(), '\0');
  len = pem.size();
  EXPECT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), buf.data(), &len),
            VESK_KEM_ERROR_BUFFER_TOO_SMALL);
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
  EXPECT_EQ(VESK_KEM_import_private_key_der(der.data(), 86, nullptr, out.data()),
            VESK_KEM_ERROR_NULL_POINTER);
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
  for (const Edit &e :
       {Edit{0, 0x31}, Edit{1, 0x55}, Edit{4, 0x02}, Edit{15, 0x03}, Edit{16, 0x03}, Edit{17, 0x04},
        Edit{17, 0x00}, Edit{18, 0x03}, Edit{19, 0x41}, Edit{20, 0x04}, Edit{20, 0x81}, Edit{21, 0x20}}) {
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
  EXPECT_EQ(VESK_KEM_import_private_key_pem(public_label.c_str(), &level, out.data()),
            VESK_KEM_ERROR_DECODING);
  EXPECT_EQ(VESK_KEM_import_private_key_pem("-----BEGIN PRIVATE KEY-----\n!!!!\n-----END PRIVATE KEY-----\n",
                                            &level, out.data()),
            VESK_KEM_ERROR_DECODING);
  EXPECT_EQ(VESK_KEM_import_private_key_pem("no armour at all", &level, out.data()), VESK_KEM_ERROR_DECODING);
  for_each_random_pem("PRIVATE KEY", pem, 200, [&](const std::string &text) {
    (void)VESK_KEM_import_private_key_pem(text.c_str(), &level, out.data());
  });
}

// ---- The three choices of the _ex functions ------------------------------------------------------

struct KeyPair {
  int32_t level;
  Bytes seed, ek, dk;
};
KeyPair key_pair(int32_t level, uint8_t salt) {
  KeyPair kp{level, pattern_bytes(64, salt), Bytes(VESK_KEM_get_public_key_size(level)),
             Bytes(VESK_KEM_get_secret_key_size(level))};
  EXPECT_EQ(VESK_KEM_keypair_from_seed(level, kp.ek.data(), kp.dk.data(), kp.seed.data()), 0);
  return kp;
}

Bytes cat(const Bytes &a, const Bytes &b) {
  Bytes r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}
// The file of each choice as the key standard gives it, built independently of the encoder.
Bytes choice_der(const KeyPair &kp, int32_t format) {
  const uint8_t oid_last = kp.level == 1 ? 1 : kp.level == 3 ? 2 : 3;
  Bytes header = hex("020100300b0609608648016503040400");
  header[15] = oid_last;
  Bytes content;
  if (format == VESK_KEM_KEY_FORMAT_SEED) {
    content = der_element(0x80, kp.seed);
  }
  if (format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY) {
    content = der_element(0x04, kp.dk);
  }
  if (format == VESK_KEM_KEY_FORMAT_BOTH) {
    content = der_element(0x30, cat(der_element(0x04, kp.seed), der_element(0x04, kp.dk)));
  }
  return der_element(0x30, cat(header, der_element(0x04, content)));
}

struct ExImport {
  int32_t status, level, format;
  Bytes dk, seed;
  uint64_t dk_len;
};
ExImport import_ex(const Bytes &der, std::size_t capacity = 4096) {
  ExImport r{0, 0, 0, Bytes(capacity, 0xA5), Bytes(64, 0xA5), capacity};
  r.status = VESK_KEM_import_private_key_der_ex(der.data(), der.size(), &r.level, r.dk.data(), &r.dk_len,
                                                r.seed.data(), &r.format);
  return r;
}
Bytes export_ex(const KeyPair &kp, int32_t format, const uint8_t *seed, const uint8_t *dk) {
  Bytes der(8192);
  uint64_t len = der.size();
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(kp.level, format, seed, dk, der.data(), &len), 0);
  der.resize(len);
  return der;
}

TEST(KemPrivateKeyForms, EveryChoiceRoundTripsEverySetInDerAndPem) {
  for (const Set &s : kSets) {
    const KeyPair kp = key_pair(s.level, static_cast<uint8_t>(40 + s.level));
    for (int32_t format :
         {VESK_KEM_KEY_FORMAT_SEED, VESK_KEM_KEY_FORMAT_EXPANDED_KEY, VESK_KEM_KEY_FORMAT_BOTH}) {
      SCOPED_TRACE(std::to_string(s.level) + " format " + std::to_string(format));
      const Bytes expected = choice_der(kp, format);
      // Whichever of seed and dk is missing is derived.
      EXPECT_EQ(export_ex(kp, format, kp.seed.data(), kp.dk.data()), expected);
      EXPECT_EQ(export_ex(kp, format, kp.seed.data(), nullptr), expected);
      if (format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY) {
        EXPECT_EQ(export_ex(kp, format, nullptr, kp.dk.data()), expected);
      }
      EXPECT_TRUE(openssl_parses_der(expected));
      const bool has_seed = format != VESK_KEM_KEY_FORMAT_EXPANDED_KEY;
      const ExImport r = import_ex(expected);
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.level, s.level);
      EXPECT_EQ(r.format, format);
      EXPECT_EQ(r.dk_len, kp.dk.size());
      EXPECT_EQ(Bytes(r.dk.begin(), r.dk.begin() + static_cast<long>(r.dk_len)), kp.dk);
      EXPECT_EQ(r.seed, has_seed ? kp.seed : Bytes(64, 0)) << "the seed, or zeros when the file holds none";

      // PEM, with a capacity one below and exactly at the size needed.
      std::string text(16384, '\0');
      uint64_t len = text.size();
      ASSERT_EQ(
          VESK_KEM_export_private_key_pem_ex(s.level, format, kp.seed.data(), nullptr, text.data(), &len), 0);
      text.resize(len);
      EXPECT_EQ(check_pem_layout(text, "PRIVATE KEY"), expected);
      std::string buffer(text.size(), 'x');
      len = buffer.size();
      EXPECT_EQ(
          VESK_KEM_export_private_key_pem_ex(s.level, format, kp.seed.data(), nullptr, buffer.data(), &len),
          VESK_KEM_ERROR_BUFFER_TOO_SMALL);
      EXPECT_EQ(len, text.size() + 1);
      int32_t level = 0, found = 0;
      Bytes dk(kp.dk.size());
      uint64_t dk_len = dk.size();
      ASSERT_EQ(VESK_KEM_import_private_key_pem_ex(text.c_str(), &level, dk.data(), &dk_len, nullptr, &found),
                0);
      EXPECT_EQ(dk, kp.dk);
      EXPECT_EQ(found, format);

      // The seed-only import reads the seed choice alone.
      Bytes seed(64);
      EXPECT_EQ(VESK_KEM_import_private_key_der(expected.data(), expected.size(), &level, seed.data()),
                format == VESK_KEM_KEY_FORMAT_SEED ? 0 : VESK_KEM_ERROR_DECODING);
    }
    // The seed choice is the seed-only export's file.
    Bytes der(86);
    uint64_t len = der.size();
    ASSERT_EQ(VESK_KEM_export_private_key_der(s.level, kp.seed.data(), der.data(), &len), 0);
    EXPECT_EQ(der, choice_der(kp, VESK_KEM_KEY_FORMAT_SEED));
  }
}

// The bare forms of earlier key drafts (the octet string holds the seed or dk with no choice
// around it, as OpenSSL 3.5 writes with its bare-seed and bare-priv output formats) are read by
// the plain, _ex and PEM imports; a bare dk passes the same checks as the expandedKey choice.
TEST(KemPrivateKeyForms, BareSeedAndBareDkOfEarlierDraftsAreRead) {
  for (const Set &s : kSets) {
    SCOPED_TRACE(s.level);
    const KeyPair kp = key_pair(s.level, static_cast<uint8_t>(60 + s.level));
    const Bytes header = choice_der(kp, VESK_KEM_KEY_FORMAT_SEED);
    const Bytes algorithm(header.begin() + 2, header.begin() + 18);  // version and AlgorithmIdentifier
    auto bare = [&](const Bytes &octets) {
      return der_element(0x30, cat(algorithm, der_element(0x04, octets)));
    };
    const Bytes bare_seed = bare(kp.seed), bare_dk = bare(kp.dk);
    ASSERT_TRUE(openssl_parses_der(bare_seed));
    const ExImport from_seed = import_ex(bare_seed), from_dk = import_ex(bare_dk);
    ASSERT_EQ(from_seed.status, 0);
    EXPECT_EQ(from_seed.format, VESK_KEM_KEY_FORMAT_SEED);
    EXPECT_EQ(from_seed.seed, kp.seed);
    EXPECT_EQ(Bytes(from_seed.dk.begin(), from_seed.dk.begin() + static_cast<long>(from_seed.dk_len)), kp.dk);
    ASSERT_EQ(from_dk.status, 0);
    EXPECT_EQ(from_dk.format, VESK_KEM_KEY_FORMAT_EXPANDED_KEY);
    EXPECT_EQ(Bytes(from_dk.dk.begin(), from_dk.dk.begin() + static_cast<long>(from_dk.dk_len)), kp.dk);
    int32_t level = 0;
    Bytes seed(64);
    EXPECT_EQ(VESK_KEM_import_private_key_der(bare_seed.data(), bare_seed.size(), &level, seed.data()), 0);
    EXPECT_EQ(seed, kp.seed);
    EXPECT_EQ(level, s.level);
    // A bare dk with its hash broken is refused as the expandedKey choice is; a seed one byte short
    // or long is no form at all.
    Bytes broken = kp.dk;
    broken[broken.size() - 40] ^= 1;
    EXPECT_EQ(import_ex(bare(broken)).status, VESK_KEM_ERROR_DECODING);
    EXPECT_EQ(import_ex(bare(Bytes(kp.seed.begin(), kp.seed.end() - 1))).status, VESK_KEM_ERROR_DECODING);
    Bytes longer = kp.seed;
    longer.push_back(0);
    EXPECT_EQ(import_ex(bare(longer)).status, VESK_KEM_ERROR_DECODING);
  }
}

// Key pairs of the FIPS 203 key-generation vectors: the expandedKey and both files of each
// import to the vector's dk.
TEST(KemPrivateKeyForms, VectorKeyPairsImportInEveryChoice) {
  for (int32_t level : {1, 3, 5}) {
    const std::string set = level == 1 ? "512" : level == 3 ? "768" : "1024";
    const auto doc =
        vesk::test::read_json(vesk::test::vector_path("wycheproof/mlkem_" + set + "_keygen_seed_test.json"));
    const auto &test = doc["testGroups"][0]["tests"][0];
    const KeyPair kp{level, *vesk::test::json_bytes(test, "seed"), *vesk::test::json_bytes(test, "ek"),
                     *vesk::test::json_bytes(test, "dk")};
    for (int32_t format : {VESK_KEM_KEY_FORMAT_EXPANDED_KEY, VESK_KEM_KEY_FORMAT_BOTH}) {
      const ExImport r = import_ex(choice_der(kp, format));
      ASSERT_EQ(r.status, 0) << set << " " << format;
      EXPECT_EQ(Bytes(r.dk.begin(), r.dk.begin() + static_cast<long>(r.dk_len)), kp.dk) << set;
    }
  }
}

// Parts that do not belong to one key pair are refused, both outputs wiped.
TEST(KemPrivateKeyForms, InconsistentKeysAreRefusedAndWiped) {
  for (const Set &s : kSets) {
    SCOPED_TRACE(s.level);
    const KeyPair kp = key_pair(s.level, 7), other = key_pair(s.level, 8);
    const std::size_t k = s.level == 1 ? 2 : s.level == 3 ? 3 : 4;
    KeyPair flipped_dk = kp, flipped_ek = kp, flipped_hash = kp, mixed = kp;
    flipped_dk.dk[kp.dk.size() - 1] ^= 0x01;  // in z: only the comparison with the seed sees it
    flipped_ek.dk[384 * k + 5] ^= 0x01;       // in the ek inside dk
    flipped_hash.dk[768 * k + 32] ^= 0x80;    // in H(ek)
    mixed.seed = other.seed;
    // The ek inside dk with its first coefficient 4095 (not below q), and H(ek) fixed up to
    // match: only the modulus check sees it.
    KeyPair unreduced_ek = kp;
    unreduced_ek.dk[384 * k] = 0xFF;
    unreduced_ek.dk[384 * k + 1] |= 0x0F;
    ASSERT_NE(EVP_Digest(unreduced_ek.dk.data() + 384 * k, 384 * k + 32,
                         unreduced_ek.dk.data() + 768 * k + 32, nullptr, EVP_sha3_256(), nullptr),
              0);
    const std::pair<Bytes, const char *> cases[] = {
        {choice_der(flipped_dk, VESK_KEM_KEY_FORMAT_BOTH), "both, one bit of dk flipped"},
        {choice_der(mixed, VESK_KEM_KEY_FORMAT_BOTH), "both, another key pair's seed"},
        {choice_der(flipped_ek, VESK_KEM_KEY_FORMAT_EXPANDED_KEY), "expandedKey failing the hash check (ek)"},
        {choice_der(flipped_hash, VESK_KEM_KEY_FORMAT_EXPANDED_KEY),
         "expandedKey failing the hash check (H)"},
        {choice_der(unreduced_ek, VESK_KEM_KEY_FORMAT_EXPANDED_KEY), "expandedKey failing the modulus check"},
    };
    for (const auto &[der, what] : cases) {
      const ExImport r = import_ex(der);
      EXPECT_EQ(r.status, VESK_KEM_ERROR_DECODING) << what;
      EXPECT_EQ(r.dk_len, 0u) << what;
      EXPECT_TRUE(std::all_of(r.dk.begin(), r.dk.begin() + static_cast<long>(kp.dk.size()), [](uint8_t v) {
        return v == 0;
      })) << what;
      EXPECT_EQ(r.seed, Bytes(64, 0)) << what;
    }
    // The exports refuse the same disagreements.
    Bytes der(8192);
    uint64_t len = der.size();
    EXPECT_EQ(VESK_KEM_export_private_key_der_ex(s.level, VESK_KEM_KEY_FORMAT_BOTH, kp.seed.data(),
                                                 flipped_dk.dk.data(), der.data(), &len),
              VESK_KEM_ERROR_DECODING);
    EXPECT_EQ(VESK_KEM_export_private_key_der_ex(s.level, VESK_KEM_KEY_FORMAT_EXPANDED_KEY, nullptr,
                                                 flipped_hash.dk.data(), der.data(), &len),
              VESK_KEM_ERROR_DECODING);
    len = der.size();
    EXPECT_EQ(VESK_KEM_export_private_key_der_ex(s.level, VESK_KEM_KEY_FORMAT_EXPANDED_KEY, nullptr,
                                                 unreduced_ek.dk.data(), der.data(), &len),
              VESK_KEM_ERROR_DECODING);
    EXPECT_EQ(len, der.size());
    std::string text(16384, '\0');
    len = text.size();
    EXPECT_EQ(VESK_KEM_export_private_key_pem_ex(s.level, VESK_KEM_KEY_FORMAT_EXPANDED_KEY, nullptr,
                                                 unreduced_ek.dk.data(), text.data(), &len),
              VESK_KEM_ERROR_DECODING);
  }
}

TEST(KemPrivateKeyForms, ArgumentAndCapacityStatuses) {
  const KeyPair kp = key_pair(3, 11);
  Bytes der(8192);
  uint64_t len = der.size();
  for (int32_t format : {0, 2, 3, 6, -1}) {
    EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, format, kp.seed.data(), kp.dk.data(), der.data(), &len),
              VESK_KEM_ERROR_INVALID_ARGUMENT)
        << format;
  }
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(2, 4, kp.seed.data(), nullptr, der.data(), &len),
            VESK_KEM_ERROR_INVALID_ARGUMENT);
  // The seed cannot be derived from dk.
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, 4, nullptr, kp.dk.data(), der.data(), &len),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, 1, nullptr, kp.dk.data(), der.data(), &len),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, 5, nullptr, nullptr, der.data(), &len),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, 5, nullptr, kp.dk.data(), nullptr, &len),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_export_private_key_pem_ex(3, 5, nullptr, kp.dk.data(), nullptr, &len),
            VESK_KEM_ERROR_NULL_POINTER);
  len = 2400 + 28 - 1;
  EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, 5, nullptr, kp.dk.data(), der.data(), &len),
            VESK_KEM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(len, 2400u + 28);

  const Bytes both = export_ex(kp, VESK_KEM_KEY_FORMAT_BOTH, kp.seed.data(), nullptr);
  ExImport r = import_ex(both, 2399);
  EXPECT_EQ(r.status, VESK_KEM_ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(r.dk_len, 2400u);
  int32_t level = 0, format = 0;
  Bytes dk(2400);
  uint64_t dk_len = dk.size();
  EXPECT_EQ(VESK_KEM_import_private_key_der_ex(nullptr, 1, &level, dk.data(), &dk_len, nullptr, &format),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der_ex(both.data(), both.size(), nullptr, dk.data(), &dk_len, nullptr,
                                               &format),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der_ex(both.data(), both.size(), &level, nullptr, &dk_len, nullptr,
                                               &format),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der_ex(both.data(), both.size(), &level, dk.data(), nullptr, nullptr,
                                               &format),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_der_ex(both.data(), both.size(), &level, dk.data(), &dk_len, nullptr,
                                               nullptr),
            VESK_KEM_ERROR_NULL_POINTER);
  EXPECT_EQ(VESK_KEM_import_private_key_pem_ex(nullptr, &level, dk.data(), &dk_len, nullptr, &format),
            VESK_KEM_ERROR_NULL_POINTER);
}

}  // namespace
}  // namespace vesk::test::keys
