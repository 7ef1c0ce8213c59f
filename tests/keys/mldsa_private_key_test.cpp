// ML-DSA private keys in PKCS#8: the plain layout for the nine key-byte forms, the nested
// seed-and-expanded layout, and the format-aware import that hands back the public key (cut
// from the key or regenerated from the seed and checked against the stored expanded key).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/keys/key_test_support.h"
#include "vesk/mldsa.h"

namespace {

using vesk::test::Bytes;
using vesk::test::hex;
using namespace vesk::test::keys;

struct SetInfo {
  int set;
  std::size_t expanded, public_key;
  const char *oid;
};
const SetInfo kSets[] = {
    {44, 2560, 1312, "608648016503040311"},
    {65, 4032, 1952, "608648016503040312"},
    {87, 4896, 2592, "608648016503040313"},
};

// One key pair of the set from the NIST key-generation vectors: seed ξ, public and expanded key.
struct KeyPair {
  Bytes seed, pub, priv;
};
KeyPair nist_key(int set, std::size_t index) {
  const auto blocks = vesk::test::read_blocks(
      vesk::test::vector_path("nist/mldsa_nist_keygen_" + std::to_string(set) + "_tests.txt"));
  EXPECT_GT(blocks.size(), index);
  const auto &b = blocks.at(index);
  return {b.bytes("seed"), b.bytes("pub"), b.bytes("priv")};
}

Bytes concat(const Bytes &a, const Bytes &b) {
  Bytes r = a;
  r.insert(r.end(), b.begin(), b.end());
  return r;
}

Bytes u16(std::size_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// The plain layout as its table gives it, built independently of the encoder.
Bytes plain_der(const Bytes &key, const std::string &oid) {
  Bytes d = {0x30, 0x82};
  d = concat(d, u16(key.size() + 20));
  d = concat(d, hex("020100300b0609" + oid + "0482"));
  d = concat(d, u16(key.size()));
  return concat(d, key);
}
Bytes nested_der(const Bytes &seed, const Bytes &expanded, const std::string &oid) {
  const std::size_t e = expanded.size();
  Bytes d = concat({0x30, 0x82}, u16(e + 62));
  d = concat(d, hex("020100300b0609" + oid + "0482"));
  d = concat(d, u16(e + 42));
  d = concat(d, concat({0x30, 0x82}, u16(e + 38)));
  d = concat(d, concat({0x04, 0x20}, seed));
  d = concat(d, concat({0x04, 0x82}, u16(e)));
  return concat(d, expanded);
}

Bytes export_der(const Bytes &key, int32_t format = 0) {
  Bytes der(8192);
  uint64_t len = der.size();
  const int32_t status =
      format == 0
          ? VESK_MLDSA_export_private_key_der(key.data(), key.size(), der.data(), &len)
          : VESK_MLDSA_export_private_key_der_format(key.data(), key.size(), der.data(), &len, format);
  EXPECT_EQ(status, 0);
  der.resize(status == 0 ? len : 0);
  return der;
}

std::string export_pem(const Bytes &key, int32_t format = 0) {
  std::string text(16384, '\0');
  uint64_t len = text.size();
  const int32_t status =
      format == 0
          ? VESK_MLDSA_export_private_key_pem(key.data(), key.size(), text.data(), &len)
          : VESK_MLDSA_export_private_key_pem_format(key.data(), key.size(), text.data(), &len, format);
  EXPECT_EQ(status, 0);
  text.resize(status == 0 ? len : 0);
  return text;
}

// Plain import into a buffer of the given capacity: status, bytes written.
std::pair<int32_t, Bytes> import_plain(const Bytes &der, std::size_t capacity = 8192) {
  Bytes out(capacity);
  uint64_t len = capacity;
  const int32_t status = VESK_MLDSA_import_private_key_der(der.data(), der.size(), out.data(), &len);
  out.resize(status == 0 ? len : 0);
  return {status, out};
}

struct FormatResult {
  int32_t status;
  Bytes sk, pk;
  uint64_t sk_len, pk_len;
};
FormatResult import_format(const Bytes &der, std::size_t pk_capacity = 4096) {
  FormatResult r{0, Bytes(8192, 0xA5), Bytes(pk_capacity, 0xA5), 8192, pk_capacity};
  r.status = VESK_MLDSA_import_private_key_der_format(der.data(), der.size(), r.sk.data(), &r.sk_len,
                                                      r.pk.data(), &r.pk_len);
  return r;
}

// Nothing in this suite calls VESK_MLDSA_init: the first regeneration of a public key from a
// seed also shows that the seeded key generation does not depend on the caller having done so.
class MldsaPrivateKey : public ::testing::Test {};

TEST_F(MldsaPrivateKey, PlainLayoutRoundTripsEveryFormOfEverySet) {
  for (const SetInfo &s : kSets) {
    const KeyPair kp = nist_key(s.set, 0);
    ASSERT_EQ(kp.priv.size(), s.expanded);
    struct Form {
      Bytes key, imported;
    };
    // The plain import returns the expanded key alone when the DER also holds the seed.
    const Form forms[] = {{kp.priv, kp.priv},
                          {concat(kp.seed, kp.priv), kp.priv},
                          {concat(kp.priv, kp.pub), concat(kp.priv, kp.pub)}};
    for (const Form &form : forms) {
      const Bytes der = export_der(form.key);
      EXPECT_EQ(der.size(), form.key.size() + 24);
      EXPECT_EQ(der, plain_der(form.key, s.oid)) << s.set << " " << form.key.size();
      EXPECT_TRUE(openssl_parses_der(der));
      EXPECT_EQ(export_der(form.key, VESK_MLDSA_KEY_FORMAT_RAW), der);
      EXPECT_EQ(import_plain(der), std::make_pair(0, form.imported)) << s.set << " " << form.key.size();
      EXPECT_EQ(import_plain(der, form.imported.size() - 1).first, -13);

      const std::string text = export_pem(form.key);
      EXPECT_EQ(check_pem_layout(text, "PRIVATE KEY"), der);
      Bytes out(8192);
      uint64_t len = out.size();
      ASSERT_EQ(VESK_MLDSA_import_private_key_pem(text.c_str(), out.data(), &len), 0);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(len)), form.imported);
    }
  }
}

