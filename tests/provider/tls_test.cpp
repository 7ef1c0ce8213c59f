// The provider's TLS 1.3 groups inside libssl, in process over memory BIOs: one handshake per
// group, the negotiated group checked and application data carried; a server offering only the
// hybrid against a client offering only X25519 fails.
#include <gtest/gtest.h>
#include <openssl/tls1.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    if (!reply.empty()) BIO_read(from_server, reply.data(), static_cast<int>(reply.size()));
    ASSERT_FALSE(reply.empty()) << "no alert sent";
    EXPECT_EQ(reply[0], 0x15) << "the server's first record is not an alert";  // no ServerHello
    SSL_free(client);
    SSL_free(server);
    ERR_clear_error();
  }
}

}  // namespace
}  // namespace vesk::test
