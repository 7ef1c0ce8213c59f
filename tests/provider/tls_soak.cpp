// Soak: full TLS 1.3 handshakes over X25519MLKEM768 through the provider, from several threads in
// one process sharing the two contexts (the ECDSA P-256 certificate of tls_pair.h, no session
// cache, so every handshake is a full one). Prints the resident memory after the first checkpoint
// and at the end, so that growth over a long run shows; with a limit given, more growth fails.
// Usage: tls_soak [handshakes [checkpoint [threads [max growth in KiB]]]]
//        (defaults 200000, 10000, 8, no limit)
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/tls1.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/provider/tls_pair.h"

namespace {

constexpr int kGroupId = 0x11EC;  // X25519MLKEM768

long resident_kib() {
  std::FILE *f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) {
    return -1;
  }
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kib = std::strtol(line + 6, nullptr, 10);
    }
  }
  std::fclose(f);
  return kib;
}

// One handshake and one record each way; false on any failure.
bool one_connection(const vesk::test::TlsContexts &ctx) {
  vesk::test::TlsConnection conn(ctx);
  if (!conn.handshake() || SSL_get_negotiated_group(conn.client) != (TLSEXT_nid_unknown | kGroupId)) {
    return false;
  }
  char buf[4];
  return SSL_write(conn.client, "ping", 4) == 4 && SSL_read(conn.server, buf, sizeof buf) == 4 &&
         std::memcmp(buf, "ping", 4) == 0;
}

// Runs `count` handshakes over `threads` threads; the number that failed.
long run(const vesk::test::TlsContexts &ctx, long count, int threads) {
  std::atomic<long> next{0}, failed{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      while (next.fetch_add(1) < count) {
        if (!one_connection(ctx)) {
          ++failed;
          ERR_print_errors_fp(stderr);
        }
      }
      ERR_clear_error();
    });
  }
  for (auto &th : pool) {
    th.join();
  }
  return failed.load();
}

}  // namespace

int main(int argc, char **argv) {
  const long total = argc > 1 ? std::atol(argv[1]) : 200000;
  const long checkpoint = argc > 2 ? std::atol(argv[2]) : 10000;
  const int threads = argc > 3 ? std::atoi(argv[3]) : 8;
  const long max_growth = argc > 4 ? std::atol(argv[4]) : -1;
  if (total <= 0 || checkpoint <= 0 || checkpoint > total || threads <= 0) {
    std::fprintf(stderr, "usage: %s [handshakes [checkpoint [threads [max growth in KiB]]]]\n", argv[0]);
    return 2;
  }
  OSSL_LIB_CTX *libctx = OSSL_LIB_CTX_new();
  OSSL_PROVIDER_set_default_search_path(libctx, VESK_PROVIDER_DIR);
  OSSL_PROVIDER *vesk = OSSL_PROVIDER_load(libctx, "vesk");
  OSSL_PROVIDER *deflt = OSSL_PROVIDER_load(libctx, "default");
  int status = 1;
  if (vesk != nullptr && deflt != nullptr) {
    vesk::test::TlsContexts ctx(libctx);
    if (ctx.ok() && ctx.set_groups("X25519MLKEM768", "X25519MLKEM768")) {
      long failed = run(ctx, checkpoint, threads);
      const long at_checkpoint = resident_kib();
      std::printf("resident memory after %ld handshakes: %ld KiB\n", checkpoint, at_checkpoint);
      failed += run(ctx, total - checkpoint, threads);
      const long at_end = resident_kib();
      std::printf("resident memory after %ld handshakes: %ld KiB (growth %ld KiB), %d threads, %ld failed\n",
                  total, at_end, at_end - at_checkpoint, threads, failed);
      status = failed == 0 && (max_growth < 0 || at_end - at_checkpoint < max_growth) ? 0 : 1;
    }
  }
  if (status != 0) {
    ERR_print_errors_fp(stderr);
  }
  OSSL_PROVIDER_unload(vesk);
  OSSL_PROVIDER_unload(deflt);
  OSSL_LIB_CTX_free(libctx);
  return status;
}
