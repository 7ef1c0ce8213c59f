// The provider's TLS 1.3 groups inside libssl, in process over memory BIOs: one handshake per
// group, the negotiated group checked and application data carried; a server offering only the
// hybrid against a client offering only X25519 fails. The TLS-SIGALG entries are read through
// OSSL_PROVIDER_get_capabilities (3.0's libssl never asks for them; 3.2 and later read them).
#include <gtest/gtest.h>
#include <openssl/tls1.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/provider/provider_env.h"
#include "tests/provider/tls_pair.h"

namespace vesk::test {
namespace {

struct Group {
  const char *name;
  int id;
};
const Group kGroups[] = {{"X25519MLKEM768", 0x11EC},     {"SecP256r1MLKEM768", 0x11EB},
                         {"SecP384r1MLKEM1024", 0x11ED}, {"MLKEM512", 0x0200},
                         {"MLKEM768", 0x0201},           {"MLKEM1024", 0x0202}};

// The capability entries load into libssl: a context is created and takes every group name (one
// bad entry would make every SSL_CTX_new fail).
TEST(ProviderTls, GroupsLoadIntoLibssl) {
  SSL_CTX *ctx = SSL_CTX_new_ex(libctx(), nullptr, TLS_method());
  ASSERT_NE(ctx, nullptr) << ossl_errors();
  EXPECT_EQ(SSL_CTX_set1_groups_list(ctx,
                                     "X25519MLKEM768:SecP256r1MLKEM768:SecP384r1MLKEM1024:MLKEM512:MLKEM768:"
                                     "MLKEM1024:X25519"),
            1)
      << ossl_errors();
  EXPECT_NE(SSL_CTX_set1_groups_list(ctx, "NoSuchGroup"), 1);
  ERR_clear_error();
  SSL_CTX_free(ctx);
}

// One capability entry as read back: every parameter's type and value (text, or a number).
struct CapabilityValue {
  unsigned int type;
  std::string text;
  long long number;
  bool operator==(const CapabilityValue &o) const {
    return type == o.type && text == o.text && number == o.number;
  }
};
using CapabilityEntry = std::map<std::string, CapabilityValue>;

int collect_entry(const OSSL_PARAM params[], void *arg) {
  CapabilityEntry entry;
  for (const OSSL_PARAM *p = params; p->key != nullptr; ++p) {
    CapabilityValue v{p->data_type, "", 0};
    const char *text = nullptr;
    unsigned int u = 0;
    int i = 0;
    if (p->data_type == OSSL_PARAM_UTF8_STRING && OSSL_PARAM_get_utf8_string_ptr(p, &text)) {
      v.text = text;
    } else if (p->data_type == OSSL_PARAM_UNSIGNED_INTEGER && OSSL_PARAM_get_uint(p, &u)) {
      v.number = u;
    } else if (p->data_type == OSSL_PARAM_INTEGER && OSSL_PARAM_get_int(p, &i)) {
      v.number = i;
    } else {
      v.text = "(unreadable)";
    }
    entry[p->key] = v;
  }
  static_cast<std::vector<CapabilityEntry> *>(arg)->push_back(entry);
  return 1;
}

CapabilityValue utf8(const char *s) { return {OSSL_PARAM_UTF8_STRING, s, 0}; }
CapabilityValue uint_value(long long n) { return {OSSL_PARAM_UNSIGNED_INTEGER, "", n}; }
CapabilityValue int_value(long long n) { return {OSSL_PARAM_INTEGER, "", n}; }

// Exactly one entry per ML-DSA set, in the parameter names libssl 3.2 and later read (a name it
// does not know makes it drop the entry without a word), TLS 1.3 only. The signature algorithm
// is the set itself, so no separate signature or hash name is given.
TEST(ProviderTls, SigalgCapabilityEntries) {
  std::vector<CapabilityEntry> entries;
  ASSERT_EQ(OSSL_PROVIDER_get_capabilities(ProviderEnv::get().vesk(), "TLS-SIGALG", collect_entry, &entries),
            1)
      << ossl_errors();
  struct Expected {
    const char *iana, *name, *oid;
    long long code_point, bits;
  };
  const Expected sets[] = {{"mldsa44", "ML-DSA-44", "2.16.840.1.101.3.4.3.17", 0x0904, 128},
                           {"mldsa65", "ML-DSA-65", "2.16.840.1.101.3.4.3.18", 0x0905, 192},
                           {"mldsa87", "ML-DSA-87", "2.16.840.1.101.3.4.3.19", 0x0906, 256}};
  ASSERT_EQ(entries.size(), std::size(sets));
  for (std::size_t i = 0; i < std::size(sets); ++i) {
    const Expected &e = sets[i];
    SCOPED_TRACE(e.name);
    const CapabilityEntry expected = {{"tls-sigalg-iana-name", utf8(e.iana)},
                                      {"tls-sigalg-code-point", uint_value(e.code_point)},
                                      {"tls-sigalg-name", utf8(e.name)},
                                      {"tls-sigalg-keytype", utf8(e.name)},
                                      {"tls-sigalg-keytype-oid", utf8(e.oid)},
                                      {"tls-sigalg-sec-bits", uint_value(e.bits)},
                                      {"tls-min-tls", int_value(TLS1_3_VERSION)},
                                      {"tls-max-tls", int_value(0)},
                                      {"tls-min-dtls", int_value(-1)},
                                      {"tls-max-dtls", int_value(-1)}};
    for (const auto &[key, value] : expected) {
      const auto it = entries[i].find(key);
      ASSERT_NE(it, entries[i].end()) << "missing " << key;
      EXPECT_TRUE(it->second == value) << key << ": type " << it->second.type << " text '" << it->second.text
                                       << "' number " << it->second.number;
    }
    EXPECT_EQ(entries[i].size(), expected.size()) << "parameters beyond the expected ones";
  }
  // The signature algorithm each entry names is one this provider implements.
  for (const Expected &e : sets) {
    EVP_SIGNATURE *sig = EVP_SIGNATURE_fetch(libctx(), e.name, "provider=vesk");
    EXPECT_NE(sig, nullptr) << e.name;
    EVP_SIGNATURE_free(sig);
  }
}

class ProviderTlsGroup : public ::testing::TestWithParam<Group> {};

TEST_P(ProviderTlsGroup, HandshakeAndData) {
  const Group &g = GetParam();
  TlsContexts ctx(libctx());
  ASSERT_TRUE(ctx.ok()) << ossl_errors();
  const std::string client_groups = std::string(g.name) + ":X25519";
  ASSERT_TRUE(ctx.set_groups(g.name, client_groups.c_str())) << ossl_errors();
  TlsConnection conn(ctx);
  ASSERT_TRUE(conn.handshake()) << ossl_errors();
  // 3.0 reports a provider group as TLSEXT_nid_unknown | id.
  EXPECT_EQ(SSL_get_negotiated_group(conn.client), TLSEXT_nid_unknown | g.id);
  EXPECT_EQ(SSL_get_negotiated_group(conn.server), TLSEXT_nid_unknown | g.id);
  const char msg[] = "application data over a post-quantum key exchange";
  ASSERT_EQ(SSL_write(conn.client, msg, sizeof(msg)), static_cast<int>(sizeof(msg)));
  char buf[128] = {0};
  ASSERT_EQ(SSL_read(conn.server, buf, sizeof(buf)), static_cast<int>(sizeof(msg)));
  EXPECT_STREQ(buf, msg);
  ASSERT_EQ(SSL_write(conn.server, "reply", 5), 5);
  ASSERT_EQ(SSL_read(conn.client, buf, sizeof(buf)), 5);
  EXPECT_EQ(std::memcmp(buf, "reply", 5), 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, ProviderTlsGroup, ::testing::ValuesIn(kGroups),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProviderTls, NoCommonGroupFails) {
  TlsContexts ctx(libctx());
  ASSERT_TRUE(ctx.ok());
  ASSERT_TRUE(ctx.set_groups("X25519MLKEM768", "X25519"));
  TlsConnection conn(ctx);
  EXPECT_FALSE(conn.handshake());
  ERR_clear_error();
}

// A ClientHello whose key share is malformed (an ML-KEM key failing the modulus check, a point
// off the curve) ends the handshake with an alert from the server, and no ServerHello.
TEST(ProviderTls, MalformedKeyShareEndsWithAlert) {
  struct Case {
    const char *group;
    std::uint8_t id[2];
    std::uint16_t share_len;
    std::size_t at;  // the byte of the share to spoil
    const char *what;
  };
  const Case cases[] = {{"X25519MLKEM768", {0x11, 0xEC}, 1216, 0, "ML-KEM key fails the modulus check"},
                        {"SecP256r1MLKEM768", {0x11, 0xEB}, 1249, 64, "P-256 point off the curve"},
                        {"MLKEM768", {0x02, 0x01}, 1184, 0, "ML-KEM key fails the modulus check"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.group);
    TlsContexts ctx(libctx());
    ASSERT_TRUE(ctx.ok() && ctx.set_groups(c.group, c.group));
    SSL *client = SSL_new(ctx.client), *server = SSL_new(ctx.server);
    BIO *to_server = BIO_new(BIO_s_mem()), *from_client = BIO_new(BIO_s_mem());
    BIO *to_client = BIO_new(BIO_s_mem()), *from_server = BIO_new(BIO_s_mem());
    SSL_set_bio(client, to_client, from_client);
    SSL_set_bio(server, to_server, from_server);
    ASSERT_EQ(SSL_connect(client), -1);  // the ClientHello is written, the client waits
    std::vector<std::uint8_t> hello(BIO_ctrl_pending(from_client));
    ASSERT_EQ(BIO_read(from_client, hello.data(), static_cast<int>(hello.size())),
              static_cast<int>(hello.size()));
    // The key share entry: group id, length, share.
    const std::uint8_t entry[] = {c.id[0], c.id[1], static_cast<std::uint8_t>(c.share_len >> 8),
                                  static_cast<std::uint8_t>(c.share_len)};
    auto it = std::search(hello.begin(), hello.end(), std::begin(entry), std::end(entry));
    ASSERT_NE(it, hello.end());
    const std::size_t share = static_cast<std::size_t>(it - hello.begin()) + 4;
    ASSERT_LE(share + c.share_len, hello.size());
    if (c.at == 0) {
      hello[share] = 0xFF, hello[share + 1] |= 0x0F;  // first coefficient 4095 >= q
    } else {
      hello[share + c.at] ^= 0x01;
    }
    BIO_write(to_server, hello.data(), static_cast<int>(hello.size()));
    EXPECT_EQ(SSL_accept(server), -1);
    EXPECT_EQ(SSL_get_error(server, -1), SSL_ERROR_SSL) << c.what;
    std::vector<std::uint8_t> reply(BIO_ctrl_pending(from_server));
    if (!reply.empty()) {
      BIO_read(from_server, reply.data(), static_cast<int>(reply.size()));
    }
    ASSERT_FALSE(reply.empty()) << "no alert sent";
    EXPECT_EQ(reply[0], 0x15) << "the server's first record is not an alert";  // no ServerHello
    SSL_free(client);
    SSL_free(server);
    ERR_clear_error();
  }
}

}  // namespace
}  // namespace vesk::test
