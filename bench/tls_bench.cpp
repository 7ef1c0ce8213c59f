// Full TLS 1.3 handshakes in one process over memory BIOs, each a new client and server
// connection (no session resumption), as handshakes per second.
//   <certificate>/<group>/vesk-preferred: the vesk provider preferred (default property query
//     ?provider=vesk), with the default provider beside it for what the vesk provider lacks
//     (ciphers, digests, key derivation, X25519 alone, P-256).
//   <certificate>/<group>/builtin: the default provider alone, OpenSSL's own ML-DSA and ML-KEM.
// Certificates: P-256, an ECDSA P-256 certificate that the client does not check; ML-DSA-65, an
// ML-DSA-65 server certificate issued by an ML-DSA-65 CA, the chain and the server's handshake
// signature verified by the client. Groups: X25519 alone, X25519MLKEM768.
// The ML-DSA cases need OpenSSL 3.5 (3.2 and later authenticate TLS 1.3 with provider signature
// algorithms; only 3.5's default provider has ML-DSA and ML-KEM): on Debian 12's 3.0 they are not
// registered. To measure under OpenSSL 3.5, run the program there (it links libssl.so.3 and
// libcrypto.so.3, which 3.5 provides) with OPENSSL_MODULES naming the vesk module's folder; the
// module of another tree (an older commit, say) compares providers with one program.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

#include "provider_libctx.h"
#include "tests/provider/tls_pair.h"

namespace {

void handshake(benchmark::State &state, OSSL_LIB_CTX *libctx, const char *signature_algorithm,
               const char *group) {
  if (libctx == nullptr) {
    state.SkipWithError("a provider did not load");
    return;
  }
  vesk::test::TlsContexts ctx(libctx, signature_algorithm);
  if (!ctx.ok() || !ctx.set_groups(group, group)) {
    ERR_print_errors_fp(stderr);
    state.SkipWithError("cannot set up the TLS contexts");
    return;
  }
  for (auto _ : state) {
    vesk::test::TlsConnection conn(ctx);
    if (!conn.handshake() || (ctx.ca != nullptr && SSL_get_verify_result(conn.client) != X509_V_OK)) {
      ERR_print_errors_fp(stderr);
      state.SkipWithError("handshake failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void register_all() {
  auto add = [](const std::string &name, OSSL_LIB_CTX *libctx, const char *signature_algorithm,
                const char *group) {
    benchmark::RegisterBenchmark(name.c_str(), handshake, libctx, signature_algorithm, group)
        ->Unit(benchmark::kMicrosecond);
  };
  OSSL_LIB_CTX *preferred = make_provider_libctx(true, "?provider=vesk");
  add("Tls13Handshake/P-256/X25519/vesk-preferred", preferred, nullptr, "X25519");
  add("Tls13Handshake/P-256/X25519MLKEM768/vesk-preferred", preferred, nullptr, "X25519MLKEM768");
  if (OpenSSL_version_num() < 0x30500000L) {
    std::fprintf(stderr, "%s: the ML-DSA-65 handshakes need OpenSSL 3.5\n", OpenSSL_version(OPENSSL_VERSION));
    return;
  }
  add("Tls13Handshake/ML-DSA-65/X25519MLKEM768/vesk-preferred", preferred, "ML-DSA-65", "X25519MLKEM768");
  OSSL_LIB_CTX *builtin = make_provider_libctx(false, nullptr);
  add("Tls13Handshake/P-256/X25519MLKEM768/builtin", builtin, nullptr, "X25519MLKEM768");
  add("Tls13Handshake/ML-DSA-65/X25519MLKEM768/builtin", builtin, "ML-DSA-65", "X25519MLKEM768");
}

}  // namespace

int main(int argc, char **argv) { return run_benchmarks(argc, argv, register_all); }
