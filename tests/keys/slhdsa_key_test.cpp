// SLH-DSA keys in DER and PEM: general DER lengths, the set read from the OID, size queries
// with a null output, armour written by hand; the length-only labels of the plain exports and
// the set-aware _ex forms.
#include <gtest/gtest.h>

#include <string>

#include "tests/keys/key_test_support.h"
#include "vesk/slhdsa.h"

namespace {

using vesk::test::Bytes;
using vesk::test::hex;
using namespace vesk::test::keys;

// Ordered by set number: set_id - 1 is the index, so set 8 is shake_128f, and the same number
// added to 19 gives the last OID byte (27 for set 8). Reordering the names would pair keys with
// the wrong OIDs.
const char *const kSetFiles[12] = {"sha2_128s",  "sha2_128f",  "sha2_192s",  "sha2_192f",
                                   "sha2_256s",  "sha2_256f",  "shake_128s", "shake_128f",
                                   "shake_192s", "shake_192f", "shake_256s", "shake_256f"};

struct KeyPair {
  Bytes pub, priv;
};
// set_id must be 1 to 12, since it indexes kSetFiles without a check. The first block of the
// vector file supplies both halves of the pair.
KeyPair cross_key(int set_id) {
  const auto blocks = vesk::test::read_blocks(
      vesk::test::vector_path(std::string("cross/slhdsa_") + kSetFiles[set_id - 1] + "_keygen.txt"));
  EXPECT_FALSE(blocks.empty());
  return {blocks.at(0).bytes("pub"), blocks.at(0).bytes("priv")};
}

// The length-only label: the SHA2 "s" set of the key's level.
int length_label(std::size_t public_key_bytes) {
  // 32-byte keys give set 1, 48-byte keys set 3 and anything else set 5, so the argument must be a
  // public key length. A 64-byte private key belongs to a 128-bit set and would come out as 5.
  return public_key_bytes == 32 ? 1 : public_key_bytes == 48 ? 3 : 5;
}

Bytes spki(const Bytes &key, int suffix) {
  Bytes d = {0x30, static_cast<uint8_t>(key.size() + 16)};
  const Bytes alg = hex("300b06096086480165030403");
  d.insert(d.end(), alg.begin(), alg.end());
  d.push_back(static_cast<uint8_t>(suffix));
  d.push_back(0x03);
  d.push_back(static_cast<uint8_t>(key.size() + 1));
  d.push_back(0x00);
  d.insert(d.end(), key.begin(), key.end());
  return d;
}
Bytes pkcs8(const Bytes &key, int suffix) {
  const std::size_t n = key.size();
  Bytes d = n == 128 ? Bytes{0x30, 0x81, 0x93} : Bytes{0x30, static_cast<uint8_t>(n + 18)};
  const Bytes head = hex("020100300b06096086480165030403");
  d.insert(d.end(), head.begin(), head.end());
  d.push_back(static_cast<uint8_t>(suffix));
  d.push_back(0x04);
  if (n == 128) {
    d.push_back(0x81);
  }
  d.push_back(static_cast<uint8_t>(n));
  d.insert(d.end(), key.begin(), key.end());
  return d;
}

using ExportFn = int32_t (*)(const uint8_t *, uint64_t, uint8_t *, uint64_t *);
using ExportExFn = int32_t (*)(int32_t, const uint8_t *, uint64_t, uint8_t *, uint64_t *);
using ImportExFn = int32_t (*)(const uint8_t *, uint64_t, uint8_t *, uint64_t *, int32_t *);
using ExportPemFn = int32_t (*)(const uint8_t *, uint64_t, char *, uint64_t *);
using ExportPemExFn = int32_t (*)(int32_t, const uint8_t *, uint64_t, char *, uint64_t *);
using ImportPemExFn = int32_t (*)(const char *, uint64_t, uint8_t *, uint64_t *, int32_t *);

// Exports in two calls: a null output asks for the size, then a buffer of exactly that size is
// filled. Set 0 stands for the plain export here and any other value goes to the _ex form. The
// reported size must be the same both times.
Bytes der_with(ExportFn plain, ExportExFn ex, int set_id, const Bytes &key) {
  uint64_t len = 0;
  const int32_t q = set_id == 0 ? plain(key.data(), key.size(), nullptr, &len)
                                : ex(set_id, key.data(), key.size(), nullptr, &len);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from a void function.
  EXPECT_EQ(q, 0);
  Bytes der(len);
  const int32_t s = set_id == 0 ? plain(key.data(), key.size(), der.data(), &len)
                                : ex(set_id, key.data(), key.size(), der.data(), &len);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(len, der.size());
  return der;
}

// Runs the size query, a buffer one byte too small and the exact size in turn, then returns the
// text without its terminator. Set 0 chooses the plain export, as in der_with.
std::string pem_with(ExportPemFn plain, ExportPemExFn ex, int set_id, const Bytes &key) {
  uint64_t needed = 0;
  const int32_t q = set_id == 0 ? plain(key.data(), key.size(), nullptr, &needed)
                                : ex(set_id, key.data(), key.size(), nullptr, &needed);
  EXPECT_EQ(q, 0);
  // Filled with 'x' so that the null byte checked at the end can only have come from the export.
  std::string text(needed, 'x');
  uint64_t len = needed - 1;  // one below the size the query reported
  EXPECT_EQ(set_id == 0 ? plain(key.data(), key.size(), text.data(), &len)
                        : ex(set_id, key.data(), key.size(), text.data(), &len),
            -13);
  EXPECT_EQ(len, needed - 1);  // unchanged
  len = needed;
  EXPECT_EQ(set_id == 0 ? plain(key.data(), key.size(), text.data(), &len)
                        : ex(set_id, key.data(), key.size(), text.data(), &len),
            0);
  // The query counts the terminating null, while a successful write reports the text alone: needed
  // and needed - 1.
  EXPECT_EQ(len, needed - 1);
  EXPECT_EQ(text[needed - 1], '\0');
  // Drops the terminator, so that size() covers just the armour and callers can append to the text
  // or cut it.
  text.resize(len);
  return text;
}

// The functions and PEM label of one key half, so that each parameterized test runs unchanged over
// public and private keys. kPublic and kPrivate fill the members by position, so their order here
// matters.
struct Kind {
  const char *label;
  bool is_public;
  ExportFn export_der;
  ExportExFn export_der_ex;
  ImportExFn import_der_ex;
  ExportPemFn export_pem;
  ExportPemExFn export_pem_ex;
  ImportPemExFn import_pem_ex;
};
const Kind kPublic = {"PUBLIC KEY",
                      true,
                      VESK_SLHDSA_export_public_key_der,
                      VESK_SLHDSA_export_public_key_der_ex,
                      VESK_SLHDSA_import_public_key_der_ex,
                      VESK_SLHDSA_export_public_key_pem,
                      VESK_SLHDSA_export_public_key_pem_ex,
                      VESK_SLHDSA_import_public_key_pem_ex};
const Kind kPrivate = {"PRIVATE KEY",
                       false,
                       VESK_SLHDSA_export_private_key_der,
                       VESK_SLHDSA_export_private_key_der_ex,
                       VESK_SLHDSA_import_private_key_der_ex,
                       VESK_SLHDSA_export_private_key_pem,
                       VESK_SLHDSA_export_private_key_pem_ex,
                       VESK_SLHDSA_import_private_key_pem_ex};

class SlhdsaKeys : public ::testing::TestWithParam<Kind> {};

TEST_P(SlhdsaKeys, RoundTripEverySetWithLengthAndSetLabels) {
  const Kind &k = GetParam();
  for (int set_id = 1; set_id <= 12; ++set_id) {
    const KeyPair kp = cross_key(set_id);
    const Bytes &key = k.is_public ? kp.pub : kp.priv;
    // Taken from the public key even when the private one is exported, because 64 bytes means a
    // 256-bit public key but a 128-bit private key.
    const int label = length_label(kp.pub.size());
    for (int ex_set : {0, set_id}) {  // 0: the plain, length-labelled export
      // For set 10 (48-byte public key) the plain export writes 19 + 3 = 22, the _ex export 19 +
      // 10 = 29.
      const int suffix = 19 + (ex_set == 0 ? label : set_id);
      const Bytes der = der_with(k.export_der, k.export_der_ex, ex_set, key);
      EXPECT_EQ(der, k.is_public ? spki(key, suffix) : pkcs8(key, suffix)) << set_id << " " << ex_set;
      EXPECT_TRUE(openssl_parses_der(der));

      Bytes out(key.size());
      uint64_t len = out.size();
      int32_t found = -1;
      ASSERT_EQ(k.import_der_ex(der.data(), der.size(), out.data(), &len, &found), 0);
      EXPECT_EQ(out, key);
      // The import reports the set the OID names, so a plain export of set 10 comes back as set 3
      // although the key bytes are unchanged.
      EXPECT_EQ(found, suffix - 19);

      const std::string text = pem_with(k.export_pem, k.export_pem_ex, ex_set, key);
      EXPECT_EQ(check_pem_layout(text, k.label), der);
      // Cleared so that the bytes left by the DER import cannot satisfy the PEM check; len still
      // holds the key size from that import and serves as the capacity.
      std::fill(out.begin(), out.end(), 0);
      found = -1;
      // A text length of 0 is passed with a null-terminated string here.
      ASSERT_EQ(k.import_pem_ex(text.c_str(), 0, out.data(), &len, &found), 0);
      EXPECT_EQ(out, key);
      EXPECT_EQ(found, suffix - 19);
    }
  }
}

TEST_P(SlhdsaKeys, SizeQueriesAndCapacityLeaveTheLengthAloneOnFailure) {
  const Kind &k = GetParam();
  const KeyPair kp = cross_key(4);
  const Bytes &key = k.is_public ? kp.pub : kp.priv;
  // Set 4 has a 48-byte public and a 96-byte private key: 2 + 16 + 48 = 66 and 2 + 18 + 96 = 116.
  const std::size_t size = k.is_public ? 66 : 116;
  uint64_t len = 0;
  EXPECT_EQ(k.export_der(key.data(), key.size(), nullptr, &len), 0);
  EXPECT_EQ(len, size);
  Bytes der(size);
  // One byte short must give -13 and leave len as passed in, so a caller cannot read the needed
  // size from the failed call; the null-output query is the way to get it.
  len = size - 1;
  EXPECT_EQ(k.export_der(key.data(), key.size(), der.data(), &len), -13);
  EXPECT_EQ(len, size - 1);
  len = size;
  EXPECT_EQ(k.export_der(key.data(), key.size(), der.data(), &len), 0);

  // Import: a null key output is a size query; capacity one below fails and keeps the length.
  int32_t found = 0;
  len = 0;
  EXPECT_EQ(k.import_der_ex(der.data(), der.size(), nullptr, &len, &found), 0);
  EXPECT_EQ(len, key.size());
  // The key is from set 4, but the plain export labelled it by length, which gives set 3.
  EXPECT_EQ(found, 3);
  Bytes out(key.size());
  len = key.size() - 1;
  found = 99;
  EXPECT_EQ(k.import_der_ex(der.data(), der.size(), out.data(), &len, &found), -13);
  EXPECT_EQ(len, key.size() - 1);
  EXPECT_EQ(found, 99);  // written only on success
  len = key.size();
  // The set output is optional: a null pointer there still lets the import succeed.
  EXPECT_EQ(k.import_der_ex(der.data(), der.size(), out.data(), &len, nullptr), 0);
  EXPECT_EQ(out, key);
}

TEST_P(SlhdsaKeys, ExFormsCheckTheSetAndLengthFirst) {
  const Kind &k = GetParam();
  const KeyPair kp = cross_key(7);
  const Bytes &key = k.is_public ? kp.pub : kp.priv;
  Bytes der(256);
  char text[512];
  // Set 7 has 32-byte public and 64-byte private keys. 0, 13 and -1 lie outside 1 to 12, and set 3
  // needs 48 or 96 bytes.
  for (int32_t set_id : {0, 13, -1, 3 /* a 192-bit set: the length does not fit */}) {
    uint64_t len = 0;
    EXPECT_EQ(k.export_der_ex(set_id, key.data(), key.size(), nullptr, &len), -2) << set_id;
    // Both pointers are null as well, yet the answer is -2 and not -3: the set and length are
    // checked before the pointers.
    EXPECT_EQ(k.export_der_ex(set_id, nullptr, key.size(), nullptr, nullptr), -2) << set_id;
    EXPECT_EQ(k.export_pem_ex(set_id, key.data(), key.size(), nullptr, &len), -2) << set_id;
    EXPECT_EQ(len, 0u);
  }
  uint64_t len = der.size();
  // With a set that fits the length, the null pointers are now what gets reported.
  EXPECT_EQ(k.export_der_ex(7, nullptr, key.size(), der.data(), &len), -3);
  EXPECT_EQ(k.export_der_ex(7, key.data(), key.size(), der.data(), nullptr), -3);
  EXPECT_EQ(k.export_pem_ex(7, nullptr, key.size(), text, &len), -3);
}

TEST_P(SlhdsaKeys, NullPointersAndKeyLengths) {
  const Kind &k = GetParam();
  const Bytes key(128, 0x42);
  Bytes der(256);
  char text[512];
  uint64_t len = der.size();
  // 32 is not a private key length, yet the private export must also answer -3. The plain exports
  // look at the pointers before the length, the reverse of the _ex forms.
  EXPECT_EQ(k.export_der(nullptr, 32, der.data(), &len), -3);
  EXPECT_EQ(k.export_der(key.data(), 32, der.data(), nullptr), -3);
  EXPECT_EQ(k.export_pem(nullptr, 32, text, &len), -3);
  EXPECT_EQ(k.export_pem(key.data(), 64, text, nullptr), -3);
  // 48 is a valid public key length, so the public run uses 49 instead; for private keys 48 itself
  // is wrong.
  for (uint64_t bad : {0u, 33u, 48u + (k.is_public ? 1u : 0u), 127u}) {
    len = der.size();
    EXPECT_EQ(k.export_der(key.data(), bad, der.data(), &len), -2) << bad;
    EXPECT_EQ(len, der.size());
    len = sizeof text;
    EXPECT_EQ(k.export_pem(key.data(), bad, text, &len), -2) << bad;
  }
  // 8 bytes could hold no key, but a null input must be reported as -3 before the capacity
  // matters.
  len = 8;
  int32_t found = 0;
  EXPECT_EQ(k.import_der_ex(nullptr, 50, der.data(), &len, &found), -3);
  EXPECT_EQ(k.import_der_ex(der.data(), 50, der.data(), nullptr, &found), -3);
  EXPECT_EQ(k.import_pem_ex(nullptr, 0, der.data(), &len, &found), -3);
  EXPECT_EQ(k.import_pem_ex("text", 0, der.data(), nullptr, &found), -3);
}

TEST_P(SlhdsaKeys, OidSuffixesAndStructureFaults) {
  const Kind &k = GetParam();
  // The largest key size of each kind, which fits sets 5, 6, 11 and 12. Patterned bytes are enough
  // because the imports below are size queries.
  const Bytes key = k.is_public ? pattern_bytes(64, 1) : pattern_bytes(128, 1);
  auto build = [&](int suffix) { return k.is_public ? spki(key, suffix) : pkcs8(key, suffix); };
  // Public: 2 outer header bytes + 13 algorithm bytes = 15. Private: a 3-byte outer header, 3
  // version bytes and 13 algorithm bytes = 19.
  const std::size_t oid_end = k.is_public ? 15 : 19;  // index just after the suffix byte
  struct Case {
    Bytes der;
    int32_t status;
    int32_t set;
    const char *what;
  };
  Bytes null_parameter = build(24);
  null_parameter.insert(null_parameter.begin() + static_cast<long>(oid_end), {0x05, 0x00});
  // Well formed in itself: 48 or 96 key bytes under suffix 24, whose set 5 requires 64 or 128.
  // Only the mismatch can refuse it.
  Bytes short_key = k.is_public ? spki(pattern_bytes(48, 1), 24) : pkcs8(pattern_bytes(96, 1), 24);
  Bytes trailing = build(24);
  trailing.push_back(0);
  // An accepted suffix gives set = suffix - 19, so 31 is set 12. Suffixes 19 and 32 lie just
  // outside the valid range 20 to 31.
  const Case cases[] = {
      {build(31), 0, 12, "suffix 31, 256-bit key"},
      {build(30), 0, 11, "suffix 30"},
      {build(24), 0, 5, "suffix 24"},
      {trailing, -7, 0, "trailing byte"},
      {build(19), -7, 0, "suffix 19"},
      {build(32), -7, 0, "suffix 32"},
      {build(20), -7, 0, "a 128-bit set's OID over a 256-bit key"},
      {short_key, -7, 0, "a 192-bit key under a 256-bit OID"},
      {null_parameter, -7, 0, "NULL parameter"},
  };
  for (const Case &c : cases) {
    uint64_t len = 0;
    // -1 is no valid set, so finding it afterwards shows that a refused file left the output
    // alone.
    int32_t found = -1;
    EXPECT_EQ(k.import_der_ex(c.der.data(), c.der.size(), nullptr, &len, &found), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(found, c.set) << c.what;
    }
    if (c.status != 0) {
      EXPECT_EQ(found, -1) << c.what;
    }
  }
}

TEST_P(SlhdsaKeys, MalformedInputNeverCrashesOrReadsOutOfBounds) {
  const Kind &k = GetParam();
  for (int set_id : {1, 10, 12}) {
    const KeyPair kp = cross_key(set_id);
    const Bytes &key = k.is_public ? kp.pub : kp.priv;
    const Bytes good = der_with(k.export_der, k.export_der_ex, set_id, key);
    for_each_truncation(good, [&](const Bytes &der) {
      if (der.empty()) {
        return;
      }
      uint64_t len = 0;
      EXPECT_EQ(k.import_der_ex(der.data(), der.size(), nullptr, &len, nullptr), -7) << der.size();
    });
    for_each_mutation(good, 24, 400, [&](const Bytes &der) {
      if (der.empty()) {
        return;
      }
      Bytes out(128);
      uint64_t len = out.size();
      int32_t found = 0;
      const int32_t status = k.import_der_ex(der.data(), der.size(), out.data(), &len, &found);
      EXPECT_TRUE(status == 0 || status == -7) << status;
      if (status == 0) {
        EXPECT_TRUE(found >= 1 && found <= 12);
      }
    });
  }
}

TEST_P(SlhdsaKeys, PemArmourSearchLooksForTheEndAfterTheBegin) {
  const Kind &k = GetParam();
  const KeyPair kp = cross_key(8);
  const Bytes &key = k.is_public ? kp.pub : kp.priv;
  const std::string text = pem_with(k.export_pem, k.export_pem_ex, 8, key);
  const std::string begin = std::string("-----BEGIN ") + k.label + "-----";
  const std::string end = std::string("-----END ") + k.label + "-----";
  // Cuts off the begin line, the end line and the line feed after each, hence the 2. The body
  // keeps its own last line feed, so an end line can be appended directly.
  const std::string body = text.substr(begin.size() + 1, text.size() - begin.size() - end.size() - 2);
  struct Case {
    std::string text;
    int32_t status;
    const char *what;
  };
  // The second case fails if the end line is searched from the start of the text. The last one
  // keeps 20 base64 characters, which decode cleanly to 15 bytes, so the refusal has to come from
  // the cut-off DER.
  const Case cases[] = {
      {"before\n" + text + "after\n", 0, "text around the armour"},
      {end + "\n" + text, 0, "an end line before the begin line"},
      {begin + "\n" + body + end, 0, "no line feed after the end line"},
      {body, -7, "no armour"},
      {begin, -7, "no line feed after the begin line"},
      {begin + "\n" + body, -7, "no end line"},
      {begin + "\n" + end + "\n", -7, "empty body"},
      {begin + "\n***\n" + end + "\n", -7, "garbage body"},
      {begin + "\n" + body.substr(0, 20) + "\n" + end + "\n", -7, "body cut short"},
  };
  for (const Case &c : cases) {
    Bytes out(128);
    uint64_t len = out.size();
    int32_t found = 0;
    EXPECT_EQ(k.import_pem_ex(c.text.c_str(), 0, out.data(), &len, &found), c.status) << c.what;
    if (c.status == 0) {
      // The buffer is larger than the key, so only the first len bytes are compared.
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(len)), key) << c.what;
      EXPECT_EQ(found, 8);
    }
  }
}

