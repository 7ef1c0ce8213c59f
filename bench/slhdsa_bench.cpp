// SLH-DSA key generation, signing and verification for the twelve parameter sets (one build:
// the engine is portable scalar code on SHA-2 and Keccak-f[1600]).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vesk/engine/slhdsa.h"

namespace {

struct Fixture {
  std::vector<std::uint8_t> sk, pk, sig, msg;
  explicit Fixture(const slh_param *prm)
      : sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm)), sig(slh_sig_sz(prm)), msg(59, 0x5A) {
    std::vector<std::uint8_t> seeds(3 * prm->n);
    for (std::size_t i = 0; i < seeds.size(); ++i) seeds[i] = static_cast<std::uint8_t>(i * 7 + 1);
    slh_keygen_internal(sk.data(), pk.data(), seeds.data(), seeds.data() + prm->n, seeds.data() + 2 * prm->n,
                        prm);
    slh_sign(sig.data(), msg.data(), msg.size(), nullptr, 0, sk.data(), nullptr, prm);
  }
};

void BM_keygen(benchmark::State &state, const slh_param *prm) {
  Fixture f(prm);
  std::vector<std::uint8_t> seeds(3 * prm->n, 0x11);
  for (auto _ : state) {
    slh_keygen_internal(f.sk.data(), f.pk.data(), seeds.data(), seeds.data() + prm->n,
                        seeds.data() + 2 * prm->n, prm);
    benchmark::DoNotOptimize(f.pk.data());
  }
}

void BM_sign(benchmark::State &state, const slh_param *prm) {
  Fixture f(prm);
  std::vector<std::uint8_t> addrnd(prm->n, 0x22);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        slh_sign(f.sig.data(), f.msg.data(), f.msg.size(), nullptr, 0, f.sk.data(), addrnd.data(), prm));
  }
}

void BM_verify(benchmark::State &state, const slh_param *prm) {
  Fixture f(prm);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        slh_verify(f.msg.data(), f.msg.size(), f.sig.data(), f.sig.size(), nullptr, 0, f.pk.data(), prm));
  }
}

#define VESK_SLHDSA_BENCH(set)                                                      \
  BENCHMARK_CAPTURE(BM_keygen, set, &slh_dsa_##set)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_sign, set, &slh_dsa_##set)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(BM_verify, set, &slh_dsa_##set)->Unit(benchmark::kMicrosecond);

VESK_SLHDSA_BENCH(sha2_128s)
VESK_SLHDSA_BENCH(sha2_128f)
VESK_SLHDSA_BENCH(sha2_192s)
VESK_SLHDSA_BENCH(sha2_192f)
VESK_SLHDSA_BENCH(sha2_256s)
VESK_SLHDSA_BENCH(sha2_256f)
VESK_SLHDSA_BENCH(shake_128s)
VESK_SLHDSA_BENCH(shake_128f)
VESK_SLHDSA_BENCH(shake_192s)
VESK_SLHDSA_BENCH(shake_192f)
VESK_SLHDSA_BENCH(shake_256s)
VESK_SLHDSA_BENCH(shake_256f)

}  // namespace

BENCHMARK_MAIN();