TEST_F(MldsaPrivateKey, ImportReportsTheKeyLengthOnBothOutcomes) {
  const KeyPair kp = nist_key(65, 0);
  for (const Bytes &der : {export_der(kp.priv), export_der(concat(kp.seed, kp.priv)),
                           export_der(concat(kp.seed, kp.priv), VESK_MLDSA_KEY_FORMAT_BOTH)}) {
    Bytes out(4032);
    uint64_t len = 4031;
    EXPECT_EQ(VESK_MLDSA_import_private_key_der(der.data(), der.size(), out.data(), &len), -13);
    EXPECT_EQ(len, 4032u);
    EXPECT_EQ(VESK_MLDSA_import_private_key_der(der.data(), der.size(), out.data(), &len), 0);
    EXPECT_EQ(len, 4032u);
    EXPECT_EQ(out, kp.priv);
  }
}

TEST_F(MldsaPrivateKey, FormatExportChoosesTheLayout) {
  const KeyPair kp = nist_key(65, 0);
  const Bytes expanded_and_public = concat(kp.priv, kp.pub);
  // EXPANDED cuts an expanded-and-public key to its expanded part; RAW keeps all of it.
  const Bytes cut = export_der(expanded_and_public, VESK_MLDSA_KEY_FORMAT_EXPANDED);
  EXPECT_EQ(cut.size(), 4056u);
  EXPECT_EQ(cut, plain_der(kp.priv, kSets[1].oid));
  EXPECT_EQ(export_der(kp.priv, VESK_MLDSA_KEY_FORMAT_EXPANDED), cut);
  EXPECT_EQ(export_der(expanded_and_public, VESK_MLDSA_KEY_FORMAT_RAW).size(), 6008u);

  for (const SetInfo &s : kSets) {
    const KeyPair k = nist_key(s.set, 0);
    const Bytes both = concat(k.seed, k.priv);
    const Bytes nested = export_der(both, VESK_MLDSA_KEY_FORMAT_BOTH);
    EXPECT_EQ(nested.size(), s.expanded + 66);
    EXPECT_EQ(nested, nested_der(k.seed, k.priv, s.oid)) << s.set;
    EXPECT_TRUE(openssl_parses_der(nested));
    EXPECT_EQ(import_plain(nested), std::make_pair(0, k.priv));
    Bytes der(8192);
    uint64_t len = s.expanded + 65;
    EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), der.data(), &len, 1), -13);
    EXPECT_EQ(len, s.expanded + 66);
    EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), der.data(), &len, 1), 0);
  }
}

