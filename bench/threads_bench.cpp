// Thread scaling through the public API: ML-KEM-768 encapsulation plus decapsulation and
// ML-DSA-65 signing from 1, 2, 4, 8 and 16 threads, each pinned to its own processor, with the
// library's random source (OpenSSL RAND_bytes) and with caller-supplied randomness (the
// deterministic calls), and the cost of RAND_bytes itself from as many threads. Prints
// operations per second and the speed-up over one thread. Usage: threads_bench [seconds per run]
#include <openssl/rand.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "vesk/kem.h"
#include "vesk/mldsa.h"

namespace {

constexpr int kThreadCounts[] = {1, 2, 4, 8, 16};

// A cheap per-thread generator for the caller-supplied randomness (not for real keys).
struct Xorshift {
  std::uint64_t s;
  void fill(std::uint8_t *out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      s ^= s << 13, s ^= s >> 7, s ^= s << 17;
      out[i] = static_cast<std::uint8_t>(s);
    }
  }
};

struct Keys {
  std::vector<std::uint8_t> kem_pk, kem_sk, dsa_pk, dsa_sk;
};

// One unit of work per call; returns false on a failure (which aborts the run).
using Work = bool (*)(const Keys &, Xorshift &);

const VESK_KEM *kem768() {
  static VESK_KEM *const kem = VESK_KEM_new_by_level(3);
  return kem;
}

bool kem_os_random(const Keys &k, Xorshift &) {
  std::uint8_t ct[1088], ss[32], ss2[32];
  return VESK_KEM_encaps(kem768(), ct, ss, k.kem_pk.data()) == 0 &&
         VESK_KEM_decaps(kem768(), ss2, ct, k.kem_sk.data()) == 0 && std::memcmp(ss, ss2, 32) == 0;
}

bool kem_caller_random(const Keys &k, Xorshift &rng) {
  std::uint8_t ct[1088], ss[32], ss2[32], coins[32];
  rng.fill(coins, sizeof coins);
  return VESK_KEM_encaps_derand(kem768(), ct, ss, k.kem_pk.data(), coins) == 0 &&
         VESK_KEM_decaps(kem768(), ss2, ct, k.kem_sk.data()) == 0 && std::memcmp(ss, ss2, 32) == 0;
}

bool dsa_os_random(const Keys &k, Xorshift &rng) {
  std::uint8_t sig[3309], msg[32];
  std::uint64_t siglen = 0;
  rng.fill(msg, sizeof msg);
  return VESK_MLDSA_ML_DSA_65_sign(sig, &siglen, msg, sizeof msg, k.dsa_sk.data()) == 0;
}

bool dsa_caller_random(const Keys &k, Xorshift &rng) {
  std::uint8_t sig[3309], msg[32], rnd[32];
  const std::uint8_t pure_empty_context[2] = {0, 0};
  std::uint64_t siglen = 0;
  rng.fill(msg, sizeof msg);
  rng.fill(rnd, sizeof rnd);
  return VESK_MLDSA_ML_DSA_65_sign_internal(sig, &siglen, msg, sizeof msg, pure_empty_context, 2, rnd,
                                            k.dsa_sk.data(), 0) == 0;
}

bool rand_bytes_32(const Keys &, Xorshift &) {
  std::uint8_t buf[32];
  return RAND_bytes(buf, sizeof buf) == 1;
}

void pin_to(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu % static_cast<int>(std::thread::hardware_concurrency()), &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Operations per second of `threads` pinned threads running `work` for `seconds`.
double throughput(Work work, const Keys &keys, int threads, double seconds) {
  std::atomic<bool> go{false}, stop{false}, failed{false};
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(threads) * 8, 0);  // a cache line each
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      pin_to(t);
      Xorshift rng{0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(t + 1)};
      while (!go.load(std::memory_order_acquire)) {
        std::this_thread::yield();
      }
      std::uint64_t n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (!work(keys, rng)) {
          failed.store(true);
        }
        ++n;
      }
      counts[static_cast<std::size_t>(t) * 8] = n;
    });
  }
  const auto start = std::chrono::steady_clock::now();
  go.store(true, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop.store(true);
  for (auto &th : pool) {
    th.join();
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed.load()) {
    std::fprintf(stderr, "an operation failed\n");
    std::exit(1);
  }
  std::uint64_t total = 0;
  for (int t = 0; t < threads; ++t) {
    total += counts[static_cast<std::size_t>(t) * 8];
  }
  return static_cast<double>(total) / elapsed;
}

}  // namespace

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  Keys keys;
  keys.kem_pk.resize(1184), keys.kem_sk.resize(2400), keys.dsa_pk.resize(1952), keys.dsa_sk.resize(4032);
  if (VESK_KEM_keypair(kem768(), keys.kem_pk.data(), keys.kem_sk.data()) != 0 ||
      VESK_MLDSA_ML_DSA_65_keypair(keys.dsa_pk.data(), keys.dsa_sk.data()) != 0) {
    std::fprintf(stderr, "key generation failed\n");
    return 1;
  }
  struct Case {
    const char *name;
    Work work;
  };
  const Case cases[] = {{"ML-KEM-768 encaps+decaps, library random source", kem_os_random},
                        {"ML-KEM-768 encaps+decaps, caller-supplied randomness", kem_caller_random},
                        {"ML-DSA-65 sign, library random source", dsa_os_random},
                        {"ML-DSA-65 sign, caller-supplied randomness", dsa_caller_random},
                        {"OpenSSL RAND_bytes(32)", rand_bytes_32}};
  std::printf("%-55s %8s %14s %10s %12s\n", "case", "threads", "ops/s", "speed-up", "us/op/thread");
  for (const Case &c : cases) {
    double one = 0;
    for (int threads : kThreadCounts) {
      const double rate = throughput(c.work, keys, threads, seconds);
      if (threads == 1) {
        one = rate;
      }
      std::printf("%-55s %8d %14.0f %10.2f %12.3f\n", c.name, threads, rate, rate / one,
                  1e6 * threads / rate);
    }
  }
  return 0;
}
