// The provider where OpenSSL 3.5's built-in algorithms set what users expect: the algorithm names
// 3.5 accepts, its key text layout, and the X448MLKEM1024 hybrid KEM with its shares and secret laid out
// as 3.5 lays them out (ML-KEM part first, then X448), checked against ML-KEM-1024 and X448 computed apart.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>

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
    if (end == std::string::npos) break;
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
      if (out.second.empty()) break;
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
  if (EVP_PKEY_get_raw_public_key(key, out.data(), &len) != 1) return {};
  out.resize(len);
  return out;
}

Bytes cat(const Bytes &a, const Bytes &b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Encapsulation to `key`: the ciphertext, and the secret in *ss. Empty on failure.
Bytes encaps_to(EVP_PKEY *key, Bytes *ss) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t ct_len = 0, ss_len = 0;
  if (ctx == nullptr || EVP_PKEY_encapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_encapsulate(ctx.get(), nullptr, &ct_len, nullptr, &ss_len) <= 0)
    return {};
  Bytes ct(ct_len);
  ss->resize(ss_len);
  if (EVP_PKEY_encapsulate(ctx.get(), ct.data(), &ct_len, ss->data(), &ss_len) <= 0) return {};
  ct.resize(ct_len);
  ss->resize(ss_len);
  return ct;
}

Bytes decaps_with(EVP_PKEY *key, const Bytes &ct) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t len = 0;
  if (ctx == nullptr || EVP_PKEY_decapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_decapsulate(ctx.get(), nullptr, &len, ct.data(), ct.size()) <= 0)
    return {};
  Bytes ss(len);
  if (EVP_PKEY_decapsulate(ctx.get(), ss.data(), &len, ct.data(), ct.size()) <= 0) return {};
  ss.resize(len);
  return ss;
}

Bytes x_derive(EVP_PKEY *own, const char *curve, const Bytes &peer_pub) {
  Pkey peer(EVP_PKEY_new_raw_public_key_ex(libctx(), curve, nullptr, peer_pub.data(), peer_pub.size()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), own, nullptr));
  std::size_t len = 0;
  if (peer == nullptr || ctx == nullptr || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) <= 0 || EVP_PKEY_derive(ctx.get(), nullptr, &len) <= 0)
    return {};
  Bytes out(len);
  if (EVP_PKEY_derive(ctx.get(), out.data(), &len) <= 0) return {};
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
        if (p != nullptr && OSSL_PARAM_get_utf8_string_ptr(p, &name))
          *static_cast<std::string *>(arg) += name;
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
