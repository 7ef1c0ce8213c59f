// Hash primitives: Keccak-f[1600] single and 4-way (portable and AVX2), SHA-256 and SHA-512
// compression, SHAKE128/256 throughput. Time per operation; the byte counters give throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/x4_form.h"
#include "common/cpu.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "fips202/keccak.h"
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

// The single-state variants side by side, called directly, and the dispatching entry point.
template <void (*Permute)(std::uint64_t *) noexcept>
void BM_KeccakF1600_Variant(benchmark::State &state) {
  if (Permute == vesk::fips202::keccakf1600_permute_bmi2 && !vesk::cpu::bmi2_usable()) {
    state.SkipWithError("processor lacks BMI1/BMI2");
    return;
  }
  uint64_t s[25] = {1};
  for (auto _ : state) {
    Permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute_portable>)
    ->Name("BM_KeccakF1600_PortableVariant");
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute_bmi2>)->Name("BM_KeccakF1600_Bmi2");
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute>)->Name("BM_KeccakF1600_Dispatched");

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

void BM_KeccakF1600x4_Avx512vl(benchmark::State &state) {
  if (!vesk::cpu::avx512vl_usable()) {
    state.SkipWithError("processor lacks AVX-512VL");
    return;
  }
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    vesk::fips202::avx2::keccakf1600x4_permute_avx512vl(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Avx512vl);

// Two permutations of the same states timed in alternating batches of 256 calls, so that both see
// the same machine load; reports the mean time of each per call and their ratio (the speed-up of
// the variant over the reference), and the ratio of the fastest batches (speedup_best), which
// other work on a shared machine disturbs least.
void alternating_batches(benchmark::State &state, void (*reference)(std::uint64_t *),
                         void (*variant)(std::uint64_t *), const char *reference_counter,
                         const char *variant_counter) {
  using Clock = std::chrono::steady_clock;
  alignas(32) uint64_t a[100] = {1}, b[100] = {1};
  Clock::duration reference_time{}, variant_time{};
  Clock::duration reference_best = Clock::duration::max(), variant_best = Clock::duration::max();
  std::int64_t batches = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 256; ++i) reference(a);
    benchmark::DoNotOptimize(a);
    const auto t1 = Clock::now();
    for (int i = 0; i < 256; ++i) variant(b);
    benchmark::DoNotOptimize(b);
    const auto t2 = Clock::now();
    reference_time += t1 - t0;
    variant_time += t2 - t1;
    reference_best = std::min(reference_best, t1 - t0);
    variant_best = std::min(variant_best, t2 - t1);
    ++batches;
  }
  const double calls = 256.0 * static_cast<double>(batches);
  state.counters[reference_counter] =
      std::chrono::duration<double, std::nano>(reference_time).count() / calls;
  state.counters[variant_counter] = std::chrono::duration<double, std::nano>(variant_time).count() / calls;
  state.counters["speedup"] = std::chrono::duration<double>(reference_time).count() /
                              std::chrono::duration<double>(variant_time).count();
  state.counters["speedup_best"] = std::chrono::duration<double>(reference_best).count() /
                                   std::chrono::duration<double>(variant_best).count();
}

// The AVX2 4-way permutation against four single permutations (the portable 4-way form, whose
// single permutations are the ones the processor selects).
void BM_KeccakF1600x4_Avx2Speedup(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  alternating_batches(state, mlkem_ref_keccakf1600x4_permute,
                      mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds, "portable_x4_ns", "avx2_x4_ns");
}
BENCHMARK(BM_KeccakF1600x4_Avx2Speedup);

// The BMI2 single-state permutation against the portable one.
void BM_KeccakF1600_Bmi2Speedup(benchmark::State &state) {
  if (!vesk::cpu::bmi2_usable()) {
    state.SkipWithError("processor lacks BMI1/BMI2");
    return;
  }
  alternating_batches(state, vesk::fips202::keccakf1600_permute_portable,
                      vesk::fips202::keccakf1600_permute_bmi2, "portable_ns", "bmi2_ns");
}
BENCHMARK(BM_KeccakF1600_Bmi2Speedup);