// The seed and expandedKey choices of the key standard, built independently of the encoder.
Bytes seed_choice_der(const Bytes &seed, const std::string &oid) {
  return concat(hex("3034020100300b0609" + oid + "04228020"), seed);
}
Bytes expanded_key_choice_der(const Bytes &expanded, const std::string &oid) {
  const std::size_t e = expanded.size();
  Bytes d = concat({0x30, 0x82}, u16(e + 24));
  d = concat(d, hex("020100300b0609" + oid + "0482"));
  d = concat(d, concat(u16(e + 4), {0x04, 0x82}));
  return concat(concat(d, u16(e)), expanded);
}

// The bare seed of earlier key drafts (the octet string holds the 32-byte seed with no choice
// around it, as OpenSSL 3.5 writes with its bare-seed output format) is read by the plain and
// _format imports like the seed choice; a seed of 31 or 33 bytes is no form at all.
TEST_F(MldsaPrivateKey, BareSeedOfEarlierDraftsIsRead) {
  for (const SetInfo &s : kSets) {
    SCOPED_TRACE(s.set);
    const KeyPair kp = nist_key(s.set, 1);
    auto bare = [&](const Bytes &seed) {
      return concat(hex("30" +
                        std::string(seed.size() == 31   ? "31"
                                    : seed.size() == 32 ? "32"
                                                        : "33") +
                        "020100300b0609" + s.oid + "04"),
                    concat({static_cast<uint8_t>(seed.size())}, seed));
    };
    const Bytes der = bare(kp.seed);
    Bytes sk(8192), pk(4096);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    ASSERT_EQ(VESK_MLDSA_import_private_key_der_format(der.data(), der.size(), sk.data(), &sk_len, pk.data(),
                                                       &pk_len),
              0);
    EXPECT_EQ(Bytes(sk.begin(), sk.begin() + static_cast<long>(sk_len)), kp.priv);
    EXPECT_EQ(Bytes(pk.begin(), pk.begin() + static_cast<long>(pk_len)), kp.pub);
    sk_len = sk.size();
    ASSERT_EQ(VESK_MLDSA_import_private_key_der(der.data(), der.size(), sk.data(), &sk_len), 0);
    EXPECT_EQ(Bytes(sk.begin(), sk.begin() + static_cast<long>(sk_len)), kp.priv);
    for (const Bytes &wrong : {Bytes(kp.seed.begin(), kp.seed.end() - 1), concat(kp.seed, {0})}) {
      const Bytes w = bare(wrong);
      sk_len = sk.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_der(w.data(), w.size(), sk.data(), &sk_len), -7);
    }
  }
}

TEST_F(MldsaPrivateKey, StandardChoicesRoundTripEverySet) {
  for (const SetInfo &s : kSets) {
    const KeyPair kp = nist_key(s.set, 2);
    const Bytes both = concat(kp.seed, kp.priv);
    struct Choice {
      int32_t format;
      Bytes input, der;
    };
    // The _format import hands back the public key of each: rebuilt from the seed, or derived
    // from the expanded key alone.
    const Choice choices[] = {
        {VESK_MLDSA_KEY_FORMAT_SEED, both, seed_choice_der(kp.seed, s.oid)},
        {VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY, kp.priv, expanded_key_choice_der(kp.priv, s.oid)},
        {VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY, concat(kp.priv, kp.pub),
         expanded_key_choice_der(kp.priv, s.oid)},
        {VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY, both, expanded_key_choice_der(kp.priv, s.oid)},
        {VESK_MLDSA_KEY_FORMAT_BOTH, both, nested_der(kp.seed, kp.priv, s.oid)},
    };
    for (const Choice &c : choices) {
      SCOPED_TRACE(std::to_string(s.set) + " format " + std::to_string(c.format) + " from " +
                   std::to_string(c.input.size()));
      const Bytes der = export_der(c.input, c.format);
      EXPECT_EQ(der, c.der);
      EXPECT_TRUE(openssl_parses_der(der));
      Bytes small(8192);
      uint64_t len = der.size() - 1;
      EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(c.input.data(), c.input.size(), small.data(), &len,
                                                         c.format),
                -13);
      EXPECT_EQ(len, der.size());
      EXPECT_EQ(import_plain(der), std::make_pair(0, kp.priv));
      const FormatResult r = import_format(der, s.public_key);
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.sk_len, s.expanded);
      EXPECT_EQ(Bytes(r.sk.begin(), r.sk.begin() + static_cast<long>(s.expanded)), kp.priv);
      EXPECT_EQ(r.pk_len, s.public_key);
      EXPECT_EQ(r.pk, kp.pub);
      const std::string text = export_pem(c.input, c.format);
      EXPECT_EQ(check_pem_layout(text, "PRIVATE KEY"), der);
      Bytes sk(8192), pk(s.public_key);
      uint64_t sk_len = sk.size(), pk_len = pk.size();
      ASSERT_EQ(
          VESK_MLDSA_import_private_key_pem_format(text.c_str(), sk.data(), &sk_len, pk.data(), &pk_len), 0);
      EXPECT_EQ(Bytes(sk.begin(), sk.begin() + static_cast<long>(sk_len)), kp.priv);
      EXPECT_EQ(pk, kp.pub);
    }
  }
}

