// ML-DSA key generation, signing and verification per parameter set and build (time per
// operation). Signing time varies with the number of attempts, so the median over repetitions
// is the figure to quote.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vesk/engine/mldsa.h"

namespace {

struct Instance {
  std::size_t pk, sk, sig;
  int (*keypair)(uint8_t *, uint8_t *);
  int (*keypair_internal)(uint8_t *, uint8_t *, const uint8_t *);
  int (*signature)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                   const uint8_t *);
  int (*verify)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                const uint8_t *);
};

const Instance kRef44{1312,
                      2560,
                      2420,
                      mldsa_ref44_keypair,
                      mldsa_ref44_keypair_internal,
                      mldsa_ref44_signature,
                      mldsa_ref44_verify};
const Instance kRef65{1952,
                      4032,
                      3309,
                      mldsa_ref65_keypair,
                      mldsa_ref65_keypair_internal,
                      mldsa_ref65_signature,
                      mldsa_ref65_verify};
const Instance kRef87{2592,
                      4896,
                      4627,
                      mldsa_ref87_keypair,
                      mldsa_ref87_keypair_internal,
                      mldsa_ref87_signature,
                      mldsa_ref87_verify};

void keygen(benchmark::State &state, const Instance &in) {
  std::vector<uint8_t> pk(in.pk), sk(in.sk);
  for (auto _ : state) benchmark::DoNotOptimize(in.keypair(pk.data(), sk.data()));
}

// Signs a different message each iteration so that the attempt counts vary as in real use.
void sign(benchmark::State &state, const Instance &in) {
  std::vector<uint8_t> pk(in.pk), sk(in.sk), sig(in.sig), msg(59, 0);
  const std::vector<uint8_t> seed(32, 0x5E);  // a fixed key, so that runs compare
  in.keypair_internal(pk.data(), sk.data(), seed.data());
  uint64_t siglen = 0;
  uint32_t counter = 0;
  for (auto _ : state) {
    ++counter;
    msg[0] = static_cast<uint8_t>(counter);
    msg[1] = static_cast<uint8_t>(counter >> 8);
    benchmark::DoNotOptimize(
        in.signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, sk.data()));
  }
}

void verify(benchmark::State &state, const Instance &in) {
  std::vector<uint8_t> pk(in.pk), sk(in.sk), sig(in.sig), msg(59, 7);
  uint64_t siglen = 0;
  const std::vector<uint8_t> seed(32, 0x5E);
  in.keypair_internal(pk.data(), sk.data(), seed.data());
  in.signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, sk.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(in.verify(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0, pk.data()));
}

}  // namespace

BENCHMARK_CAPTURE(keygen, portable_44, kRef44)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK_CAPTURE(sign, portable_44, kRef44)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_44, kRef44)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK_CAPTURE(keygen, portable_65, kRef65)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK_CAPTURE(sign, portable_65, kRef65)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_65, kRef65)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK_CAPTURE(keygen, portable_87, kRef87)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
BENCHMARK_CAPTURE(sign, portable_87, kRef87)
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_87, kRef87)->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);

BENCHMARK_MAIN();
