// The vesk provider through the EVP interface, in process: key generation, encapsulation and
// decapsulation, signatures against the vector files, malformed key shares, and key files through
// the encoders and decoders (also against the library's own key-file functions).
#include <gtest/gtest.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/provider/provider_env.h"
#include "tests/support/vectors.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace vesk::test {
namespace {

// ---- Key encapsulation --------------------------------------------------------------------------

struct KemCase {
  const char *alg;
  std::size_t share, ct, ss;
};
const KemCase kKems[] = {
    {"ML-KEM-512", 800, 768, 32},          {"ML-KEM-768", 1184, 1088, 32},
    {"ML-KEM-1024", 1568, 1568, 32},       {"X25519MLKEM768", 1216, 1120, 64},
    {"SecP256r1MLKEM768", 1249, 1153, 64}, {"SecP384r1MLKEM1024", 1665, 1665, 80},
    {"X448MLKEM1024", 1624, 1624, 88},
};

class ProviderKem : public ::testing::TestWithParam<KemCase> {};

// Both sides of every group agree, through the same calls libssl makes; a changed ciphertext
// gives another secret.
TEST_P(ProviderKem, BothSidesAgree) {
  const KemCase &c = GetParam();
  Pkey client = generate(c.alg);
  ASSERT_NE(client, nullptr) << ossl_errors();
  const Bytes share = encoded_pub(client.get());
  ASSERT_EQ(share.size(), c.share);
  Pkey server = peer_key(c.alg, share);
  ASSERT_NE(server, nullptr) << ossl_errors();
  Bytes ct(4096), ss(128);
  ASSERT_TRUE(encapsulate(server.get(), ct, ss)) << ossl_errors();
  EXPECT_EQ(ct.size(), c.ct);
  EXPECT_EQ(ss.size(), c.ss);
  Bytes ss2(128);
  ASSERT_TRUE(decapsulate(client.get(), ct, ss2)) << ossl_errors();
  EXPECT_EQ(to_hex(ss2), to_hex(ss));
  Bytes bad = ct;
  bad[std::string(c.alg).rfind("SecP", 0) == 0 ? bad.size() - 1 : 0] ^= 1;  // in the ML-KEM part
  Bytes ss3(128);
  ASSERT_TRUE(decapsulate(client.get(), bad, ss3));
  EXPECT_NE(to_hex(ss3), to_hex(ss));
  // Wrong ciphertext lengths are refused.
  Bytes shorter(ct.begin(), ct.end() - 1), ss4(128, 0x77);
  EXPECT_FALSE(decapsulate(client.get(), shorter, ss4));
  EXPECT_EQ(ss4, Bytes(128, 0x77));
}

// Each malformation of the client's share: the share is refused when set, or encapsulation fails
// without writing anything.
TEST_P(ProviderKem, MalformedSharesYieldNoSecret) {
  const KemCase &c = GetParam();
  Pkey client = generate(c.alg);
  ASSERT_NE(client, nullptr);
  const Bytes share = encoded_pub(client.get());
  const std::string alg = c.alg;
  const bool nist = alg.rfind("SecP", 0) == 0;
  const std::size_t ecdh = alg == "X25519MLKEM768"      ? 32
                           : alg == "X448MLKEM1024"     ? 56
                           : alg == "SecP256r1MLKEM768" ? 65
                           : nist                       ? 97
                                                        : 0;
  const std::size_t kem_at = nist ? ecdh : 0;  // the ML-KEM part
  std::vector<std::pair<std::string, Bytes>> cases;
  cases.emplace_back("one byte short", Bytes(share.begin(), share.end() - 1));
  Bytes longer = share;
  longer.push_back(0);
  cases.emplace_back("one byte long", longer);
  Bytes modulus = share;
  modulus[kem_at] = 0xFF, modulus[kem_at + 1] |= 0x0F;  // first coefficient 4095 >= q
  cases.emplace_back("ML-KEM key fails the modulus check", modulus);
  if (nist) {
    Bytes off_curve = share;
    off_curve[ecdh - 1] ^= 1;  // y changed: not on the curve
    cases.emplace_back("point not on the curve", off_curve);
    Bytes compressed = share;
    compressed[0] = 0x02;
    cases.emplace_back("not an uncompressed point", compressed);
  } else if (ecdh != 0) {
    Bytes zero = share;
    std::fill(zero.begin() + static_cast<long>(share.size() - ecdh), zero.end(), 0);  // small-order point 0
    cases.emplace_back("Montgomery point of small order", zero);
  }
  for (const auto &[what, bytes] : cases) {
    SCOPED_TRACE(what);
    Pkey server = peer_key(c.alg, bytes);
    if (server == nullptr) {
      continue;  // refused when set
    }
    Bytes ct(4096, 0xA5), ss(128, 0x5A);
    EXPECT_FALSE(encapsulate(server.get(), ct, ss));
    EXPECT_EQ(ct, Bytes(4096, 0xA5));
    EXPECT_EQ(ss, Bytes(128, 0x5A));
  }
  ERR_clear_error();
}

INSTANTIATE_TEST_SUITE_P(Groups, ProviderKem, ::testing::ValuesIn(kKems), [](const auto &info) {
  std::string n = info.param.alg;
  for (char &ch : n) {
    if (ch == '-') {
      ch = '_';
    }
  }
  return n;
});

class ProviderMlKemVectors : public ::testing::TestWithParam<int> {
 protected:
  std::string alg() const { return "ML-KEM-" + std::to_string(GetParam()); }
  std::string file(const char *suffix) const {
    return vector_path("wycheproof/mlkem_" + std::to_string(GetParam()) + suffix);
  }
};

// Generation from a seed gives the vector's keys.
TEST_P(ProviderMlKemVectors, SeedGeneration) {
  const auto doc = read_json(file("_keygen_seed_test.json"));
  for (const auto &group : doc.at("testGroups")) {
    for (const auto &t : group.at("tests")) {
      const Bytes seed = *json_bytes(t, "seed");
      Pkey key = generate(alg().c_str(), &seed);
      ASSERT_NE(key, nullptr) << ossl_errors();
      EXPECT_EQ(to_hex(octets(key.get(), "pub")), to_hex(*json_bytes(t, "ek"))) << t.at("tcId");
      EXPECT_EQ(to_hex(octets(key.get(), "priv")), to_hex(*json_bytes(t, "dk"))) << t.at("tcId");
      EXPECT_EQ(to_hex(octets(key.get(), "seed")), to_hex(seed));
    }
  }
}

// ikme is FIPS 203's m: the vector's ciphertext and secret; invalid keys give no output.
TEST_P(ProviderMlKemVectors, EncapsulationWithIkme) {
  const auto doc = read_json(file("_encaps_test.json"));
  int valid = 0, invalid = 0;
  for (const auto &group : doc.at("testGroups")) {
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(t.at("tcId").dump());
      const Bytes ek = *json_bytes(t, "ek"), m = *json_bytes(t, "m");
      Pkey key = peer_key(alg().c_str(), ek);
      Bytes ct(4096, 0xA5), ss(64, 0x5A);
      const bool ok = key != nullptr && m.size() == 32 && encapsulate(key.get(), ct, ss, &m);
      if (t.at("result") == "invalid") {
        EXPECT_FALSE(ok);
        if (key != nullptr) {
          EXPECT_EQ(ss, Bytes(64, 0x5A));
        }
        ++invalid;
        continue;
      }
      ASSERT_TRUE(ok) << ossl_errors();
      EXPECT_EQ(to_hex(ct), to_hex(*json_bytes(t, "c")));
      EXPECT_EQ(to_hex(ss), to_hex(*json_bytes(t, "K")));
      ++valid;
    }
  }
  EXPECT_GT(valid, 0);
  EXPECT_GT(invalid, 0);
  ERR_clear_error();
}

