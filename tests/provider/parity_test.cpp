// The provider where OpenSSL 3.5's built-in algorithms set what users expect: the algorithm names
// 3.5 accepts, its private-key form settings, its key text layout, and the X448MLKEM1024 hybrid KEM with its
// shares and secret laid out as 3.5 lays them out (ML-KEM part first, then X448), checked against ML-KEM-1024
// and X448 computed apart.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/provider/provider_env.h"
#include "tests/support/vectors.h"

namespace vesk::test {
namespace {

// ---- Names -------------------------------------------------------------------------------------

struct Alias {
  const char *alias;
  const char *name;
  int operation;  // OSSL_OP_KEM or OSSL_OP_SIGNATURE
};
const Alias kAliases[] = {
    {"id-alg-ml-kem-512", "ML-KEM-512", OSSL_OP_KEM},
    {"id-alg-ml-kem-768", "ML-KEM-768", OSSL_OP_KEM},
    {"id-alg-ml-kem-1024", "ML-KEM-1024", OSSL_OP_KEM},
    {"id-ml-dsa-44", "ML-DSA-44", OSSL_OP_SIGNATURE},
    {"id-ml-dsa-65", "ML-DSA-65", OSSL_OP_SIGNATURE},
    {"id-ml-dsa-87", "ML-DSA-87", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-128s", "SLH-DSA-SHA2-128s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-128f", "SLH-DSA-SHA2-128f", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-192s", "SLH-DSA-SHA2-192s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-192f", "SLH-DSA-SHA2-192f", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-256s", "SLH-DSA-SHA2-256s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-sha2-256f", "SLH-DSA-SHA2-256f", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-128s", "SLH-DSA-SHAKE-128s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-128f", "SLH-DSA-SHAKE-128f", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-192s", "SLH-DSA-SHAKE-192s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-192f", "SLH-DSA-SHAKE-192f", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-256s", "SLH-DSA-SHAKE-256s", OSSL_OP_SIGNATURE},
    {"id-slh-dsa-shake-256f", "SLH-DSA-SHAKE-256f", OSSL_OP_SIGNATURE},
};

// Every alias fetches the key manager and the operation of its algorithm, and no other.
TEST(ProviderNames, OpenSsl35AliasesFetchTheirAlgorithm) {
  for (const Alias &a : kAliases) {
    SCOPED_TRACE(a.alias);
    EVP_KEYMGMT *km = EVP_KEYMGMT_fetch(libctx(), a.alias, "provider=vesk");
    ASSERT_NE(km, nullptr) << ossl_errors();
    EXPECT_TRUE(EVP_KEYMGMT_is_a(km, a.name));
    EXPECT_STREQ(EVP_KEYMGMT_get0_name(km), a.name);
    EVP_KEYMGMT_free(km);
    if (a.operation == OSSL_OP_KEM) {
      EVP_KEM *kem = EVP_KEM_fetch(libctx(), a.alias, "provider=vesk");
      ASSERT_NE(kem, nullptr);
      EXPECT_TRUE(EVP_KEM_is_a(kem, a.name));
      EVP_KEM_free(kem);
    } else {
      EVP_SIGNATURE *sig = EVP_SIGNATURE_fetch(libctx(), a.alias, "provider=vesk");
      ASSERT_NE(sig, nullptr);
      EXPECT_TRUE(EVP_SIGNATURE_is_a(sig, a.name));
      EVP_SIGNATURE_free(sig);
    }
  }
  // A key made under an alias is a key of the algorithm.
  for (const char *alias : {"id-alg-ml-kem-768", "id-ml-dsa-44"}) {
    Pkey key = generate(alias);
    ASSERT_NE(key, nullptr) << alias;
    EXPECT_TRUE(EVP_PKEY_is_a(key.get(), alias));
    EXPECT_TRUE(EVP_PKEY_is_a(key.get(), alias[3] == 'a' ? "ML-KEM-768" : "ML-DSA-44"));
  }
}

Bytes cat(const Bytes &a, const Bytes &b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// ---- Private-key forms ---------------------------------------------------------------------------

// A PrivateKeyInfo in DER, with the encoder parameter `name` set to `list` when name is given.
// Empty when the parameter is refused or the key cannot be written.
Bytes pki_der(EVP_PKEY *key, const char *name = nullptr, const char *list = nullptr) {
  OSSL_ENCODER_CTX *ctx =
      OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo", nullptr);
  OSSL_PARAM params[] = {OSSL_PARAM_construct_end(), OSSL_PARAM_construct_end()};
  if (name != nullptr) {
    params[0] = OSSL_PARAM_construct_utf8_string(name, const_cast<char *>(list), 0);
  }
  unsigned char *data = nullptr;
  std::size_t len = 0;
  const bool ok = ctx != nullptr && OSSL_ENCODER_CTX_get_num_encoders(ctx) > 0 &&
                  OSSL_ENCODER_CTX_set_params(ctx, params) == 1 &&
                  OSSL_ENCODER_to_data(ctx, &data, &len) == 1;
  OSSL_ENCODER_CTX_free(ctx);
  Bytes out = ok ? Bytes(data, data + len) : Bytes();
  OPENSSL_free(data);
  ERR_clear_error();
  return out;
}

Pkey pki_decode(OSSL_LIB_CTX *lib, const Bytes &der) {
  EVP_PKEY *key = nullptr;
  OSSL_DECODER_CTX *ctx =
      OSSL_DECODER_CTX_new_for_pkey(&key, "DER", "PrivateKeyInfo", nullptr, EVP_PKEY_KEYPAIR, lib, nullptr);
  const unsigned char *p = der.data();
  std::size_t len = der.size();
  const bool ok = ctx != nullptr && OSSL_DECODER_from_data(ctx, &p, &len) == 1;
  OSSL_DECODER_CTX_free(ctx);
  ERR_clear_error();
  if (!ok) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return Pkey(key);
}

// The contents of the privateKey OCTET STRING.
Bytes inner_key(const Bytes &der) {
  const unsigned char *p = der.data();
  PKCS8_PRIV_KEY_INFO *p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
  const unsigned char *inner = nullptr;
  int n = 0;
  Bytes out;
  if (p8 != nullptr && PKCS8_pkey_get0(nullptr, &inner, &n, nullptr, p8) == 1) {
    out.assign(inner, inner + n);
  }
  PKCS8_PRIV_KEY_INFO_free(p8);
  return out;
}

// A DER tag and length (short or two-byte form), then the contents.
Bytes tlv(std::uint8_t tag, const Bytes &body) {
  const std::size_t n = body.size();
  const Bytes header =
      n < 128 ? Bytes{tag, static_cast<std::uint8_t>(n)}
              : Bytes{tag, 0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  return cat(header, body);
}

struct FormCase {
  const char *list;
  const char *form;  // what the list gives for a key with its seed
};
const FormCase kFormLists[] = {
    {"seed-only", "seed-only"},           {"priv-only", "priv-only"}, {"seed-priv", "seed-priv"},
    {"bare-seed", "bare-seed"},           {"bare-priv", "bare-priv"}, {"oqskeypair, BARE-PRIV", "bare-priv"},
    {"priv-only seed-only", "priv-only"},
};

Bytes expected_inner(const std::string &form, const Bytes &seed, const Bytes &priv) {
  if (form == "seed-only") {
    return tlv(0x80, seed);
  }
  if (form == "priv-only") {
    return tlv(0x04, priv);
  }
  if (form == "seed-priv") {
    return tlv(0x30, cat(tlv(0x04, seed), tlv(0x04, priv)));
  }
  return form == "bare-seed" ? seed : priv;
}

// ml-kem.output_formats and ml-dsa.output_formats on the encoder: each list writes its first form
// the key can give, byte for byte; the standard choices read back to the same key; a key without
// its seed moves on to a form without it; a list naming no known form is refused.
TEST(ProviderKeyForms, EncoderParameterChoosesTheForm) {
  for (const auto &[alg, param] :
       {std::pair{"ML-KEM-768", "ml-kem.output_formats"}, std::pair{"ML-DSA-65", "ml-dsa.output_formats"}}) {
    SCOPED_TRACE(alg);
    Pkey key = generate(alg);
    ASSERT_NE(key, nullptr);
    const Bytes seed = octets(key.get(), "seed"), priv = octets(key.get(), OSSL_PKEY_PARAM_PRIV_KEY);
    ASSERT_FALSE(seed.empty());
    EXPECT_EQ(to_hex(inner_key(pki_der(key.get()))), to_hex(tlv(0x80, seed))) << "default: seed-only";
    for (const FormCase &c : kFormLists) {
      SCOPED_TRACE(c.list);
      const Bytes der = pki_der(key.get(), param, c.list);
      ASSERT_FALSE(der.empty());
      EXPECT_EQ(to_hex(inner_key(der)), to_hex(expected_inner(c.form, seed, priv)));
      if (std::string(c.form).rfind("bare", 0) == 0) {
        continue;  // the decoder's bare forms are not here
      }
      Pkey back = pki_decode(libctx(), der);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(to_hex(octets(back.get(), OSSL_PKEY_PARAM_PRIV_KEY)), to_hex(priv));
    }
    // The other family's setting leaves this one alone.
    const char *other = param[3] == 'k' ? "ml-dsa.output_formats" : "ml-kem.output_formats";
    EXPECT_EQ(to_hex(inner_key(pki_der(key.get(), other, "priv-only"))), to_hex(tlv(0x80, seed)));
    // Without its seed, a key skips the seed forms, and fails when only those are listed.
    Pkey no_seed = from_data(alg, EVP_PKEY_KEYPAIR, {{OSSL_PKEY_PARAM_PRIV_KEY, priv}});
    ASSERT_NE(no_seed, nullptr) << ossl_errors();
    EXPECT_EQ(to_hex(inner_key(pki_der(no_seed.get()))), to_hex(tlv(0x04, priv)));
    EXPECT_EQ(to_hex(inner_key(pki_der(no_seed.get(), param, "bare-seed, seed-only, bare-priv"))),
              to_hex(priv));
    EXPECT_TRUE(pki_der(no_seed.get(), param, "seed-only, seed-priv").empty());
    for (const char *bad : {"seed-only, pem", "", " , ", "seed"}) {
      EXPECT_TRUE(pki_der(key.get(), param, bad).empty()) << bad;
    }
  }
}

// A library context whose configuration file loads the provider with the given settings in its
// section (and the default provider beside it); null when the configuration does not load.
struct LibCtxDeleter {
  void operator()(OSSL_LIB_CTX *c) const { OSSL_LIB_CTX_free(c); }
};
using LibCtx = std::unique_ptr<OSSL_LIB_CTX, LibCtxDeleter>;  // declared before its keys, freed after

LibCtx configured_libctx(const std::string &settings) {
  const std::string path =
      ::testing::TempDir() + "vesk_forms_" + std::to_string(std::hash<std::string>{}(settings)) + ".cnf";
  std::ofstream(path) << "openssl_conf = init\n[init]\nproviders = providers\n[providers]\n"
                         "vesk = vesk_section\ndefault = default_section\n[vesk_section]\nmodule = "
                      << VESK_PROVIDER_DIR << "/vesk.so\nactivate = 1\n"
                      << settings << "[default_section]\nactivate = 1\n";
  OSSL_LIB_CTX *lib = OSSL_LIB_CTX_new();
  const bool ok = lib != nullptr && OSSL_LIB_CTX_load_config(lib, path.c_str()) == 1;
  std::remove(path.c_str());
  ERR_clear_error();
  if (!ok) {
    OSSL_LIB_CTX_free(lib);
    return nullptr;
  }
  return LibCtx(lib);
}

Pkey generate_in(OSSL_LIB_CTX *lib, const char *alg) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(lib, alg, "provider=vesk"));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_keygen(ctx.get(), &key) <= 0) {
    return nullptr;
  }
  return Pkey(key);
}

// The eight settings in the provider's configuration section, with OpenSSL 3.5's names and
// meanings: output order, accepted input forms, whether seeds are kept, and whether a file holding
// both parts is loaded from its seed.
TEST(ProviderKeyForms, ConfigurationSettings) {
  const LibCtx owner = configured_libctx(
      "ml-kem.output_formats = seed-priv priv-only\n"
      "ml-kem.input_formats = seed-priv, priv-only\n"
      "ml-kem.prefer_seed = no\n"
      "ml-kem.retain_seed = yes\n"
      "ml-dsa.retain_seed = false\n"
      "ml-dsa.output_formats = seed-only, bare-priv\n"
      "ml-dsa.input_formats = seed-only seed-priv priv-only bare-seed bare-priv\n"
      "ml-dsa.prefer_seed = 1\n");
  OSSL_LIB_CTX *lib = owner.get();
  ASSERT_NE(lib, nullptr);
  // ML-KEM: generated keys are written seed-priv.
  Pkey kem = generate_in(lib, "ML-KEM-768");
  ASSERT_NE(kem, nullptr);
  const Bytes kem_seed = octets(kem.get(), "seed"), kem_priv = octets(kem.get(), OSSL_PKEY_PARAM_PRIV_KEY);
  EXPECT_EQ(to_hex(inner_key(pki_der(kem.get()))), to_hex(expected_inner("seed-priv", kem_seed, kem_priv)));
  // A seed-only file is not among the input forms; seed-priv and priv-only are.
  Pkey plain = generate("ML-KEM-768");
  const Bytes seed_only = pki_der(plain.get());
  EXPECT_EQ(pki_decode(lib, seed_only), nullptr);
  EXPECT_NE(pki_decode(libctx(), seed_only), nullptr);
  EXPECT_NE(pki_decode(lib, pki_der(plain.get(), "ml-kem.output_formats", "priv-only")), nullptr);
  // prefer_seed off: a seed-priv file gives the key of its expanded part, without the seed, so it is
  // written back priv-only.
  Pkey loaded = pki_decode(lib, pki_der(plain.get(), "ml-kem.output_formats", "seed-priv"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(octets(loaded.get(), "seed").empty());
  EXPECT_EQ(octets(loaded.get(), OSSL_PKEY_PARAM_PRIV_KEY), octets(plain.get(), OSSL_PKEY_PARAM_PRIV_KEY));
  EXPECT_EQ(to_hex(inner_key(pki_der(loaded.get()))),
            to_hex(tlv(0x04, octets(plain.get(), OSSL_PKEY_PARAM_PRIV_KEY))));
  // ML-DSA: retain_seed off drops the seed of generated and decoded keys, so seed-only cannot be
  // written and the list falls to bare-priv.
  Pkey dsa = generate_in(lib, "ML-DSA-44");
  ASSERT_NE(dsa, nullptr);
  EXPECT_TRUE(octets(dsa.get(), "seed").empty());
  EXPECT_EQ(to_hex(inner_key(pki_der(dsa.get()))), to_hex(octets(dsa.get(), OSSL_PKEY_PARAM_PRIV_KEY)));
  Pkey dsa_plain = generate("ML-DSA-44");
  Pkey dsa_loaded = pki_decode(lib, pki_der(dsa_plain.get()));
  ASSERT_NE(dsa_loaded, nullptr);
  EXPECT_TRUE(octets(dsa_loaded.get(), "seed").empty());
}

// A malformed value keeps the provider from loading: no key is then written in a form nobody
// asked for. 3.5's sixth form is accepted in a list and ignored.
TEST(ProviderKeyForms, MalformedSettingsStopTheProvider) {
  for (const char *setting : {"ml-kem.retain_seed = maybe\n", "ml-dsa.output_formats = seed-only, der\n",
                              "ml-kem.input_formats = ,\n", "ml-dsa.prefer_seed = 2\n"}) {
    SCOPED_TRACE(setting);
    const LibCtx lib = configured_libctx(setting);
    EVP_KEYMGMT *km = lib == nullptr ? nullptr : EVP_KEYMGMT_fetch(lib.get(), "ML-KEM-768", "provider=vesk");
    EXPECT_EQ(km, nullptr);
    EVP_KEYMGMT_free(km);
  }
  const LibCtx lib = configured_libctx("ml-kem.output_formats = oqskeypair, priv-only\n");
  ASSERT_NE(lib, nullptr);
  Pkey kem = generate_in(lib.get(), "ML-KEM-512");
  ASSERT_NE(kem, nullptr);
  EXPECT_EQ(inner_key(pki_der(kem.get())).size(), 4u + 1632u);
  ERR_clear_error();
}

// ---- Text ---------------------------------------------------------------------------------------

std::string key_text(EVP_PKEY *key, int selection) {
  OSSL_ENCODER_CTX *ctx = OSSL_ENCODER_CTX_new_for_pkey(key, selection, "TEXT", nullptr, nullptr);
  unsigned char *data = nullptr;
  std::size_t len = 0;
  const bool ok = ctx != nullptr && OSSL_ENCODER_to_data(ctx, &data, &len) == 1;
  OSSL_ENCODER_CTX_free(ctx);
  std::string out = ok ? std::string(reinterpret_cast<char *>(data), len) : std::string();
  OPENSSL_free(data);
  return out;
}

// The text as OpenSSL prints labelled buffers: a title line, then per block "label:" and lines of
// four spaces and up to 15 colon-separated hex bytes (a colon after every byte but the block's
// last). Returns the title and the blocks in order; a line of any other shape fails the test.
std::pair<std::string, std::vector<std::pair<std::string, Bytes>>> parse_text(const std::string &text) {
  std::pair<std::string, std::vector<std::pair<std::string, Bytes>>> out;
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    EXPECT_NE(end, std::string::npos) << "unterminated line";
    if (end == std::string::npos) {
      break;
    }
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      out.first = line;
      first = false;
    } else if (line.rfind("    ", 0) != 0) {
      EXPECT_EQ(line.back(), ':') << line;
      out.second.emplace_back(line.substr(0, line.size() - 1), Bytes());
    } else {
      EXPECT_FALSE(out.second.empty());
      if (out.second.empty()) {
        break;
      }
      Bytes &block = out.second.back().second;
      const std::string hex = line.substr(4);
      const bool last_line = text.compare(pos, 4, "    ") != 0;
      // 15 bytes "xx:" on every line but the block's last, which has no colon after its last byte.
      EXPECT_EQ(hex.size() % 3, last_line ? 2u : 0u) << line;
      EXPECT_TRUE(last_line ? hex.size() <= 15 * 3 - 1 : hex.size() == 15 * 3) << line;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 3) {
        block.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        if (i + 2 < hex.size()) {
          EXPECT_EQ(hex[i + 2], ':') << line;
        }
      }
    }
  }
  return out;
}

