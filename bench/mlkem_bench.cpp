// ML-KEM key generation, encapsulation and decapsulation per parameter set and build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vesk/engine/mlkem.h"

namespace {

struct Instance {
  std::size_t pk, sk, ct;
  int (*keypair)(std::uint8_t *, std::uint8_t *);
  int (*enc)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
};

const Instance kRef512{800, 1632, 768, mlkem_ref512_keypair, mlkem_ref512_enc, mlkem_ref512_dec};
const Instance kRef768{1184, 2400, 1088, mlkem_ref768_keypair, mlkem_ref768_enc, mlkem_ref768_dec};
const Instance kRef1024{1568, 3168, 1568, mlkem_ref1024_keypair, mlkem_ref1024_enc, mlkem_ref1024_dec};

void Keygen(benchmark::State &state, const Instance &kem) {
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.keypair(pk.data(), sk.data()));
    benchmark::ClobberMemory();
  }
}

void Encaps(benchmark::State &state, const Instance &kem) {
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk), ct(kem.ct), ss(32);
  kem.keypair(pk.data(), sk.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.enc(ct.data(), ss.data(), pk.data()));
    benchmark::ClobberMemory();
  }
}

void Decaps(benchmark::State &state, const Instance &kem) {
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk), ct(kem.ct), ss(32);
  kem.keypair(pk.data(), sk.data());
  kem.enc(ct.data(), ss.data(), pk.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.dec(ss.data(), ct.data(), sk.data()));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(Keygen, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