// Decapsulation of the vector ciphertexts, including the implicit-rejection cases.
TEST_P(ProviderMlKemVectors, Decapsulation) {
  const auto doc = read_json(file("_test.json"));
  int checked = 0;
  for (const auto &group : doc.at("testGroups")) {
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(t.at("tcId").dump());
      const Bytes seed = *json_bytes(t, "seed"), c = *json_bytes(t, "c");
      Pkey key = generate(alg().c_str(), &seed);
      if (key == nullptr) {  // a seed of the wrong length
        EXPECT_EQ(t.at("result"), "invalid");
        EXPECT_NE(seed.size(), 64u);
        continue;
      }
      Bytes ss(64);
      const bool ok = decapsulate(key.get(), c, ss);
      if (t.at("result") == "valid") {
        ASSERT_TRUE(ok);
        EXPECT_EQ(to_hex(ss), to_hex(*json_bytes(t, "K")));
        ++checked;
      } else if (c.size() != 768 && c.size() != 1088 && c.size() != 1568) {
        EXPECT_FALSE(ok);
      }
    }
  }
  EXPECT_GT(checked, 0);
  ERR_clear_error();
}

INSTANTIATE_TEST_SUITE_P(Sets, ProviderMlKemVectors, ::testing::Values(512, 768, 1024));

// ---- Signatures -----------------------------------------------------------------------------------

struct SignOptions {
  Bytes context;
  bool deterministic = false;
  int message_encoding = 1;
  bool mu = false;
  Bytes entropy;
};

std::vector<OSSL_PARAM> sign_params(SignOptions &o, int &det, int &enc, int &mu) {
  std::vector<OSSL_PARAM> p;
  det = o.deterministic ? 1 : 0, enc = o.message_encoding, mu = o.mu ? 1 : 0;
  p.push_back(OSSL_PARAM_construct_octet_string("context-string", o.context.data(), o.context.size()));
  p.push_back(OSSL_PARAM_construct_int("deterministic", &det));
  p.push_back(OSSL_PARAM_construct_int("message-encoding", &enc));
  if (o.mu) {
    p.push_back(OSSL_PARAM_construct_int("mu", &mu));
  }
  if (!o.entropy.empty()) {
    p.push_back(OSSL_PARAM_construct_octet_string("test-entropy", o.entropy.data(), o.entropy.size()));
  }
  p.push_back(OSSL_PARAM_construct_end());
  return p;
}