struct TextCase {
  const char *alg;
  std::vector<std::pair<const char *, const char *>> priv_blocks;  // label, key parameter
  std::vector<std::pair<const char *, const char *>> pub_blocks;
};

// The layout and labels of OpenSSL 3.5's own text output for each family, and every block holding
// exactly the key's bytes.
TEST(ProviderText, OpenSsl35LayoutAndLabels) {
  const TextCase cases[] = {
      {"ML-KEM-768", {{"seed", "seed"}, {"dk", "priv"}, {"ek", "pub"}}, {{"ek", "pub"}}},
      {"ML-DSA-44", {{"seed", "seed"}, {"priv", "priv"}, {"pub", "pub"}}, {{"pub", "pub"}}},
      {"SLH-DSA-SHAKE-128f", {{"priv", "priv"}, {"pub", "pub"}}, {{"pub", "pub"}}},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.alg);
    Pkey key = generate(c.alg);
    ASSERT_NE(key, nullptr);
    for (const bool priv : {true, false}) {
      const std::string text = key_text(key.get(), priv ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY);
      const auto [title, blocks] = parse_text(text);
      EXPECT_EQ(title, std::string(c.alg) + (priv ? " Private-Key:" : " Public-Key:"));
      const auto &want = priv ? c.priv_blocks : c.pub_blocks;
      ASSERT_EQ(blocks.size(), want.size()) << text.substr(0, 400);
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(blocks[i].first, want[i].first);
        EXPECT_EQ(to_hex(blocks[i].second), to_hex(octets(key.get(), want[i].second))) << want[i].first;
      }
    }
  }
}

