// Two TLS 1.3 endpoints in one process over a memory BIO pair: a server with an ECDSA P-256
// certificate and a client, each offering the groups it is given.
#pragma once

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace vesk::test {

struct TlsContexts {
  SSL_CTX *server = nullptr;
  SSL_CTX *client = nullptr;
  EVP_PKEY *key = nullptr;
  X509 *cert = nullptr;

  TlsContexts(const TlsContexts &) = delete;
  TlsContexts &operator=(const TlsContexts &) = delete;
  explicit TlsContexts(OSSL_LIB_CTX *libctx) {
    server = SSL_CTX_new_ex(libctx, nullptr, TLS_server_method());
    client = SSL_CTX_new_ex(libctx, nullptr, TLS_client_method());
    key = EVP_PKEY_Q_keygen(libctx, nullptr, "EC", "P-256");
    cert = X509_new_ex(libctx, nullptr);
    if (server == nullptr || client == nullptr || key == nullptr || cert == nullptr) return;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX_use_certificate(server, cert);
    SSL_CTX_use_PrivateKey(server, key);
    for (SSL_CTX *ctx : {server, client}) {
      SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
      SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
      SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
    }
  }
  ~TlsContexts() {
    SSL_CTX_free(server);
    SSL_CTX_free(client);
    EVP_PKEY_free(key);
    X509_free(cert);
  }
  bool ok() const { return server && client && key && cert; }
  bool set_groups(const char *server_groups, const char *client_groups) {
    return SSL_CTX_set1_groups_list(server, server_groups) == 1 &&
           SSL_CTX_set1_groups_list(client, client_groups) == 1;
  }
};

// One connection: handshake over memory BIOs. handshake() is true when both sides finished.
struct TlsConnection {
  SSL *server = nullptr;
  SSL *client = nullptr;
  bool paired = false;  // both endpoints made and joined (false only when an allocation failed)

  TlsConnection(const TlsConnection &) = delete;
  TlsConnection &operator=(const TlsConnection &) = delete;
  explicit TlsConnection(const TlsContexts &ctx) {
    server = SSL_new(ctx.server);
    client = SSL_new(ctx.client);
    BIO *a = nullptr, *b = nullptr;
    if (server == nullptr || client == nullptr || BIO_new_bio_pair(&a, 0, &b, 0) != 1) return;
    SSL_set_bio(client, a, a);
    SSL_set_bio(server, b, b);
    SSL_set_connect_state(client);
    SSL_set_accept_state(server);
    paired = true;
  }
  ~TlsConnection() {
    SSL_free(server);
    SSL_free(client);
  }
  bool handshake() {
    if (!paired) return false;
    bool client_done = false, server_done = false;
    for (int round = 0; round < 20 && !(client_done && server_done); ++round) {
      if (!client_done) {
        const int r = SSL_do_handshake(client);
        if (r == 1)
          client_done = true;
        else if (SSL_get_error(client, r) != SSL_ERROR_WANT_READ)
          return false;
      }
      if (!server_done) {
        const int r = SSL_do_handshake(server);
        if (r == 1)
          server_done = true;
        else if (SSL_get_error(server, r) != SSL_ERROR_WANT_READ)
          return false;
      }
    }
    return client_done && server_done;
  }
};

}  // namespace vesk::test