TEST_F(MldsaPrivateKey, FormatExportRefusals) {
  const KeyPair kp = nist_key(44, 0);
  Bytes der(8192);
  uint64_t len = der.size();
  // The format is checked first, before the pointers.
  for (int32_t format : {0, 6, -1}) {
    EXPECT_EQ(
        VESK_MLDSA_export_private_key_der_format(kp.priv.data(), kp.priv.size(), der.data(), &len, format),
        -2);
    EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(nullptr, 0, nullptr, nullptr, format), -2);
  }
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2560, der.data(), &len, 1), -2);
  // The seed choice needs the seed-and-expanded form: a bare seed names no parameter set.
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2560, der.data(), &len, 4), -2);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.seed.data(), 32, der.data(), &len, 4), -2);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2561, der.data(), &len, 5), -2);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 3872, der.data(), &len, 1), -2);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(nullptr, 2592, der.data(), &len, 1), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2592, nullptr, &len, 1), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2592, der.data(), nullptr, 1), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(nullptr, 2560, der.data(), &len, 2), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(kp.priv.data(), 2561, der.data(), &len, 3), -2);
  char text[64];
  len = sizeof text;
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem_format(kp.priv.data(), 2560, text, &len, 0), -2);
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem_format(nullptr, 2560, text, &len, 2), -3);
}

TEST_F(MldsaPrivateKey, PlainExportAndImportRefusals) {
  const KeyPair kp = nist_key(44, 0);
  Bytes der(8192);
  uint64_t len = der.size();
  EXPECT_EQ(VESK_MLDSA_export_private_key_der(nullptr, 2560, der.data(), &len), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der(kp.priv.data(), 2560, nullptr, &len), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der(kp.priv.data(), 2560, der.data(), nullptr), -3);
  for (uint64_t bad : {0u, 1312u, 2559u, 2561u, 2602u, 7489u}) {
    const Bytes k(bad + 1);
    len = der.size();
    EXPECT_EQ(VESK_MLDSA_export_private_key_der(k.data(), bad, der.data(), &len), -2) << bad;
    EXPECT_EQ(len, der.size());
  }
  len = 2583;
  EXPECT_EQ(VESK_MLDSA_export_private_key_der(kp.priv.data(), 2560, der.data(), &len), -13);
  EXPECT_EQ(len, 2584u);
  EXPECT_EQ(VESK_MLDSA_export_private_key_der(kp.priv.data(), 2560, der.data(), &len), 0);

  Bytes out(8192);
  len = out.size();
  EXPECT_EQ(VESK_MLDSA_import_private_key_der(nullptr, 2584, out.data(), &len), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_der(der.data(), 2584, nullptr, &len), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_der(der.data(), 2584, out.data(), nullptr), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_der_format(nullptr, 2584, out.data(), &len, out.data(), &len), -3);

  char text[8192];
  len = sizeof text;
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(nullptr, 2560, text, &len), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(kp.priv.data(), 2560, nullptr, &len), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(kp.priv.data(), 2560, text, nullptr), -3);
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(kp.priv.data(), 2561, text, &len), -2);
  EXPECT_EQ(VESK_MLDSA_import_private_key_pem(nullptr, out.data(), &len), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_pem(text, nullptr, &len), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_pem(text, out.data(), nullptr), -3);
  EXPECT_EQ(VESK_MLDSA_import_private_key_pem_format(nullptr, out.data(), &len, nullptr, nullptr), -3);

  // PEM capacity: the text and its zero byte.
  const std::string pem = export_pem(kp.priv);
  std::string buffer(pem.size() + 1, 'x');
  len = pem.size();
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(kp.priv.data(), 2560, buffer.data(), &len), -13);
  EXPECT_EQ(len, pem.size() + 1);
  EXPECT_EQ(VESK_MLDSA_export_private_key_pem(kp.priv.data(), 2560, buffer.data(), &len), 0);
  EXPECT_EQ(len, pem.size());
  EXPECT_EQ(buffer.c_str(), pem);
}