void BM_Sha256_Compress(benchmark::State &state) {
  sha2_256_ctx ctx;
  sha2_256_init(&ctx);
  std::memset(ctx.block, 0x5A, sizeof ctx.block);
  for (auto _ : state) {
    sha2_256_compress(&ctx);
    benchmark::DoNotOptimize(ctx.state);
  }
  state.SetBytesProcessed(64 * state.iterations());
}
BENCHMARK(BM_Sha256_Compress);

void BM_Sha512_Compress(benchmark::State &state) {
  sha2_512_ctx ctx;
  sha2_512_init(&ctx);
  std::memset(ctx.block, 0x5A, sizeof ctx.block);
  for (auto _ : state) {
    sha2_512_compress(&ctx);
    benchmark::DoNotOptimize(ctx.state);
  }
  state.SetBytesProcessed(128 * state.iterations());
}
BENCHMARK(BM_Sha512_Compress);

// SHAKE output throughput on the lattice engines' paths: ML-KEM block squeezes (SHAKE128) and the
// ML-DSA incremental squeeze (SHAKE256), 4 KiB per iteration; and the 4-way block squeeze.
void BM_Shake128_SqueezeBlocks(benchmark::State &state) {
  keccak_state st;
  const uint8_t seed[34] = {1};
  mlkem_ref_shake128_absorb_once(&st, seed, sizeof seed);
  std::vector<uint8_t> out(24 * 168);
  for (auto _ : state) {
    mlkem_ref_shake128_squeezeblocks(out.data(), 24, &st);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(out.size()) * state.iterations());
}
BENCHMARK(BM_Shake128_SqueezeBlocks);

void BM_Shake256_Squeeze(benchmark::State &state) {
  mld_shake_ctx ctx;
  const uint8_t seed[64] = {1};
  mldsa_ref_shake256_init(&ctx);
  mldsa_ref_shake256_absorb(&ctx, seed, sizeof seed);
  mldsa_ref_shake256_finalize(&ctx);
  std::vector<uint8_t> out(4096);
  for (auto _ : state) {
    mldsa_ref_shake256_squeeze(out.data(), out.size(), &ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(out.size()) * state.iterations());
}
BENCHMARK(BM_Shake256_Squeeze);

// SHAKE256 absorb throughput of the one-shot (4 KiB message, 32-byte output).
void BM_Shake256_Absorb(benchmark::State &state) {
  std::vector<uint8_t> msg(4096, 0x33);
  uint8_t out[32];
  for (auto _ : state) {
    mlkem_ref_shake256(out, sizeof out, msg.data(), msg.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(msg.size()) * state.iterations());
}
BENCHMARK(BM_Shake256_Absorb);

template <bool avx2>
void BM_Shake128x4_SqueezeBlocks(benchmark::State &state) {
  if (avx2 && !vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  keccak_state_x4 st;
  const uint8_t seed[4][34] = {{1}, {2}, {3}, {4}};
  auto absorb = avx2 ? mlkem_avx2_shake128x4_absorb_once : mlkem_ref_shake128x4_absorb_once;
  auto squeeze = avx2 ? mlkem_avx2_shake128x4_squeezeblocks : mlkem_ref_shake128x4_squeezeblocks;
  absorb(&st, seed[0], seed[1], seed[2], seed[3], 34);
  std::vector<uint8_t> out[4];
  for (auto &o : out) o.resize(6 * 168);
  for (auto _ : state) {
    squeeze(out[0].data(), out[1].data(), out[2].data(), out[3].data(), 6, &st);
    benchmark::DoNotOptimize(out[0].data());
  }
  state.SetBytesProcessed(4 * 6 * 168 * state.iterations());
}
BENCHMARK(BM_Shake128x4_SqueezeBlocks<false>)->Name("BM_Shake128x4_SqueezeBlocks_Portable");
BENCHMARK(BM_Shake128x4_SqueezeBlocks<true>)->Name("BM_Shake128x4_SqueezeBlocks_Avx2");

// SHA-3 interface of the hash-based engine: one SHAKE256 call on a 64-byte input, 32 bytes out.
void BM_Shake256_OneShot_Short(benchmark::State &state) {
  uint8_t in[64] = {7}, out[32];
  for (auto _ : state) {
    shake(out, sizeof out, in, sizeof in, 32);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Shake256_OneShot_Short);

}  // namespace

BENCHMARK_MAIN();