// ---- Hybrid KEM layout -----------------------------------------------------------------------

Bytes raw_pub(EVP_PKEY *key) {
  Bytes out(128);
  std::size_t len = out.size();
  if (EVP_PKEY_get_raw_public_key(key, out.data(), &len) != 1) {
    return {};
  }
  out.resize(len);
  return out;
}

// Encapsulation to `key`: the ciphertext, and the secret in *ss. Empty on failure.
Bytes encaps_to(EVP_PKEY *key, Bytes *ss) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t ct_len = 0, ss_len = 0;
  if (ctx == nullptr || EVP_PKEY_encapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_encapsulate(ctx.get(), nullptr, &ct_len, nullptr, &ss_len) <= 0) {
    return {};
  }
  Bytes ct(ct_len);
  ss->resize(ss_len);
  if (EVP_PKEY_encapsulate(ctx.get(), ct.data(), &ct_len, ss->data(), &ss_len) <= 0) {
    return {};
  }
  ct.resize(ct_len);
  ss->resize(ss_len);
  return ct;
}

Bytes decaps_with(EVP_PKEY *key, const Bytes &ct) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t len = 0;
  if (ctx == nullptr || EVP_PKEY_decapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_decapsulate(ctx.get(), nullptr, &len, ct.data(), ct.size()) <= 0) {
    return {};
  }
  Bytes ss(len);
  if (EVP_PKEY_decapsulate(ctx.get(), ss.data(), &len, ct.data(), ct.size()) <= 0) {
    return {};
  }
  ss.resize(len);
  return ss;
}

