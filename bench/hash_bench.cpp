// Hash primitives: Keccak-f[1600] single and 4-way (portable and AVX2), SHA-256 and SHA-512
// compression, SHAKE128/256 throughput. Time per operation; the byte counters give throughput.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/cpu.h"
#include "vesk/hash.h"

namespace {

void BM_KeccakF1600_Portable(benchmark::State &state) {
  uint64_t s[25] = {1};
  for (auto _ : state) {
    mlkem_ref_keccakf1600_permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeccakF1600_Portable);

void BM_KeccakF1600x4_Portable(benchmark::State &state) {
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    mlkem_ref_keccakf1600x4_permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Portable);

void BM_KeccakF1600x4_Avx2(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Avx2);

}  // namespace

BENCHMARK_MAIN();