bool sign(EVP_PKEY *key, const Bytes &msg, Bytes &sig, SignOptions o = {}) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  int det, enc, mu;
  auto params = sign_params(o, det, enc, mu);
  std::size_t len = 0;
  if (ctx == nullptr || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_params(ctx.get(), params.data()) <= 0 ||
      EVP_PKEY_sign(ctx.get(), nullptr, &len, msg.data(), msg.size()) <= 0) {
    return false;
  }
  sig.assign(len, 0);
  if (EVP_PKEY_sign(ctx.get(), sig.data(), &len, msg.data(), msg.size()) <= 0) {
    return false;
  }
  sig.resize(len);
  return true;
}

bool verify(EVP_PKEY *key, const Bytes &msg, const Bytes &sig, SignOptions o = {}) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  int det, enc, mu;
  auto params = sign_params(o, det, enc, mu);
  const bool ok = ctx != nullptr && EVP_PKEY_verify_init(ctx.get()) > 0 &&
                  EVP_PKEY_CTX_set_params(ctx.get(), params.data()) > 0 &&
                  EVP_PKEY_verify(ctx.get(), sig.data(), sig.size(), msg.data(), msg.size()) == 1;
  ERR_clear_error();
  return ok;
}

class ProviderMlDsaVectors : public ::testing::TestWithParam<int> {
 protected:
  std::string alg() const { return "ML-DSA-" + std::to_string(GetParam()); }
};

// Seeded keys give the vector's public key; deterministic signatures (with a context, with mu,
// with test-entropy) are the vector's and verify; a changed message is refused.
TEST_P(ProviderMlDsaVectors, WycheproofSigning) {
  const auto doc =
      read_json(vector_path("wycheproof/mldsa_" + std::to_string(GetParam()) + "_sign_seed_test.json"));
  int signed_msg = 0, signed_mu = 0, refused = 0;
  for (const auto &group : doc.at("testGroups")) {
    const Bytes seed = *json_bytes(group, "privateSeed");
    Pkey key = from_data(alg().c_str(), EVP_PKEY_KEYPAIR, {{"seed", seed}});
    if (key == nullptr) {  // a seed of the wrong length: every case of the group is invalid
      EXPECT_NE(seed.size(), 32u);
      for (const auto &t : group.at("tests")) {
        EXPECT_EQ(t.at("result"), "invalid");
      }
      ++refused;
      ERR_clear_error();
      continue;
    }
    ASSERT_EQ(to_hex(octets(key.get(), "pub")), to_hex(*json_bytes(group, "publicKey")));
    // The group's PKCS#8 file (the seed choice) decodes to the same key.
    if (auto p8 = json_bytes(group, "privateKeyPkcs8")) {
      Pkey file_key = decode(std::string(p8->begin(), p8->end()), EVP_PKEY_KEYPAIR, "DER");
      ASSERT_NE(file_key, nullptr) << ossl_errors();
      EXPECT_EQ(EVP_PKEY_eq(file_key.get(), key.get()), 1);
      EXPECT_EQ(octets(file_key.get(), "seed"), seed);
    }
    for (const auto &t : group.at("tests")) {
      SCOPED_TRACE(t.at("tcId").dump());
      SignOptions o;
      o.deterministic = true;
      if (auto ctx = json_bytes(t, "ctx")) {
        o.context = *ctx;
      }
      if (auto rnd = json_bytes(t, "rnd")) {
        o.entropy = *rnd;
      }
      const auto msg = json_bytes(t, "msg");
      Bytes input = msg ? *msg : *json_bytes(t, "mu");
      o.mu = !msg.has_value();
      Bytes sig;
      const bool ok = sign(key.get(), input, sig, o);
      if (t.at("result") == "invalid") {
        EXPECT_FALSE(ok);
        ++refused;
        continue;
      }
      ASSERT_TRUE(ok) << ossl_errors();
      EXPECT_EQ(to_hex(sig), to_hex(*json_bytes(t, "sig")));
      EXPECT_TRUE(verify(key.get(), input, sig, o));
      if (input.empty()) {
        input.push_back(0);
      } else {
        input[0] ^= 1;
      }
      EXPECT_FALSE(verify(key.get(), input, sig, o));
      ++(msg ? signed_msg : signed_mu);
    }
  }
  EXPECT_GT(signed_msg, 0);
  EXPECT_GT(signed_mu, 0);
  EXPECT_GT(refused, 0);
  ERR_clear_error();
}

