// Two TLS 1.3 endpoints in one process over a memory BIO pair: a server with an ECDSA P-256
// certificate (self-signed, not checked by the client) or with a certificate of another
// signature algorithm issued by a CA of the same algorithm, which the client checks (the chain
// and the handshake signature), and a client, each offering the groups it is given.
#pragma once

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace vesk::test {

// A certificate for key with the common name given, issued (and signed with a digest for a
// classical key, without one otherwise) by issuer_key under the name of issuer, or self-signed
// when issuer is null; a CA certificate carries basicConstraints CA:TRUE. Null on failure.
inline X509 *make_certificate(OSSL_LIB_CTX *libctx, EVP_PKEY *key, const char *cn, long serial, bool ca,
                              X509 *issuer, EVP_PKEY *issuer_key, const EVP_MD *md) {
  X509 *cert = X509_new_ex(libctx, nullptr);
  if (cert == nullptr) {
    return nullptr;
  }
  X509_NAME *name = X509_get_subject_name(cert);
  bool ok = X509_set_version(cert, X509_VERSION_3) == 1 &&
            ASN1_INTEGER_set(X509_get_serialNumber(cert), serial) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(cert), 0) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert), 86400) != nullptr && X509_set_pubkey(cert, key) == 1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn),
                                       -1, -1, 0) == 1 &&
            X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1;
  if (ok && ca) {
    BASIC_CONSTRAINTS *bc = BASIC_CONSTRAINTS_new();
    if (bc != nullptr) {
      bc->ca = 1;
    }
    ok = bc != nullptr && X509_add1_ext_i2d(cert, NID_basic_constraints, bc, 1, X509V3_ADD_DEFAULT) == 1;
    BASIC_CONSTRAINTS_free(bc);
  }
  if (!ok || X509_sign(cert, issuer_key != nullptr ? issuer_key : key, md) <= 0) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

struct TlsContexts {
  SSL_CTX *server = nullptr;
  SSL_CTX *client = nullptr;
  EVP_PKEY *key = nullptr;
  X509 *cert = nullptr;
  EVP_PKEY *ca_key = nullptr;  // the issuer's key and certificate of a chain
  X509 *ca = nullptr;

  TlsContexts(const TlsContexts &) = delete;
  TlsContexts &operator=(const TlsContexts &) = delete;
  // A P-256 server certificate, or with signature_algorithm (a key type of the library context
  // such as "ML-DSA-65") a server certificate of that type issued by a CA of that type, whose
  // certificate the client trusts: every handshake then verifies the chain and the server's
  // handshake signature.
  explicit TlsContexts(OSSL_LIB_CTX *libctx, const char *signature_algorithm = nullptr) {
    server = SSL_CTX_new_ex(libctx, nullptr, TLS_server_method());
    client = SSL_CTX_new_ex(libctx, nullptr, TLS_client_method());
    if (server == nullptr || client == nullptr) {
      return;
    }
    if (signature_algorithm == nullptr) {
      key = EVP_PKEY_Q_keygen(libctx, nullptr, "EC", "P-256");
      if (key == nullptr) {
        return;
      }
      cert = make_certificate(libctx, key, "localhost", 1, false, nullptr, nullptr, EVP_sha256());
    } else {
      ca_key = EVP_PKEY_Q_keygen(libctx, nullptr, signature_algorithm);
      key = EVP_PKEY_Q_keygen(libctx, nullptr, signature_algorithm);
      if (ca_key == nullptr || key == nullptr) {
        return;
      }
      ca = make_certificate(libctx, ca_key, "vesk test CA", 1, true, nullptr, nullptr, nullptr);
      if (ca == nullptr) {
        return;
      }
      cert = make_certificate(libctx, key, "localhost", 2, false, ca, ca_key, nullptr);
      if (cert == nullptr || X509_STORE_add_cert(SSL_CTX_get_cert_store(client), ca) != 1) {
        X509_free(cert);
        cert = nullptr;
        return;
      }
      SSL_CTX_set_verify(client, SSL_VERIFY_PEER, nullptr);
    }
    if (cert == nullptr) {
      return;
    }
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
    EVP_PKEY_free(ca_key);
    X509_free(ca);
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
    if (server == nullptr || client == nullptr || BIO_new_bio_pair(&a, 0, &b, 0) != 1) {
      return;
    }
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
    if (!paired) {
      return false;
    }
    bool client_done = false, server_done = false;
    for (int round = 0; round < 20 && !(client_done && server_done); ++round) {
      if (!client_done) {
        const int r = SSL_do_handshake(client);
        if (r == 1) {
          client_done = true;
        } else if (SSL_get_error(client, r) != SSL_ERROR_WANT_READ) {
          return false;
        }
      }
      if (!server_done) {
        const int r = SSL_do_handshake(server);
        if (r == 1) {
          server_done = true;
        } else if (SSL_get_error(server, r) != SSL_ERROR_WANT_READ) {
          return false;
        }
      }
    }
    return client_done && server_done;
  }
};

}  // namespace vesk::test