TEST_F(MldsaPrivateKey, ImportRequiresTheOidOfTheSetTheLengthSelects) {
  const KeyPair kp = nist_key(44, 0);
  const Bytes both = concat(kp.seed, kp.priv);
  const char *wrong[] = {"608648016503040312", "608648016503040313", "608648016503040401",
                         "608648016503040314", "6086480165030403",   "60864801650304031100"};
  for (const char *oid : wrong) {
    for (const Bytes &der :
         {plain_der(kp.priv, oid), plain_der(both, oid), nested_der(kp.seed, kp.priv, oid)}) {
      EXPECT_EQ(import_plain(der).first, -7) << oid << " " << der.size();
      EXPECT_EQ(import_format(der).status, -7) << oid;
    }
  }
  // An ML-DSA-65 key labelled as ML-DSA-44.
  const KeyPair k65 = nist_key(65, 0);
  EXPECT_EQ(import_plain(plain_der(k65.priv, kSets[0].oid)).first, -7);
  EXPECT_EQ(import_plain(plain_der(k65.priv, kSets[1].oid)).first, 0);
}

TEST_F(MldsaPrivateKey, FormatImportRegeneratesThePublicKeyFromTheSeed) {
  for (const SetInfo &s : kSets) {
    const KeyPair kp = nist_key(s.set, 1);
    const Bytes both = concat(kp.seed, kp.priv);
    // The nested layout and the plain layout of the seed-and-expanded bytes both carry the seed.
    for (const Bytes &der : {export_der(both, VESK_MLDSA_KEY_FORMAT_BOTH), export_der(both)}) {
      FormatResult r = import_format(der, s.public_key);
      ASSERT_EQ(r.status, 0) << s.set << " " << der.size();
      EXPECT_EQ(r.sk_len, s.expanded);
      EXPECT_EQ(r.pk_len, s.public_key);
      EXPECT_EQ(Bytes(r.sk.begin(), r.sk.begin() + static_cast<long>(s.expanded)), kp.priv);
      EXPECT_EQ(r.pk, kp.pub);

      r = import_format(der, s.public_key - 1);
      EXPECT_EQ(r.status, -13);
      EXPECT_EQ(r.pk_len, s.public_key);

      // Without a public-key output the import is the plain one.
      Bytes sk(8192);
      uint64_t sk_len = sk.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_der_format(der.data(), der.size(), sk.data(), &sk_len, nullptr,
                                                         nullptr),
                0);
      EXPECT_EQ(sk_len, s.expanded);
    }
    // The same through PEM.
    const std::string text = export_pem(both, VESK_MLDSA_KEY_FORMAT_BOTH);
    EXPECT_EQ(check_pem_layout(text, "PRIVATE KEY"), export_der(both, VESK_MLDSA_KEY_FORMAT_BOTH));
    Bytes sk(8192), pk(s.public_key);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    ASSERT_EQ(VESK_MLDSA_import_private_key_pem_format(text.c_str(), sk.data(), &sk_len, pk.data(), &pk_len),
              0);
    EXPECT_EQ(pk, kp.pub);
    EXPECT_EQ(sk_len, s.expanded);
  }
}