Bytes x_derive(EVP_PKEY *own, const char *curve, const Bytes &peer_pub) {
  Pkey peer(EVP_PKEY_new_raw_public_key_ex(libctx(), curve, nullptr, peer_pub.data(), peer_pub.size()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), own, nullptr));
  std::size_t len = 0;
  if (peer == nullptr || ctx == nullptr || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) <= 0 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &len) <= 0) {
    return {};
  }
  Bytes out(len);
  if (EVP_PKEY_derive(ctx.get(), out.data(), &len) <= 0) {
    return {};
  }
  out.resize(len);
  return out;
}

struct Hybrid {
  const char *name, *mlkem, *curve;
  std::size_t x_len;   // the classical share and secret
  std::size_t kem_ct;  // the ML-KEM ciphertext
};
const Hybrid kMontgomeryHybrids[] = {
    {"X25519MLKEM768", "ML-KEM-768", "X25519", 32, 1088},
    {"X448MLKEM1024", "ML-KEM-1024", "X448", 56, 1568},
};

class ProviderHybridLayout : public ::testing::TestWithParam<Hybrid> {};

// The server side: the client's share is ML-KEM's encapsulation key then the X share; the
// ciphertext is ML-KEM's ciphertext then the server's X share; the secret ML-KEM's secret then
// the X secret. Both parts are recomputed apart, with ML-KEM alone and X25519/X448 from the
// default provider.
TEST_P(ProviderHybridLayout, EncapsulationIsMlKemThenEcdh) {
  const Hybrid &h = GetParam();
  Pkey kem = generate(h.mlkem);
  Pkey x(EVP_PKEY_Q_keygen(libctx(), "provider=default", h.curve));
  ASSERT_NE(kem, nullptr);
  ASSERT_NE(x, nullptr) << ossl_errors();
  const Bytes kem_pub = octets(kem.get(), OSSL_PKEY_PARAM_PUB_KEY);
  const Bytes share = cat(kem_pub, raw_pub(x.get()));
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_name(libctx(), h.name, nullptr));
  EVP_PKEY *raw = nullptr;
  ASSERT_TRUE(pctx != nullptr && EVP_PKEY_paramgen_init(pctx.get()) > 0 &&
              EVP_PKEY_paramgen(pctx.get(), &raw) > 0)
      << ossl_errors();
  Pkey server(raw);
  ASSERT_EQ(EVP_PKEY_set1_encoded_public_key(server.get(), share.data(), share.size()), 1) << ossl_errors();
  Bytes ss;
  const Bytes ct = encaps_to(server.get(), &ss);
  ASSERT_EQ(ct.size(), h.kem_ct + h.x_len);
  ASSERT_EQ(ss.size(), 32 + h.x_len);
  const auto split = ct.begin() + static_cast<long>(h.kem_ct);
  const Bytes kem_ss = decaps_with(kem.get(), Bytes(ct.begin(), split));
  const Bytes x_ss = x_derive(x.get(), h.curve, Bytes(split, ct.end()));
  ASSERT_EQ(kem_ss.size(), 32u);
  ASSERT_EQ(x_ss.size(), h.x_len);
  EXPECT_EQ(to_hex(ss), to_hex(cat(kem_ss, x_ss)));
}

