// The provider's TLS 1.3 groups inside libssl, in process over memory BIOs: one handshake per
// group, the negotiated group checked and application data carried; a server offering only the
// hybrid against a client offering only X25519 fails.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <openssl/tls1.h>

#include "tests/provider/provider_env.h"
#include "tests/provider/tls_pair.h"

namespace vesk::test {
namespace {

struct Group {
  const char *name;
  int id;
};
const Group kGroups[] = {{"X25519MLKEM768", 0x11EC}, {"SecP256r1MLKEM768", 0x11EB}, {"SecP384r1MLKEM1024", 0x11ED},
                         {"MLKEM512", 0x0200},       {"MLKEM768", 0x0201},          {"MLKEM1024", 0x0202}};

// The capability entries load into libssl: a context is created and takes every group name (one
// bad entry would make every SSL_CTX_new fail).
TEST(ProviderTls, GroupsLoadIntoLibssl) {
  SSL_CTX *ctx = SSL_CTX_new_ex(libctx(), nullptr, TLS_method());
  ASSERT_NE(ctx, nullptr) << ossl_errors();
  EXPECT_EQ(SSL_CTX_set1_groups_list(ctx, "X25519MLKEM768:SecP256r1MLKEM768:SecP384r1MLKEM1024:MLKEM512:MLKEM768:"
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

}  // namespace
}  // namespace vesk::test