TEST_F(MldsaPrivateKey, SeedThatDoesNotMatchTheExpandedKeyIsRefusedAndWiped) {
  for (const SetInfo &s : kSets) {
    const KeyPair a = nist_key(s.set, 0), b = nist_key(s.set, 1);
    Bytes tampered = b.priv;
    tampered[s.expanded - 1] ^= 0x01;  // differs from the regenerated key in its last byte only
    for (const Bytes &der : {nested_der(a.seed, b.priv, s.oid), plain_der(concat(a.seed, b.priv), s.oid),
                             nested_der(b.seed, tampered, s.oid)}) {
      // Without a public-key output too: the seed is checked on every import.
      EXPECT_EQ(import_plain(der).first, -7) << s.set;
      Bytes sk(8192);
      uint64_t sk_len = sk.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_der_format(der.data(), der.size(), sk.data(), &sk_len, nullptr,
                                                         nullptr),
                -7);
      const FormatResult r = import_format(der);
      EXPECT_EQ(r.status, -7) << s.set;
      EXPECT_EQ(r.sk_len, 0u);
      EXPECT_EQ(r.pk_len, 0u);
      EXPECT_TRUE(std::all_of(r.sk.begin(), r.sk.begin() + static_cast<long>(s.expanded),
                              [](uint8_t v) { return v == 0; }));
      EXPECT_TRUE(std::all_of(r.pk.begin(), r.pk.begin() + static_cast<long>(s.public_key),
                              [](uint8_t v) { return v == 0; }));
    }
  }
}

// An expanded key stored with a public key: the public key must hash to the tr inside the
// expanded key. Another key pair's public key, or one with a bit changed, is refused by every
// import with both outputs wiped.
TEST_F(MldsaPrivateKey, ExpandedKeyWithAnotherPublicKeyIsRefusedAndWiped) {
  for (const SetInfo &s : kSets) {
    const KeyPair a = nist_key(s.set, 0), b = nist_key(s.set, 1);
    Bytes flipped = a.pub;
    flipped[s.public_key - 1] ^= 0x80;
    for (const Bytes &pub : {b.pub, flipped}) {
      const Bytes der = export_der(concat(a.priv, pub));
      const FormatResult r = import_format(der);
      EXPECT_EQ(r.status, -7) << s.set;
      EXPECT_EQ(r.sk_len, 0u);
      EXPECT_EQ(r.pk_len, 0u);
      EXPECT_TRUE(std::all_of(r.sk.begin(), r.sk.begin() + static_cast<long>(s.expanded + s.public_key),
                              [](uint8_t v) { return v == 0; }));
      EXPECT_TRUE(std::all_of(r.pk.begin(), r.pk.begin() + static_cast<long>(s.public_key),
                              [](uint8_t v) { return v == 0; }));
      Bytes out(8192, 0xA5);
      uint64_t len = out.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_der(der.data(), der.size(), out.data(), &len), -7);
      EXPECT_EQ(len, 0u);
      EXPECT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<long>(s.expanded + s.public_key),
                              [](uint8_t v) { return v == 0; }));
      const std::string text = export_pem(concat(a.priv, pub));
      Bytes pk(4096);
      uint64_t pk_len = pk.size();
      len = out.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_pem_format(text.c_str(), out.data(), &len, pk.data(), &pk_len),
                -7);
      len = out.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_pem(text.c_str(), out.data(), &len), -7);
    }
    // The matching public key still imports.
    EXPECT_EQ(import_format(export_der(concat(a.priv, a.pub))).status, 0);
  }
}

TEST_F(MldsaPrivateKey, FormatImportOfKeysWithoutSeed) {
  for (const SetInfo &s : kSets) {
    const KeyPair kp = nist_key(s.set, 0);
    // Expanded only, in the plain layout and in the expandedKey choice: the public key is
    // derived from the expanded key, in DER and in PEM.
    for (const Bytes &der : {export_der(kp.priv), expanded_key_choice_der(kp.priv, s.oid)}) {
      FormatResult r = import_format(der, s.public_key);
      ASSERT_EQ(r.status, 0) << s.set;
      EXPECT_EQ(r.pk_len, s.public_key);
      EXPECT_EQ(r.pk, kp.pub) << s.set;
      EXPECT_EQ(r.sk_len, s.expanded);
      r = import_format(der, s.public_key - 1);
      EXPECT_EQ(r.status, -13);
      EXPECT_EQ(r.pk_len, s.public_key);
      EXPECT_EQ(r.sk_len, s.expanded);
    }
    const std::string text = export_pem(kp.priv);
    Bytes sk(8192), pk(s.public_key);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    ASSERT_EQ(VESK_MLDSA_import_private_key_pem_format(text.c_str(), sk.data(), &sk_len, pk.data(), &pk_len),
              0);
    EXPECT_EQ(pk, kp.pub);
    // Expanded and public: the public key is cut from the stored bytes.
    const Bytes der = export_der(concat(kp.priv, kp.pub));
    FormatResult r = import_format(der, s.public_key);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.pk, kp.pub);
    EXPECT_EQ(r.sk_len, s.expanded);
    r = import_format(der, s.public_key - 1);
    EXPECT_EQ(r.status, -13);
    EXPECT_EQ(r.pk_len, s.public_key);
    EXPECT_EQ(r.sk_len, s.expanded + s.public_key);
  }
}