// The client side: a ciphertext made apart, ML-KEM to the first part of the client's share and
// an ephemeral X key against its last part, decapsulates to the two secrets in that order.
TEST_P(ProviderHybridLayout, DecapsulationIsMlKemThenEcdh) {
  const Hybrid &h = GetParam();
  Pkey client = generate(h.name);
  ASSERT_NE(client, nullptr) << ossl_errors();
  unsigned char *p = nullptr;
  const std::size_t n = EVP_PKEY_get1_encoded_public_key(client.get(), &p);
  const Bytes share(p, p + n);
  OPENSSL_free(p);
  ASSERT_GT(share.size(), h.x_len);
  const Bytes kem_pub(share.begin(), share.end() - static_cast<long>(h.x_len));
  const Bytes x_pub(share.end() - static_cast<long>(h.x_len), share.end());
  Pkey kem = from_data(h.mlkem, EVP_PKEY_PUBLIC_KEY, {{OSSL_PKEY_PARAM_PUB_KEY, kem_pub}});
  ASSERT_NE(kem, nullptr) << ossl_errors();
  Bytes kem_ss;
  const Bytes kem_ct = encaps_to(kem.get(), &kem_ss);
  Pkey eph(EVP_PKEY_Q_keygen(libctx(), "provider=default", h.curve));
  ASSERT_NE(eph, nullptr);
  const Bytes x_ss = x_derive(eph.get(), h.curve, x_pub);
  ASSERT_EQ(x_ss.size(), h.x_len);
  const Bytes ss = decaps_with(client.get(), cat(kem_ct, raw_pub(eph.get())));
  EXPECT_EQ(to_hex(ss), to_hex(cat(kem_ss, x_ss)));
  // The X part is checked: a share of the wrong X length is refused.
  const Bytes shorter(share.begin(), share.end() - 1);
  PkeyCtx pctx(EVP_PKEY_CTX_new_from_name(libctx(), h.name, nullptr));
  EVP_PKEY *raw = nullptr;
  ASSERT_TRUE(EVP_PKEY_paramgen_init(pctx.get()) > 0 && EVP_PKEY_paramgen(pctx.get(), &raw) > 0);
  Pkey server(raw);
  EXPECT_NE(EVP_PKEY_set1_encoded_public_key(server.get(), shorter.data(), shorter.size()), 1);
  ERR_clear_error();
}