TEST_P(SlhdsaKeys, RandomPemBodiesGiveAStatus) {
  const Kind &k = GetParam();
  const KeyPair kp = cross_key(5);
  const std::string text = pem_with(k.export_pem, k.export_pem_ex, 5, k.is_public ? kp.pub : kp.priv);
  // A candidate may still hold a valid key, so 0 is accepted along with -7.
  for_each_random_pem(k.label, text, 300, [&](const std::string &candidate) {
    Bytes out(128);
    uint64_t len = out.size();
    const int32_t status = k.import_pem_ex(candidate.c_str(), 0, out.data(), &len, nullptr);
    EXPECT_TRUE(status == 0 || status == -7) << status;
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlhdsaKeys, ::testing::Values(kPublic, kPrivate),
                         [](const auto &info) { return info.param.is_public ? "Public" : "Private"; });

TEST(SlhdsaKeysPlain, SizeQueryOfThePublicDerDoesNotCheckTheKeyLength) {
  const Bytes key(64, 1);
  uint64_t len = 0;
  // The query just adds the 18 bytes of framing: 48 + 18 = 66, and 33 + 18 = 51 although no set
  // has a 33-byte key. With an output buffer, length 33 is refused with -2.
  EXPECT_EQ(VESK_SLHDSA_export_public_key_der(key.data(), 48, nullptr, &len), 0);
  EXPECT_EQ(len, 66u);
  EXPECT_EQ(VESK_SLHDSA_export_public_key_der(key.data(), 33, nullptr, &len), 0);
  EXPECT_EQ(len, 51u);
  // A 150-byte private DER uses the 0x81 length forms.
  uint64_t der_len = 0;
  const Bytes sk(128, 2);
  EXPECT_EQ(VESK_SLHDSA_export_private_key_der(sk.data(), 128, nullptr, &der_len), 0);
  EXPECT_EQ(der_len, 150u);
}

TEST(SlhdsaKeysPlain, PlainImportsAgreeWithTheExForms) {
  const KeyPair kp = cross_key(12);
  // Labelled as set 12, which the plain imports must accept even though they have no output for
  // reporting it.
  const Bytes pub_der =
      der_with(VESK_SLHDSA_export_public_key_der, VESK_SLHDSA_export_public_key_der_ex, 12, kp.pub);
  const Bytes sk_der =
      der_with(VESK_SLHDSA_export_private_key_der, VESK_SLHDSA_export_private_key_der_ex, 12, kp.priv);
  Bytes out(128);
  uint64_t len = out.size();
  ASSERT_EQ(VESK_SLHDSA_import_public_key_der(pub_der.data(), pub_der.size(), out.data(), &len), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 64), kp.pub);
  len = out.size();
  ASSERT_EQ(VESK_SLHDSA_import_private_key_der(sk_der.data(), sk_der.size(), out.data(), &len), 0);
  EXPECT_EQ(out, kp.priv);
  std::string text(512, '\0');
  uint64_t text_len = text.size();
  ASSERT_EQ(VESK_SLHDSA_export_private_key_pem(kp.priv.data(), 128, text.data(), &text_len), 0);
  len = out.size();
  std::fill(out.begin(), out.end(), 0);
  ASSERT_EQ(VESK_SLHDSA_import_private_key_pem(text.c_str(), 0, out.data(), &len), 0);
  EXPECT_EQ(out, kp.priv);
  text_len = text.size();
  ASSERT_EQ(VESK_SLHDSA_export_public_key_pem(kp.pub.data(), 64, text.data(), &text_len), 0);
  // The exact capacity for a 64-byte public key; the buffer itself still holds the private key
  // beyond that point.
  len = 64;
  ASSERT_EQ(VESK_SLHDSA_import_public_key_pem(text.c_str(), 0, out.data(), &len), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 64), kp.pub);
}

}  // namespace