// message-encoding 0: the input is M' (NIST's internal-interface vectors, rnd = 0).
TEST_P(ProviderMlDsaVectors, NistInternalSigning) {
  const auto blocks =
      read_blocks(vector_path("nist/mldsa_nist_siggen_" + std::to_string(GetParam()) + "_tests.txt"));
  ASSERT_FALSE(blocks.empty());
  for (const auto &b : blocks) {
    Pkey key = from_data(alg().c_str(), EVP_PKEY_KEYPAIR, {{"priv", b.bytes("sk")}});
    ASSERT_NE(key, nullptr) << "line " << b.line << ossl_errors();
    SignOptions o;
    o.deterministic = true;
    o.message_encoding = 0;
    Bytes sig;
    ASSERT_TRUE(sign(key.get(), b.bytes("message"), sig, o)) << ossl_errors();
    EXPECT_EQ(to_hex(sig), to_hex(b.bytes("signature"))) << "line " << b.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, ProviderMlDsaVectors, ::testing::Values(44, 65, 87));

// External mu with test-entropy (the library's cross-checked vectors).
TEST(ProviderMlDsa, ExternalMuWithTestEntropy) {
  int checked = 0;
  for (const auto &b : read_blocks(vector_path("cross/mldsa_prehash_extmu.txt"))) {
    if (b.text("kind") != "extmu") {
      continue;
    }
    Pkey key = from_data(b.text("set").c_str(), EVP_PKEY_KEYPAIR, {{"seed", b.bytes("seed")}});
    ASSERT_NE(key, nullptr);
    SignOptions o;
    o.mu = true;
    o.entropy = b.bytes("rnd");
    Bytes sig;
    ASSERT_TRUE(sign(key.get(), b.bytes("mu"), sig, o)) << ossl_errors();
    EXPECT_EQ(to_hex(sig), to_hex(b.bytes("sig"))) << "line " << b.line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

class ProviderSlhDsaVectors : public ::testing::TestWithParam<const char *> {};

// Pure signing with context and addrnd (test-entropy; deterministic when empty) gives the vector's
// signature, which verifies; a changed message is refused. The internal cases (message-encoding 0: the
// input is M') likewise.
TEST_P(ProviderSlhDsaVectors, PureSigning) {
  std::string file = GetParam();
  std::string alg = "SLH-DSA-" + file;
  for (char &ch : alg) {
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  for (char &ch : alg) {
    if (ch == '_') {
      ch = '-';
    }
  }
  alg.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(alg.back())));
  for (char &ch : file) {
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  int checked = 0;
  for (const auto &b : read_blocks(vector_path("cross/slhdsa_" + file + "_sign.txt"))) {
    SCOPED_TRACE("line " + std::to_string(b.line));
    Pkey key = from_data(alg.c_str(), EVP_PKEY_KEYPAIR, {{"priv", b.bytes("priv")}});
    ASSERT_NE(key, nullptr) << alg << ossl_errors();
    SignOptions o;
    o.context = b.bytes("context");
    o.entropy = b.bytes("addrnd");
    o.deterministic = o.entropy.empty();
    Bytes msg = b.bytes("msg"), sig;
    if (b.text("kind") == "internal") {
      o.message_encoding = 0;
    } else if (b.text("kind") != "pure") {
      continue;
    }
    ASSERT_TRUE(sign(key.get(), msg, sig, o)) << ossl_errors();
    EXPECT_EQ(to_hex(sig), to_hex(b.bytes("sig")));
    EXPECT_TRUE(verify(key.get(), msg, sig, o));
    msg.push_back(0);
    EXPECT_FALSE(verify(key.get(), msg, sig, o));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, ProviderSlhDsaVectors,
                         ::testing::Values("SHA2_128f", "SHAKE_128f", "SHA2_192f", "SHAKE_256f"));

// Streamed DigestSign buffers the message: pieces give the one-shot signature; the
// AlgorithmIdentifier is the set's OID without parameters; a context of 256 bytes is refused.
TEST(ProviderSignature, StreamedEqualsOneShot) {
  Pkey key = generate("ML-DSA-44");
  ASSERT_NE(key, nullptr);
  const Bytes msg(1000, 0x61);
  SignOptions o;
  o.deterministic = true;
  Bytes one_shot;
  ASSERT_TRUE(sign(key.get(), msg, one_shot, o));

  EVP_MD_CTX *md = EVP_MD_CTX_new();
  EVP_PKEY_CTX *pctx = nullptr;
  int det = 1;
  OSSL_PARAM params[] = {OSSL_PARAM_construct_int("deterministic", &det), OSSL_PARAM_construct_end()};
  ASSERT_EQ(EVP_DigestSignInit_ex(md, &pctx, nullptr, libctx(), nullptr, key.get(), params), 1)
      << ossl_errors();
  unsigned char aid[32];
  OSSL_PARAM get[] = {OSSL_PARAM_construct_octet_string("algorithm-id", aid, sizeof(aid)),
                      OSSL_PARAM_construct_end()};
  ASSERT_EQ(EVP_PKEY_CTX_get_params(pctx, get), 1);
  EXPECT_EQ(to_hex(aid, get[0].return_size), "300b0609608648016503040311");
  for (std::size_t off = 0; off < msg.size(); off += 300) {
    ASSERT_EQ(EVP_DigestSignUpdate(md, msg.data() + off, std::min<std::size_t>(300, msg.size() - off)), 1);
  }
  std::size_t len = 0;
  ASSERT_EQ(EVP_DigestSignFinal(md, nullptr, &len), 1);
  Bytes streamed(len);
  ASSERT_EQ(EVP_DigestSignFinal(md, streamed.data(), &len), 1);
  streamed.resize(len);
  EXPECT_EQ(to_hex(streamed), to_hex(one_shot));

  ASSERT_EQ(EVP_DigestVerifyInit_ex(md, nullptr, nullptr, libctx(), nullptr, key.get(), nullptr), 1);
  ASSERT_EQ(EVP_DigestVerifyUpdate(md, msg.data(), 500), 1);
  ASSERT_EQ(EVP_DigestVerifyUpdate(md, msg.data() + 500, 500), 1);
  EXPECT_EQ(EVP_DigestVerifyFinal(md, streamed.data(), streamed.size()), 1);
  // A digest cannot be named.
  EXPECT_NE(EVP_DigestSignInit_ex(md, nullptr, "SHA256", libctx(), nullptr, key.get(), nullptr), 1);
  EVP_MD_CTX_free(md);

  o.context.assign(256, 1);
  Bytes sig;
  EXPECT_FALSE(sign(key.get(), msg, sig, o));
  o.context.assign(255, 1);
  EXPECT_TRUE(sign(key.get(), msg, sig, o));
  EXPECT_TRUE(verify(key.get(), msg, sig, o));
  o.context[0] ^= 1;
  EXPECT_FALSE(verify(key.get(), msg, sig, o));
  ERR_clear_error();
}

// ---- Keys and key files ------------------------------------------------------------------------

const char *const kKeyAlgs[] = {"ML-KEM-512",         "ML-KEM-768",         "ML-KEM-1024",
                                "ML-DSA-44",          "ML-DSA-65",          "ML-DSA-87",
                                "SLH-DSA-SHA2-128s",  "SLH-DSA-SHA2-128f",  "SLH-DSA-SHA2-192s",
                                "SLH-DSA-SHA2-192f",  "SLH-DSA-SHA2-256s",  "SLH-DSA-SHA2-256f",
                                "SLH-DSA-SHAKE-128s", "SLH-DSA-SHAKE-128f", "SLH-DSA-SHAKE-192s",
                                "SLH-DSA-SHAKE-192f", "SLH-DSA-SHAKE-256s", "SLH-DSA-SHAKE-256f"};

class ProviderKeyFiles : public ::testing::TestWithParam<const char *> {};

// PrivateKeyInfo (plain and encrypted) and SubjectPublicKeyInfo, DER and PEM: every form reads
// back to the same key, the seed included.
TEST_P(ProviderKeyFiles, RoundTrips) {
  Pkey key = generate(GetParam());
  ASSERT_NE(key, nullptr);
  const Bytes priv = octets(key.get(), "priv"), seed = octets(key.get(), "seed"),
              pub = octets(key.get(), "pub");
  ASSERT_FALSE(seed.empty());
  for (const char *type : {"DER", "PEM"}) {
    SCOPED_TRACE(type);
    const std::string pki = encode(key.get(), EVP_PKEY_KEYPAIR, type, "PrivateKeyInfo");
    ASSERT_FALSE(pki.empty()) << ossl_errors();
    Pkey back = decode(pki, EVP_PKEY_KEYPAIR, type);
    ASSERT_NE(back, nullptr) << ossl_errors();
    EXPECT_TRUE(EVP_PKEY_is_a(back.get(), GetParam()));
    EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
    EXPECT_EQ(octets(back.get(), "priv"), priv);
    EXPECT_EQ(octets(back.get(), "seed"), seed);

    const std::string spki = encode(key.get(), EVP_PKEY_PUBLIC_KEY, type, "SubjectPublicKeyInfo");
    ASSERT_FALSE(spki.empty());
    Pkey pub_back = decode(spki, EVP_PKEY_PUBLIC_KEY, type);
    ASSERT_NE(pub_back, nullptr) << ossl_errors();
    EXPECT_EQ(octets(pub_back.get(), "pub"), pub);
    EXPECT_TRUE(octets(pub_back.get(), "priv").empty());

    const std::string epki =
        encode(key.get(), EVP_PKEY_KEYPAIR, type, "EncryptedPrivateKeyInfo", "secret pass");
    ASSERT_FALSE(epki.empty()) << ossl_errors();
    EXPECT_EQ(epki.find(std::string(reinterpret_cast<const char *>(seed.data()), 8)), std::string::npos);
    Pkey dec = decode(epki, EVP_PKEY_KEYPAIR, type, nullptr, "secret pass");
    ASSERT_NE(dec, nullptr) << ossl_errors();
    EXPECT_EQ(octets(dec.get(), "priv"), priv);
    EXPECT_EQ(decode(epki, EVP_PKEY_KEYPAIR, type, nullptr, "wrong pass"), nullptr);
    ERR_clear_error();
  }
  const std::string pem = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo");
  EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
  const std::string text = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "TEXT", nullptr);
  const char *pub_label = std::strncmp(GetParam(), "ML-KEM", 6) == 0 ? "ek" : "pub";
  EXPECT_EQ(text.rfind(std::string(GetParam()) + " Public-Key:\n" + pub_label + ":\n", 0), 0u)
      << text.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ProviderKeyFiles, ::testing::ValuesIn(kKeyAlgs), [](const auto &info) {
  std::string n = info.param;
  for (char &ch : n) {
    if (ch == '-') {
      ch = '_';
    }
  }
  return n;
});

// Garbage, truncated and foreign key files fail to decode with OpenSSL's ordinary error; a
// decoder meeting another algorithm's key declines, so other keys still decode.
TEST(ProviderKeyFileErrors, BadInputIsRefused) {
  Pkey key = generate("ML-DSA-65");
  ASSERT_NE(key, nullptr);
  const std::string der = encode(key.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo");
  const std::string spki = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo");
  ASSERT_FALSE(der.empty());
  // The both choice (seed and expanded key) with one bit of the expanded key flipped.
  Bytes both = octets(key.get(), "seed"), priv = octets(key.get(), "priv");
  both.insert(both.end(), priv.begin(), priv.end());
  std::string flipped(8192, '\0');
  uint64_t flipped_len = flipped.size();
  ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(),
                                                     reinterpret_cast<std::uint8_t *>(flipped.data()),
                                                     &flipped_len, VESK_MLDSA_KEY_FORMAT_BOTH),
            0);
  flipped.resize(flipped_len);
  ASSERT_NE(decode(flipped, EVP_PKEY_KEYPAIR, "DER"), nullptr) << "the unchanged both choice is readable";
  flipped[flipped.size() - 100] ^= 0x01;
  const std::vector<std::pair<const char *, std::string>> bad = {
      {"garbage", std::string(200, 'x')},
      {"truncated", der.substr(0, der.size() - 1)},
      {"expanded key does not match the seed", flipped},
      {"empty", std::string()},
  };
  for (const auto &[what, data] : bad) {
    EXPECT_EQ(decode(data, EVP_PKEY_KEYPAIR, "DER"), nullptr) << what;
    EXPECT_NE(ERR_peek_last_error(), 0u) << what << ": no error reported";
    ERR_clear_error();
  }
  EXPECT_EQ(decode(der, EVP_PKEY_KEYPAIR, "DER", "ML-DSA-44"), nullptr)
      << "another set's decoder accepted it";
  EXPECT_EQ(decode(spki.substr(0, spki.size() - 2), EVP_PKEY_PUBLIC_KEY, "DER"), nullptr);
  ERR_clear_error();
  // An EC key still decodes with the provider loaded.
  Pkey ec(EVP_PKEY_Q_keygen(libctx(), nullptr, "EC", "P-256"));
  ASSERT_NE(ec, nullptr);
  Pkey ec_back = decode(encode(ec.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo"), EVP_PKEY_KEYPAIR, "DER");
  ASSERT_NE(ec_back, nullptr) << ossl_errors();
  EXPECT_TRUE(EVP_PKEY_is_a(ec_back.get(), "EC"));
}

// Files written by the library (as vesk-pqc writes them) read through the provider, and the
// provider's files read by the library.
TEST(ProviderKeyFiles, LibraryInterop) {
  {  // ML-KEM-768: the library's seed form
    Bytes seed(64, 0x42);
    std::string pem(4096, '\0');
    uint64_t len = pem.size();
    ASSERT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), pem.data(), &len), 0);
    pem.resize(std::strlen(pem.c_str()));
    Pkey key = decode(pem, EVP_PKEY_KEYPAIR, "PEM");
    ASSERT_NE(key, nullptr) << ossl_errors();
    EXPECT_EQ(octets(key.get(), "seed"), seed);
    const std::string back = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo");
    int32_t level = 0;
    Bytes seed2(64);
    ASSERT_EQ(VESK_KEM_import_private_key_pem(back.c_str(), &level, seed2.data()), 0);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(seed2, seed);
  }
  {  // ML-DSA-65: the library's seed-and-expanded layout, and its public key file
    Bytes seed(32, 0x17), pk(1952), sk(4032);
    ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair_internal(pk.data(), sk.data(), seed.data()), 0);
    Bytes both = seed;
    both.insert(both.end(), sk.begin(), sk.end());
    std::string pem(16384, '\0');
    uint64_t len = pem.size();
    ASSERT_EQ(VESK_MLDSA_export_private_key_pem_format(both.data(), both.size(), pem.data(), &len,
                                                       VESK_MLDSA_KEY_FORMAT_BOTH),
              0);
    pem.resize(std::strlen(pem.c_str()));
    Pkey key = decode(pem, EVP_PKEY_KEYPAIR, "PEM");
    ASSERT_NE(key, nullptr) << ossl_errors();
    EXPECT_EQ(octets(key.get(), "pub"), pk);
    EXPECT_EQ(octets(key.get(), "seed"), seed);
    const std::string back = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo");
    Bytes sk2(4032), pk2(1952);
    uint64_t sk_len = sk2.size(), pk_len = pk2.size();
    ASSERT_EQ(
        VESK_MLDSA_import_private_key_pem_format(back.c_str(), sk2.data(), &sk_len, pk2.data(), &pk_len), 0);
    EXPECT_EQ(sk2, sk);
    const std::string spki = encode(key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo");
    Bytes pk3(1952);
    uint64_t pk3_len = pk3.size();
    ASSERT_EQ(VESK_MLDSA_import_public_key_pem(spki.c_str(), pk3.data(), &pk3_len), 0);
    EXPECT_EQ(pk3, pk);
  }
  {  // SLH-DSA-SHAKE-128f
    Pkey key = generate("SLH-DSA-SHAKE-128f");
    ASSERT_NE(key, nullptr);
    const std::string pem = encode(key.get(), EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo");
    Bytes sk(64);
    uint64_t sk_len = sk.size();
    int32_t set = 0;
    ASSERT_EQ(VESK_SLHDSA_import_private_key_pem_ex(pem.c_str(), pem.size(), sk.data(), &sk_len, &set), 0);
    EXPECT_EQ(set, 8);
    EXPECT_EQ(sk, octets(key.get(), "priv"));
    std::string lib(4096, '\0');
    uint64_t len = lib.size();
    ASSERT_EQ(VESK_SLHDSA_export_private_key_pem_ex(8, sk.data(), sk.size(), lib.data(), &len), 0);
    lib.resize(std::strlen(lib.c_str()));
    Pkey back = decode(lib, EVP_PKEY_KEYPAIR, "PEM");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
  }
}

// Key import: a private key that is not its seed's, or a public key that is not the private
// key's, is refused; the size and security queries answer for the set.
TEST(ProviderKeys, ImportChecksAndQueries) {
  Pkey key = generate("ML-DSA-65");
  ASSERT_NE(key, nullptr);
  Bytes seed = octets(key.get(), "seed"), priv = octets(key.get(), "priv"), pub = octets(key.get(), "pub");
  EXPECT_NE(from_data("ML-DSA-65", EVP_PKEY_KEYPAIR, {{"seed", seed}, {"priv", priv}, {"pub", pub}}),
            nullptr);
  Bytes other = priv;
  other[100] ^= 1;
  EXPECT_EQ(from_data("ML-DSA-65", EVP_PKEY_KEYPAIR, {{"seed", seed}, {"priv", other}}), nullptr);
  Bytes other_pub = pub;
  other_pub[5] ^= 1;
  EXPECT_EQ(from_data("ML-DSA-65", EVP_PKEY_KEYPAIR, {{"seed", seed}, {"pub", other_pub}}), nullptr);
  EXPECT_EQ(from_data("ML-DSA-65", EVP_PKEY_KEYPAIR, {{"seed", Bytes(31, 1)}}), nullptr);
  EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 8 * 1952);
  EXPECT_EQ(EVP_PKEY_get_security_bits(key.get()), 192);
  EXPECT_EQ(EVP_PKEY_get_size(key.get()), 3309);

  // ML-KEM: the expanded key must pass the FIPS 203 hash check.
  Pkey kem = generate("ML-KEM-512");
  ASSERT_NE(kem, nullptr);
  Bytes dk = octets(kem.get(), "priv");
  Pkey from_dk = from_data("ML-KEM-512", EVP_PKEY_KEYPAIR, {{"priv", dk}});
  ASSERT_NE(from_dk, nullptr);
  EXPECT_EQ(octets(from_dk.get(), "pub"), octets(kem.get(), "pub"));
  dk[800] ^= 1;  // inside the embedded encapsulation key
  EXPECT_EQ(from_data("ML-KEM-512", EVP_PKEY_KEYPAIR, {{"priv", dk}}), nullptr);
  EXPECT_EQ(EVP_PKEY_get_size(kem.get()), 768);
  ERR_clear_error();
}

std::string as_string(const std::uint8_t *p, uint64_t n) {
  return std::string(reinterpret_cast<const char *>(p), n);
}

// Every private-key layout the library writes (the three standard choices, and ML-DSA's plain
// expanded layout) reads back through the provider; the provider writes the seed choice when the
// key has its seed, else the expandedKey choice, byte for byte as the library does.
TEST(ProviderKeyFiles, EveryPrivateKeyForm) {
  std::uint8_t out[16384];
  {  // ML-KEM-768
    Pkey key = generate("ML-KEM-768");
    ASSERT_NE(key, nullptr);
    const Bytes seed = octets(key.get(), "seed"), dk = octets(key.get(), "priv");
    for (int32_t format :
         {VESK_KEM_KEY_FORMAT_BOTH, VESK_KEM_KEY_FORMAT_SEED, VESK_KEM_KEY_FORMAT_EXPANDED_KEY}) {
      SCOPED_TRACE("ML-KEM format " + std::to_string(format));
      uint64_t len = sizeof(out);
      ASSERT_EQ(VESK_KEM_export_private_key_der_ex(3, format, seed.data(), dk.data(), out, &len), 0);
      Pkey back = decode(as_string(out, len), EVP_PKEY_KEYPAIR, "DER");
      ASSERT_NE(back, nullptr) << ossl_errors();
      EXPECT_EQ(octets(back.get(), "priv"), dk);
      EXPECT_EQ(octets(back.get(), "pub"), octets(key.get(), "pub"));
      EXPECT_EQ(octets(back.get(), "seed"), format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY ? Bytes() : seed);
      // Written back: the seed choice when the seed came along, else the expandedKey choice.
      const int32_t written = format == VESK_KEM_KEY_FORMAT_EXPANDED_KEY ? format : VESK_KEM_KEY_FORMAT_SEED;
      len = sizeof(out);
      ASSERT_EQ(VESK_KEM_export_private_key_der_ex(3, written, seed.data(), dk.data(), out, &len), 0);
      const std::string mine = encode(back.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo");
      EXPECT_EQ(to_hex(Bytes(out, out + len)), to_hex(Bytes(mine.begin(), mine.end())));
    }
  }
  {  // ML-DSA-65
    Pkey key = generate("ML-DSA-65");
    ASSERT_NE(key, nullptr);
    const Bytes seed = octets(key.get(), "seed"), sk = octets(key.get(), "priv");
    Bytes both = seed;
    both.insert(both.end(), sk.begin(), sk.end());
    // format, input (seed-and-expanded or the expanded key alone), whether the file keeps the seed
    const struct {
      int32_t format;
      bool from_both;
      bool has_seed;
    } cases[] = {{VESK_MLDSA_KEY_FORMAT_BOTH, true, true},
                 {VESK_MLDSA_KEY_FORMAT_EXPANDED, true, true},
                 {VESK_MLDSA_KEY_FORMAT_EXPANDED, false, false},
                 {VESK_MLDSA_KEY_FORMAT_SEED, true, true},
                 {VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY, false, false},
                 {VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY, true, false}};
    for (const auto &c : cases) {
      const int32_t format = c.format;
      const bool has_seed = c.has_seed;
      const Bytes &input = c.from_both ? both : sk;
      SCOPED_TRACE("ML-DSA format " + std::to_string(format) +
                   (c.from_both ? " from seed and key" : " from key"));
      uint64_t len = sizeof(out);
      ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(input.data(), input.size(), out, &len, format), 0);
      Pkey back = decode(as_string(out, len), EVP_PKEY_KEYPAIR, "DER");
      ASSERT_NE(back, nullptr) << ossl_errors();
      EXPECT_EQ(octets(back.get(), "priv"), sk);
      EXPECT_EQ(octets(back.get(), "seed"), has_seed ? seed : Bytes());
      // Without the seed the public key is derived from the expanded key.
      EXPECT_EQ(octets(back.get(), "pub"), octets(key.get(), "pub"));
      const int32_t written = has_seed ? VESK_MLDSA_KEY_FORMAT_SEED : VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY;
      len = sizeof(out);
      ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), out, &len, written), 0);
      const std::string mine = encode(back.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo");
      EXPECT_EQ(to_hex(Bytes(out, out + len)), to_hex(Bytes(mine.begin(), mine.end())));
      if (written == VESK_MLDSA_KEY_FORMAT_SEED) {
        EXPECT_EQ(mine.size(), 54u);
      }
    }
  }
}

// Operations from several threads at once on shared and private keys (run under the sanitizers
// too): every result stays right.
TEST(ProviderThreads, ConcurrentOperations) {
  Pkey shared_dsa = generate("ML-DSA-44");
  ASSERT_NE(shared_dsa, nullptr);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        for (const char *alg : {"ML-KEM-768", "X25519MLKEM768"}) {
          Pkey client = generate(alg);
          Pkey server = client ? peer_key(alg, encoded_pub(client.get())) : nullptr;
          Bytes ct(4096), ss(128), ss2(128);
          if (server == nullptr || !encapsulate(server.get(), ct, ss) ||
              !decapsulate(client.get(), ct, ss2) || ss != ss2) {
            ++failures;
          }
        }
        const Bytes msg(64, static_cast<std::uint8_t>(i));
        Bytes sig;
        if (!sign(shared_dsa.get(), msg, sig) || !verify(shared_dsa.get(), msg, sig)) {
          ++failures;
        }
      }
    });
  }
  for (auto &th : threads) {
    th.join();
  }
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace vesk::test