INSTANTIATE_TEST_SUITE_P(Hybrids, ProviderHybridLayout, ::testing::ValuesIn(kMontgomeryHybrids),
                         [](const auto &info) { return std::string(info.param.name); });

// X448MLKEM1024 is a KEM only: no TLS group carries it (it has no code point).
TEST(ProviderHybridLayout, X448HybridIsNoTlsGroup) {
  EVP_KEM *kem = EVP_KEM_fetch(libctx(), "X448MLKEM1024", "provider=vesk");
  ASSERT_NE(kem, nullptr);
  EVP_KEM_free(kem);
  OSSL_PROVIDER *prov = OSSL_PROVIDER_load(libctx(), "vesk");
  ASSERT_NE(prov, nullptr);
  std::string groups;
  OSSL_PROVIDER_get_capabilities(
      prov, "TLS-GROUP",
      [](const OSSL_PARAM params[], void *arg) {
        const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, OSSL_CAPABILITY_TLS_GROUP_NAME);
        const char *name = nullptr;
        if (p != nullptr && OSSL_PARAM_get_utf8_string_ptr(p, &name)) {
          *static_cast<std::string *>(arg) += name;
        }
        *static_cast<std::string *>(arg) += ' ';
        return 1;
      },
      &groups);
  OSSL_PROVIDER_unload(prov);
  EXPECT_NE(groups.find("X25519MLKEM768 "), std::string::npos) << groups;
  EXPECT_EQ(groups.find("X448"), std::string::npos) << groups;
}

}  // namespace
}  // namespace vesk::test