// An expanded key alone whose parts do not give one key pair: a t0, s1 or s2 coefficient or a
// byte of tr changed. The derived public key would not be the key's, so the _format imports
// refuse it with both outputs wiped; the plain import, which derives nothing, hands it back.
TEST_F(MldsaPrivateKey, ExpandedKeyThatDoesNotGiveItsOwnPublicKeyIsRefused) {
  struct Part {
    const char *what;
    std::size_t offset;  // a byte inside the part, from the FIPS 204 skEncode layout
  };
  for (const SetInfo &s : kSets) {
    const KeyPair kp = nist_key(s.set, 1);
    const std::size_t t0_offset = s.set == 44 ? 896 : s.set == 65 ? 1536 : 1568;
    const Part parts[] = {{"tr", 64 + 10},
                          {"s1", 128 + 3},
                          {"s2", t0_offset - 1},
                          {"t0", t0_offset + 100},
                          {"last t0 byte", s.expanded - 1}};
    for (const Part &part : parts) {
      SCOPED_TRACE(std::to_string(s.set) + " " + part.what);
      Bytes tampered = kp.priv;
      tampered[part.offset] ^= 0x01;
      for (const Bytes &der : {export_der(tampered), expanded_key_choice_der(tampered, s.oid)}) {
        const FormatResult r = import_format(der, s.public_key);
        EXPECT_EQ(r.status, -7);
        EXPECT_EQ(r.sk_len, 0u);
        EXPECT_EQ(r.pk_len, 0u);
        EXPECT_TRUE(std::all_of(r.sk.begin(), r.sk.begin() + static_cast<long>(s.expanded),
                                [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(r.pk.begin(), r.pk.end(), [](uint8_t v) { return v == 0; }));
        EXPECT_EQ(import_plain(der), std::make_pair(0, tampered));
      }
      Bytes sk(8192), pk(s.public_key);
      uint64_t sk_len = sk.size(), pk_len = pk.size();
      EXPECT_EQ(VESK_MLDSA_import_private_key_pem_format(export_pem(tampered).c_str(), sk.data(), &sk_len,
                                                         pk.data(), &pk_len),
                -7);
    }
  }
}

// The _format exports check the key they write in every format: a seed-and-expanded key whose
// seed does not give its expanded key, or an expanded-and-public key whose public key does not
// hash to tr, gives -7 with nothing written (the output and its length untouched). The plain
// export writes the bytes as given.
TEST_F(MldsaPrivateKey, FormatExportRefusesKeysWhosePartsDisagree) {
  // The seed and both choices take the seed-and-expanded form only (-2 for the others).
  const std::vector<int32_t> with_seed = {VESK_MLDSA_KEY_FORMAT_BOTH, VESK_MLDSA_KEY_FORMAT_EXPANDED,
                                          VESK_MLDSA_KEY_FORMAT_RAW, VESK_MLDSA_KEY_FORMAT_SEED,
                                          VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY};
  const std::vector<int32_t> without_seed = {VESK_MLDSA_KEY_FORMAT_EXPANDED, VESK_MLDSA_KEY_FORMAT_RAW,
                                             VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY};
  for (const SetInfo &s : kSets) {
    const KeyPair a = nist_key(s.set, 0), b = nist_key(s.set, 1);
    Bytes tampered = a.priv, flipped = a.pub;
    tampered[s.expanded - 1] ^= 0x01;
    flipped[s.public_key - 1] ^= 0x80;
    struct Case {
      const char *what;
      Bytes key;
      bool has_seed;
    };
    const Case cases[] = {
        {"another key pair's seed", concat(b.seed, a.priv), true},
        {"expanded key one bit off its seed", concat(a.seed, tampered), true},
        {"another key pair's public key", concat(a.priv, b.pub), false},
        {"public key with a bit flipped", concat(a.priv, flipped), false},
    };
    for (const Case &c : cases) {
      for (int32_t format : c.has_seed ? with_seed : without_seed) {
        SCOPED_TRACE(std::to_string(s.set) + " " + c.what + ", format " + std::to_string(format));
        Bytes der(8192, 0xA5);
        uint64_t len = der.size();
        EXPECT_EQ(
            VESK_MLDSA_export_private_key_der_format(c.key.data(), c.key.size(), der.data(), &len, format),
            -7);
        EXPECT_EQ(len, der.size());
        EXPECT_TRUE(std::all_of(der.begin(), der.end(), [](uint8_t v) { return v == 0xA5; }));
        std::string text(16384, 'x');
        len = text.size();
        EXPECT_EQ(
            VESK_MLDSA_export_private_key_pem_format(c.key.data(), c.key.size(), text.data(), &len, format),
            -7);
        EXPECT_EQ(len, text.size());
        EXPECT_EQ(text, std::string(16384, 'x'));
      }
      EXPECT_EQ(export_der(c.key), plain_der(c.key, s.oid)) << c.what;
    }
    // The matching key pair still exports in every format.
    for (int32_t format : with_seed) {
      EXPECT_FALSE(export_der(concat(a.seed, a.priv), format).empty()) << format;
    }
    for (int32_t format : without_seed) {
      EXPECT_FALSE(export_der(concat(a.priv, a.pub), format).empty()) << format;
    }
  }
}

TEST_F(MldsaPrivateKey, MalformedInputNeverCrashesOrReadsOutOfBounds) {
  const KeyPair kp = nist_key(44, 0);
  const Bytes both = concat(kp.seed, kp.priv);
  for (const Bytes &good :
       {export_der(kp.priv), export_der(both), export_der(both, VESK_MLDSA_KEY_FORMAT_BOTH)}) {
    for_each_truncation(good, [&](const Bytes &der) {
      if (der.empty()) {
        return;
      }
      EXPECT_EQ(import_plain(der).first, -7) << der.size();
    });
    for_each_mutation(good, 72, 300, [&](const Bytes &der) {
      if (der.empty()) {
        return;
      }
      const auto [status, key] = import_plain(der);
      EXPECT_TRUE(status == 0 || status == -7) << status;
      const FormatResult r = import_format(der);
      EXPECT_TRUE(r.status == 0 || r.status == -7) << r.status;
      if (r.status == 0) {
        EXPECT_EQ(r.pk_len, 1312u);
      }
    });
  }
}

TEST_F(MldsaPrivateKey, PemArmourFaults) {
  const KeyPair kp = nist_key(44, 0);
  const std::string text = export_pem(kp.priv);
  const std::string cases[] = {
      "",
      "no armour at all",
      "-----END PRIVATE KEY-----\n" + text,
      text.substr(0, text.size() - 26),
      "-----BEGIN PRIVATE KEY-----\n%%%%\n-----END PRIVATE KEY-----\n",
      "-----BEGIN PRIVATE KEY-----END PRIVATE KEY-----",
      "-----BEGIN PUBLIC KEY-----\n" + text.substr(28, text.size() - 54) + "-----END PUBLIC KEY-----\n",
  };
  for (const std::string &c : cases) {
    Bytes sk(8192), pk(4096);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    EXPECT_EQ(VESK_MLDSA_import_private_key_pem(c.c_str(), sk.data(), &sk_len), -7) << c.substr(0, 40);
    EXPECT_EQ(VESK_MLDSA_import_private_key_pem_format(c.c_str(), sk.data(), &sk_len, pk.data(), &pk_len),
              -7);
  }
  for_each_random_pem("PRIVATE KEY", text, 200, [&](const std::string &candidate) {
    Bytes sk(8192), pk(4096);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    const int32_t status =
        VESK_MLDSA_import_private_key_pem_format(candidate.c_str(), sk.data(), &sk_len, pk.data(), &pk_len);
    EXPECT_TRUE(status == 0 || status == -7) << status;
  });
  Bytes sk(8192);
  uint64_t sk_len = sk.size();
  EXPECT_EQ(VESK_MLDSA_import_private_key_pem(("header\n" + text + "footer\n").c_str(), sk.data(), &sk_len),
            0);
  EXPECT_EQ(Bytes(sk.begin(), sk.begin() + static_cast<long>(sk_len)), kp.priv);
}

}  // namespace
