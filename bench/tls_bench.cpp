// Full TLS 1.3 handshakes in one process over memory BIOs (ECDSA P-256 certificate), with the
// vesk provider loaded beside the default provider: X25519 alone against X25519MLKEM768.
#include <benchmark/benchmark.h>
#include <openssl/provider.h>

#include "provider_libctx.h"
#include "tests/provider/tls_pair.h"

namespace {

void handshake(benchmark::State &state, const char *group) {
  OSSL_LIB_CTX *libctx = provider_libctx();
  if (libctx == nullptr) {
    state.SkipWithError("the vesk provider did not load");
    return;
  }
  vesk::test::TlsContexts ctx(libctx);
  if (!ctx.ok() || !ctx.set_groups(group, group)) {
    state.SkipWithError("cannot set up the TLS contexts");
    return;
  }
  for (auto _ : state) {
    vesk::test::TlsConnection conn(ctx);
    if (!conn.handshake()) {
      state.SkipWithError("handshake failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(handshake, X25519, "X25519")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(handshake, X25519MLKEM768, "X25519MLKEM768")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
